#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "mv/utils/log/Logger.h"
#include "mv/utils/log/MVLog.h"

using namespace F2;

namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string lastLine()
{
    auto all = lines(GetLastLoggedMessages());
    return all.empty() ? std::string() : all.back();
}

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override { SetLogLevel(spdlog::level::err); }
    void TearDown() override { SetLogLevel(spdlog::level::err); }
    spdlog::sink_ptr console() { return GetWrapper()->sinks.front(); }
};

} // namespace

TEST_F(LoggerTest, MemorySinkKeepsTheLast32LinesOldestFirst)
{
    for (int i = 1; i <= 33; ++i)
        GetLogger()->info("message {}", i);
    const auto text = GetLastLoggedMessages();
    ASSERT_EQ(text.back(), '\n');
    auto all = lines(text);
    ASSERT_EQ(all.size(), 32u);
    EXPECT_NE(all.front().find("message 2"), std::string::npos);
    EXPECT_EQ(all.front().find("message 2") + 9, all.front().size());
    EXPECT_NE(all.back().find("message 33"), std::string::npos);
}

TEST_F(LoggerTest, LineFormatHasTimeNameAndLevel)
{
    GetLogger()->warn("hello {}", 7);
    std::regex format(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[Trading App\] \[warning\] hello 7)");
    EXPECT_TRUE(std::regex_match(lastLine(), format)) << lastLine();
}

TEST_F(LoggerTest, DefaultLevelKeepsWarningsOutOfTheConsoleButInMemory)
{
    EXPECT_FALSE(console()->should_log(spdlog::level::warn));
    EXPECT_TRUE(console()->should_log(spdlog::level::err));
    GetLogger()->warn("quiet warning");
    EXPECT_NE(lastLine().find("quiet warning"), std::string::npos);

    SetLogLevel(spdlog::level::trace);
    EXPECT_TRUE(console()->should_log(spdlog::level::trace));
    EXPECT_TRUE(GetWrapper()->memorySink->should_log(spdlog::level::trace));
}

TEST_F(LoggerTest, OffClosesConsoleButMemoryStillRecords)
{
    SetLogLevel(spdlog::level::off);
    EXPECT_FALSE(console()->should_log(spdlog::level::critical));
    GetLogger()->trace("still recorded");
    EXPECT_NE(lastLine().find("[trace] still recorded"), std::string::npos);
    SetLogLevel(spdlog::level::off);
    EXPECT_EQ(GetWrapper()->getLevel(), spdlog::level::off);
}

TEST_F(LoggerTest, MVLogStreamsPiecesIntoOneLine)
{
    {
        MVLog log;
        log << "count=" << 3 << ' ' << std::vector<uint64_t>{1, 2, 3} << MVLogSeverity::Error;
    }
    EXPECT_NE(lastLine().find("[error] count=3 1 2 3 "), std::string::npos) << lastLine();
    {
        MVLog log;
        log << "plain";
    }
    EXPECT_NE(lastLine().find("[trace] plain"), std::string::npos);
}

TEST_F(LoggerTest, MVLogProfileAppendsElapsedMilliseconds)
{
    MVLog log;
    log.startProfile();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    log.profile("load");
    std::regex format(R"(load \[ \d+ ms \])");
    EXPECT_TRUE(std::regex_match(std::string(log.text()), format)) << log.text();
}

TEST_F(LoggerTest, EmptyNameLeavesNoNameField)
{
    SetLogName("");
    GetWrapper()->createLogger();
    GetLogger()->error("nameless");
    EXPECT_TRUE(std::regex_match(lastLine(), std::regex(R"(\[[^\]]+\] \[error\] nameless)"))) << lastLine();
    SetLogName("Trading App");
    GetWrapper()->createLogger();
}

TEST_F(LoggerTest, LoggerFetchedBeforeReplacementStaysUsable)
{
    // Another thread may still hold the pointer it fetched when set-up replaces the logger.
    spdlog::logger* old = GetLogger();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop)
            old->info("from old logger");
    });
    for (int i = 0; i < 20; ++i)
        GetWrapper()->createLogger();
    stop = true;
    writer.join();
    EXPECT_NE(GetLogger(), old);
    old->info("still alive");
    EXPECT_NE(lastLine().find("still alive"), std::string::npos);
}
