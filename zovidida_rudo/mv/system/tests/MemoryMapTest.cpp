#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "mv/system/MemoryMap.h"
#include "mv/utils/log/Logger.h"

using F2::MemoryMap;
using F2::MemoryMapMode;

namespace {

class MemoryMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kestrel-map-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string file(const std::string& name, const std::string& content)
    {
        const auto path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::string dir;
};

bool lastLogLineHas(const std::string& part)
{
    const auto text = F2::GetLastLoggedMessages();
    const auto start = text.rfind('\n', text.size() - 2);
    return text.find(part, start == std::string::npos ? 0 : start) != std::string::npos;
}

} // namespace

TEST_F(MemoryMapTest, MapsAFileForReading)
{
    const auto path = file("data", "mapped bytes");
    auto map = MemoryMap::Create(MemoryMapMode::Read, path);
    ASSERT_TRUE(map.isValid());
    EXPECT_EQ(map.getMappedSize(), 12u);
    EXPECT_EQ(std::string(static_cast<const char*>(map.getMappedPointer()), 12), "mapped bytes");

    MemoryMap moved(std::move(map));
    EXPECT_FALSE(map.isValid());
    EXPECT_EQ(map.getMappedSize(), 0u);
    EXPECT_EQ(map.getMappedPointer(), nullptr);
    EXPECT_TRUE(moved.isValid());
    moved.reset();
    EXPECT_FALSE(moved.isValid());
}

TEST_F(MemoryMapTest, WritableFileMapWritesThrough)
{
    const auto path = file("data", "abcd");
    {
        auto map = MemoryMap::Create(MemoryMapMode::ReadWrite, path);
        ASSERT_TRUE(map.isValid());
        std::memcpy(map.getMappedPointer(), "WXYZ", 4);
    }
    std::ifstream in(path);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "WXYZ");
}

TEST_F(MemoryMapTest, EmptyAndMissingFilesGiveInvalidMaps)
{
    auto empty = MemoryMap::Create(MemoryMapMode::Read, file("empty", ""));
    EXPECT_FALSE(empty.isValid());
    EXPECT_TRUE(lastLogLineHas("[critical] mmap () failed: 22"));

    const auto missing = dir + "/missing";
    auto none = MemoryMap::Create(MemoryMapMode::Read, missing);
    EXPECT_FALSE(none.isValid());
    EXPECT_TRUE(lastLogLineHas("[critical] open('" + missing + "') failed: 2"));
}

TEST_F(MemoryMapTest, ReadWriteOpenCreatesA0644File)
{
    const auto path = dir + "/created";
    auto map = MemoryMap::Create(MemoryMapMode::ReadWrite, path);
    EXPECT_FALSE(map.isValid()); // length 0
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0644 & ~mask);
}

TEST(MemoryMapBlock, AnonymousBlockIsWritable)
{
    auto map = MemoryMap::Create(MemoryMapMode::ReadWrite, 4096u);
    ASSERT_TRUE(map.isValid());
    EXPECT_EQ(map.getMappedSize(), 4096u);
    auto* bytes = static_cast<unsigned char*>(map.getMappedPointer());
    bytes[0] = 1;
    bytes[4095] = 2;
    EXPECT_EQ(bytes[0] + bytes[4095], 3);

    MemoryMap target = MemoryMap::Create(MemoryMapMode::ReadWrite, 100u);
    target = std::move(map);
    EXPECT_EQ(target.getMappedSize(), 4096u);
    EXPECT_FALSE(map.isValid());
}
