#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "f2-platforms/linux/services/Relaunch.h"
#include "f2-platforms/linux/services/SystemCertificates.h"
#include "mv/io/testing/TempFolder.h"

namespace {

using namespace std::chrono_literals;

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SystemCertificatesTest, KeepsOnlyValidSelfSignedAnchorsInOrder)
{
    F2::testing::TempFolder folder;
    const std::string dir = folder.path();
    const std::string make =
        "cd '" + dir + "' && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout a.key -out a.pem -days 2 -subj /CN=AnchorA 2>/dev/null && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout b.key -out b.pem -days 2 -subj /CN=AnchorB 2>/dev/null && "
        "openssl req -newkey rsa:2048 -nodes -keyout l.key -out l.csr -subj /CN=Leaf 2>/dev/null && "
        "openssl x509 -req -in l.csr -CA a.pem -CAkey a.key -CAcreateserial -out leaf.pem -days 2 2>/dev/null && "
        "openssl x509 -in a.pem -outform DER -out a.der && openssl x509 -in b.pem -outform DER -out b.der";
    ASSERT_EQ(std::system(make.c_str()), 0);

    const std::string broken = "-----BEGIN CERTIFICATE-----\nTm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----\n";
    std::ofstream(folder.file("bundle.crt"))
        << "# header\n" << readAll(folder.file("b.pem")) << broken << readAll(folder.file("leaf.pem"))
        << readAll(folder.file("a.pem"));

    const auto certificates = F2::getSystemCertificates(folder.file("bundle.crt"));
    ASSERT_EQ(certificates.size(), 2u);
    const auto der = [&](const char* name) {
        const std::string bytes = readAll(folder.file(name));
        return std::vector<char>(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(certificates[0], der("b.der"));
    EXPECT_EQ(certificates[1], der("a.der"));
}

TEST(SystemCertificatesTest, MissingBundleGivesNone)
{
    EXPECT_TRUE(F2::getSystemCertificates("/nonexistent/ca.crt").empty());
}

class RelaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bundle = folder.file("My Apps; $(x)/Kestrel.app");
        std::filesystem::create_directories(bundle + "/Contents/Resources");
        temporary = folder.file("tmp");
        std::filesystem::create_directories(temporary);
        writeScript(F2::Relaunch::bundleTool(bundle), folder.file("ran"));
        // Someone else's tool where the old scheme looked first: it must never run.
        writeScript(temporary + "/relaunch", folder.file("planted-ran"));
    }

    static void writeScript(const std::string& path, const std::string& output)
    {
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" << output << "'\n";
        ::chmod(path.c_str(), 0755);
    }

    F2::testing::TempFolder folder;
    std::string bundle;
    std::string temporary;
};

TEST_F(RelaunchTest, CopyLivesInAPrivateFolderOfOurOwn)
{
    const std::string copy = F2::Relaunch::makePrivateCopy(F2::Relaunch::bundleTool(bundle), temporary);
    ASSERT_FALSE(copy.empty());
    EXPECT_NE(copy, temporary + "/relaunch");
    const std::string parent = std::filesystem::path(copy).parent_path();
    EXPECT_EQ(std::filesystem::path(parent).parent_path(), temporary);
    struct stat info {};
    ASSERT_EQ(::lstat(parent.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
    ASSERT_EQ(::lstat(copy.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(readAll(copy), readAll(F2::Relaunch::bundleTool(bundle)));
}

TEST_F(RelaunchTest, CopyRefusesAnExistingTargetOrLink)
{
    const std::string tool = F2::Relaunch::bundleTool(bundle);
    const std::string existing = folder.file("existing");
    std::ofstream(existing) << "keep";
    EXPECT_FALSE(F2::Relaunch::copyExecutable(tool, existing));
    EXPECT_EQ(readAll(existing), "keep");

    const std::string link = folder.file("link");
    std::filesystem::create_symlink(existing, link);
    EXPECT_FALSE(F2::Relaunch::copyExecutable(tool, link));
    EXPECT_EQ(readAll(existing), "keep");

    const std::string fresh = folder.file("fresh");
    ASSERT_TRUE(F2::Relaunch::copyExecutable(tool, fresh));
    EXPECT_EQ(readAll(fresh), readAll(tool));
}

TEST_F(RelaunchTest, StartsOurCopyWithBundleAndProcessIdThenTerminates)
{
    EXPECT_EQ(F2::Relaunch::arguments("/p/relaunch", "/b/K.app", 4321),
              (std::vector<std::string>{"/p/relaunch", "/b/K.app", "4321"}));
    bool terminated = false;
    ASSERT_TRUE(F2::Relaunch::relaunch(bundle, temporary, [&] { terminated = true; }));
    EXPECT_TRUE(terminated);

    int status = 0;
    ASSERT_GT(::waitpid(-1, &status, 0), 0);
    const std::string ran = readAll(folder.file("ran"));
    std::istringstream lines(ran);
    std::string tool, bundleArgument, pid;
    std::getline(lines, tool);
    std::getline(lines, bundleArgument);
    std::getline(lines, pid);
    EXPECT_EQ(tool.rfind(temporary + "/kestrel-relaunch-", 0), 0u) << tool;
    EXPECT_EQ(bundleArgument, bundle); // one argument, shell characters and all
    EXPECT_EQ(pid, std::to_string(::getpid()));
    EXPECT_FALSE(std::filesystem::exists(folder.file("planted-ran")));
}

TEST_F(RelaunchTest, MissingToolNeitherStartsNorTerminates)
{
    std::filesystem::remove(F2::Relaunch::bundleTool(bundle));
    bool terminated = false;
    EXPECT_FALSE(F2::Relaunch::relaunch(bundle, temporary, [&] { terminated = true; }));
    EXPECT_FALSE(terminated);
    EXPECT_FALSE(std::filesystem::exists(folder.file("planted-ran")));
    // No private folder is left behind.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temporary))
        ++entries;
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(F2::Relaunch::start({"relative/tool"}), -1);
}

} // namespace
