#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mv/utils/log/Logger.h"

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Every call to SetLogFilePath adds a sink for the rest of the process; the fixture takes
// them away again so other tests in this program do not write into removed folders.
class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kestrel-log-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        dir = pattern;
        sinkCount = F2::GetWrapper()->sinks.size();
        F2::SetLogLevel(spdlog::level::err);
    }

    void TearDown() override
    {
        F2::SetLogLevel(spdlog::level::err);
        auto* wrapper = F2::GetWrapper();
        wrapper->current()->flush();
        wrapper->sinks.resize(sinkCount);
        wrapper->createLogger();
        std::filesystem::remove_all(dir);
    }

    std::string dir;
    size_t sinkCount = 0;
};

// The close-on-exec flag of every descriptor of this process open on path, one per descriptor.
std::vector<bool> closeOnExecOf(const std::string& path)
{
    std::vector<bool> flags;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (error || target != path)
            continue;
        const int fd = std::stoi(entry.path().filename().string());
        flags.push_back((::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
    }
    return flags;
}

} // namespace

TEST_F(LogFileTest, TheFileIsClosedInProgramsThisOneStarts)
{
    const auto path = dir + "/log.txt";
    F2::SetLogFilePath(path);
    EXPECT_EQ(closeOnExecOf(path), std::vector<bool>{true});

    // So is the new file a rotation opens.
    F2::SetLogLevel(spdlog::level::trace);
    F2::GetWrapper()->sinks.front()->set_level(spdlog::level::off); // keep the console quiet
    const std::string payload(1000, 'r');
    for (int i = 0; i < 1100; ++i)
        F2::GetLogger()->trace("{} {}", i, payload);
    F2::SetLogLevel(spdlog::level::err);
    ASSERT_TRUE(exists(dir + "/log.1.txt"));
    EXPECT_EQ(closeOnExecOf(path), std::vector<bool>{true});
}

TEST_F(LogFileTest, NewFileStartsWithTheFirstMessage)
{
    const auto path = dir + "/log.txt";
    F2::SetLogFilePath(path);
    EXPECT_EQ(F2::GetLogFilePath(), path);
    EXPECT_EQ(F2::GetWrapper()->sinks.size(), sinkCount + 1);
    F2::GetLogger()->warn("hidden warning");
    F2::GetLogger()->error("first error {}", 1);
    const auto text = readText(path);
    EXPECT_EQ(text.find("hidden warning"), std::string::npos);
    EXPECT_EQ(text.front(), '[');
    EXPECT_NE(text.find("[error] first error 1\n"), std::string::npos);
    EXPECT_EQ(text.find("Start new log session"), std::string::npos);

    F2::SetLogLevel(spdlog::level::trace);
    F2::GetLogger()->warn("visible warning");
    F2::GetLogger()->flush();
    EXPECT_NE(readText(path).find("[warning] visible warning\n"), std::string::npos);
}

TEST_F(LogFileTest, ExistingFileGetsTheSessionSeparator)
{
    const auto path = dir + "/log.txt";
    std::ofstream(path) << "old line\n";
    F2::SetLogFilePath(path);
    F2::GetLogger()->error("new session line");
    const auto text = readText(path);
    const std::string expectedStart = "old line\n\n\n\nStart new log session...\n[";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    EXPECT_NE(text.find("new session line"), std::string::npos);
}

TEST_F(LogFileTest, RotatesPastOneMebibyte)
{
    const auto path = dir + "/log.txt";
    F2::SetLogFilePath(path);
    F2::SetLogLevel(spdlog::level::trace);
    F2::GetWrapper()->sinks.front()->set_level(spdlog::level::off); // keep the console quiet
    const std::string payload(1000, 'r');
    for (int i = 0; i < 1200; ++i)
        F2::GetLogger()->trace("{} {}", i, payload);
    F2::SetLogLevel(spdlog::level::err);
    F2::GetLogger()->flush();

    ASSERT_TRUE(exists(dir + "/log.1.txt"));
    EXPECT_FALSE(exists(dir + "/log.2.txt"));
    const auto rotated = std::filesystem::file_size(dir + "/log.1.txt");
    EXPECT_LE(rotated, 1024u * 1024u);
    EXPECT_GT(rotated, 1000u * 1000u);
    EXPECT_NE(readText(dir + "/log.1.txt").find("] [trace] 0 rrr"), std::string::npos);
    EXPECT_NE(readText(path).find("] [trace] 1199 rrr"), std::string::npos);
}

TEST_F(LogFileTest, UnusableFolderLeavesLoggingWithoutAFile)
{
    // spdlog makes missing folders itself; a regular file in the way cannot become one.
    std::ofstream(dir + "/blocker") << "x";
    const auto path = dir + "/blocker/log.txt";
    F2::SetLogFilePath(path);
    EXPECT_EQ(F2::GetLogFilePath(), path);
    EXPECT_EQ(F2::GetWrapper()->sinks.size(), sinkCount);
    EXPECT_FALSE(exists(path));
    const auto memory = F2::GetLastLoggedMessages();
    EXPECT_NE(memory.find("[error] Failed opening file " + path), std::string::npos) << memory;
    F2::GetLogger()->error("still logging");
    EXPECT_NE(F2::GetLastLoggedMessages().find("still logging"), std::string::npos);
}
