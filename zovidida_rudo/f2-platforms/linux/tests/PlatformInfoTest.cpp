#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "f2-platforms/linux/PlatformInfo.h"

namespace F2 {
namespace {

class PlatformInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/platforminfo-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root + "/etc");
        std::filesystem::create_directories(m_root + "/proc");
        std::filesystem::create_directories(m_root + "/bundle/Contents");
        PlatformInfo::setFactsRoot(m_root);
        PlatformInfo::setBundlePath(m_root + "/bundle");
    }
    void TearDown() override
    {
        PlatformInfo::setFactsRoot("");
        PlatformInfo::setBundlePath("");
        std::filesystem::remove_all(m_root);
    }
    void write(const std::string& path, const std::string& text) { std::ofstream(m_root + path, std::ios::binary) << text; }

    std::string m_root;
};

TEST_F(PlatformInfoTest, IdentityCodesStayAsTheServersExpect)
{
    EXPECT_EQ(PlatformInfo::osType(), 2);
    EXPECT_EQ(PlatformInfo::hostOsType(), 5);
    EXPECT_EQ(PlatformInfo::platformId(), 351);
    EXPECT_EQ(PlatformInfo::brandId(), 44);
    EXPECT_EQ(PlatformInfo::applicationName(), "kestrel");
    EXPECT_EQ(PlatformInfo::deviceManufacturer(), "Apple");
}

TEST_F(PlatformInfoTest, MachineFactsFromFiles)
{
    write("/etc/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n");
    write("/proc/cpuinfo", "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Test CPU @ 3.00GHz\n\nprocessor\t: 1\n");
    write("/etc/machine-id", "0123456789abcdef0123456789abcdef\n");

    EXPECT_EQ(PlatformInfo::osVersion(), "12");
    EXPECT_EQ(PlatformInfo::deviceName(), "MAC [Test CPU @ 3.00GHz]");

    const std::string id = PlatformInfo::deviceId();
    EXPECT_EQ(id, PlatformInfo::hashMachineId("0123456789abcdef0123456789abcdef"));
    // Pinned: the servers know a device by this value, so salt, digest and shape never change.
    // SHA-256 of "kestrel.device-id.v1:" and the id, upper-case hex, first 32 digits as 8-4-4-4-12.
    EXPECT_EQ(id, "35B9DACC-F0B6-B1A3-1039-F054A204C720");
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id.find("0123456789"), std::string::npos); // never the raw machine id
    EXPECT_NE(id, PlatformInfo::hashMachineId("0123456789abcdef0123456789abcdee"));
    for (std::size_t dash : {8u, 13u, 18u, 23u})
        EXPECT_EQ(id[dash], '-');
}

TEST_F(PlatformInfoTest, FallbacksWhenFactsAreMissing)
{
    EXPECT_EQ(PlatformInfo::deviceId(), "");
    write("/etc/machine-id", "  \n");
    EXPECT_EQ(PlatformInfo::deviceId(), "");
    // Without os-release the kernel release stands in; the text is never empty.
    EXPECT_FALSE(PlatformInfo::osVersion().empty());
    EXPECT_EQ(PlatformInfo::deviceName().rfind("MAC [", 0), 0u);
    EXPECT_NE(PlatformInfo::deviceName(), "MAC []");
}

TEST_F(PlatformInfoTest, ApplicationFactsAndUserAgent)
{
    write("/etc/os-release", "VERSION_ID=12\n");
    write("/proc/cpuinfo", "model name : CPU\n");
    EXPECT_EQ(PlatformInfo::applicationId(), "");
    EXPECT_EQ(PlatformInfo::applicationVersion(), "3440.4.0774.dezovoz");
    EXPECT_EQ(PlatformInfo::deviceUserAgent(), "kestrel/3440.4.0774.dezovoz (12;MAC [CPU];x86_64)");

    write("/bundle/Contents/Info.plist",
          "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
          "<key>CFBundleIdentifier</key><string>com.kestrel.client</string>"
          "<key>CFBundleShortVersionString</key><string>5.1.2</string></dict></plist>");
    EXPECT_EQ(PlatformInfo::applicationId(), "com.kestrel.client");
    EXPECT_EQ(PlatformInfo::applicationVersion(), "5.1.2");
    EXPECT_EQ(PlatformInfo::deviceUserAgent(), "kestrel/5.1.2 (12;MAC [CPU];x86_64)");
}

TEST_F(PlatformInfoTest, LoadFigures)
{
    EXPECT_EQ(PlatformInfo::cpuConsumption(), 0.0f); // first call, and within its first second
    EXPECT_GE(PlatformInfo::cpuConsumption(), 0.0f);
    EXPECT_GT(PlatformInfo::memoryConsumption(), 0u);
}

} // namespace
} // namespace F2
