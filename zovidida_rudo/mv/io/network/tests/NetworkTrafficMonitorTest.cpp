#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "mv/io/network/LogRequestEvent.h"
#include "mv/io/network/NetworkTrafficMonitor.h"
#include "mv/utils/Timer.h"

namespace F2 {
namespace {

using Protocol = NetworkTrafficProtocol;

std::vector<NetworkTrafficEvent> drain(NetworkTrafficMonitor& monitor)
{
    std::vector<NetworkTrafficEvent> out;
    auto queue = monitor.getData();
    while (!queue.empty()) {
        out.push_back(queue.front());
        queue.pop();
    }
    return out;
}

class NetworkTrafficMonitorTest : public ::testing::Test {
protected:
    void SetUp() override { NetworkTrafficMonitor::resetForTesting(); }
    void TearDown() override { NetworkTrafficMonitor::resetForTesting(); }

    NetworkTrafficMonitor& monitor = NetworkTrafficMonitor::getInstance();
};

TEST_F(NetworkTrafficMonitorTest, CollectsBeforeTheDecisionButHandsOutNothing)
{
    EXPECT_TRUE(NetworkTrafficMonitor::isEnabled());
    monitor.addRequest(NetworkTrafficEvent("", Protocol::HTTP, "h", "n", 1, 2, 3, 4));
    EXPECT_EQ(monitor.getDataCount(), 0u);
    EXPECT_TRUE(monitor.getData().empty());

    EXPECT_TRUE(monitor.setFeature(true));
    EXPECT_FALSE(monitor.setFeature(true));
    EXPECT_EQ(monitor.getDataCount(), 1u); // collected before the decision, kept
    EXPECT_EQ(drain(monitor).size(), 1u);
    EXPECT_EQ(monitor.getDataCount(), 0u);

    monitor.addRequest(NetworkTrafficEvent("", Protocol::HTTP, "h", "n", 1, 2, 3, 4));
    EXPECT_TRUE(monitor.setFeature(false));
    EXPECT_FALSE(monitor.setFeature(false));
    EXPECT_FALSE(NetworkTrafficMonitor::isEnabled());
    EXPECT_TRUE(monitor.setFeature(true));
    EXPECT_EQ(monitor.getDataCount(), 0u); // turning off dropped it
}

TEST_F(NetworkTrafficMonitorTest, PairsResponsesWithRequests)
{
    monitor.setFeature(true);
    monitor.addRequest(NetworkTrafficEvent("r1", Protocol::WebSocket, "ws.host", "subscribe", 1000, 0, 50, 0));
    EXPECT_EQ(monitor.getDataCount(), 0u);

    NetworkTrafficEvent response("r1", Protocol::WebSocket, "other", "answer", 0, 1300, 0, 700);
    response.error = "subscribe failed";
    monitor.addResponse(response);
    monitor.addResponse(NetworkTrafficEvent("nomatch", Protocol::HTTP, "h", "lonely", 5, 1400, 1, 2));

    const auto records = drain(monitor);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "subscribe");
    EXPECT_EQ(records[0].host, "ws.host");
    EXPECT_EQ(records[0].t0, 1000);
    EXPECT_EQ(records[0].t1, 1300);
    EXPECT_EQ(records[0].send, 50u);
    EXPECT_EQ(records[0].receive, 700u);
    EXPECT_EQ(records[0].error, "subscribe failed");
    EXPECT_EQ(records[1].name, "lonely");
    EXPECT_EQ(records[1].t0, 5);
}

TEST_F(NetworkTrafficMonitorTest, UnansweredRequestsExpireWithTrafficTime)
{
    monitor.setFeature(true);
    monitor.addRequest(NetworkTrafficEvent("old", Protocol::HTTP, "h", "slow", 1000, 0, 10, 0));
    monitor.addRequest(NetworkTrafficEvent("", Protocol::HTTP, "h", "x", 31000, 31001, 0, 0)); // exactly 30 s: stays
    EXPECT_EQ(monitor.getDataCount(), 1u);
    monitor.addRequest(NetworkTrafficEvent("", Protocol::HTTP, "h", "y", 31001, 31002, 0, 0));
    const auto records = drain(monitor);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].name, "slow");
    EXPECT_EQ(records[2].t1, 0);
}

TEST_F(NetworkTrafficMonitorTest, CompletedQueueIsBounded)
{
    for (size_t i = 0; i < NetworkTrafficMonitor::kMaxCompleted + 25; ++i)
        monitor.addRequest(NetworkTrafficEvent("", Protocol::HTTP, "h", std::to_string(i), 1, 2, 0, 0));
    monitor.setFeature(true);
    const auto records = drain(monitor);
    ASSERT_EQ(records.size(), NetworkTrafficMonitor::kMaxCompleted);
    EXPECT_EQ(records.front().name, "25"); // the oldest went first
}

TEST_F(NetworkTrafficMonitorTest, LogRequestEventReportsOnDestruction)
{
    monitor.setFeature(true);
    auto request = std::make_shared<NetworkTrafficEvent>("q", Protocol::HTTP, "api.host", "api/x", 10, 0, 5, 0);
    auto failed = std::make_shared<NetworkTrafficEvent>("", Protocol::HTTP, "api.host", "api/y", 10, 20, 5, 6);
    auto timedOut = std::make_shared<NetworkTrafficEvent>("", Protocol::HTTP, "api.host", "api/z", 10, 20, 5, 6);
    auto fine = std::make_shared<NetworkTrafficEvent>("", Protocol::HTTP, "api.host", "api/ok", 10, 20, 5, 6);
    LogRequestEvent() << LogRequestEvent::SetRequestEvent(request);
    LogRequestEvent() << LogRequestEvent::SetResponseEvent(failed);
    LogRequestEvent() << LogRequestEvent::SetResponseEvent(timedOut)
                      << LogRequestEvent::SetNetworkError(core::http::IResponse::Timeout);
    LogRequestEvent() << LogRequestEvent::SetResponseEvent(fine) << LogRequestEvent::SetStatus(true)
                      << LogRequestEvent::SetTextError("ignored");
    EXPECT_EQ(failed->error, "api/y failed"); // changed in place
    EXPECT_EQ(timedOut->error, "Timeout");
    EXPECT_EQ(fine->error, "");
    const auto records = drain(monitor);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].error, "Timeout");
}

TEST(LogRequestEventTest, NetworkErrorNames)
{
    const char* names[] = {"NetworkError",       "BadURL",           "ConnectionFailed",      "ConnectionRefused",
                           "RemoteHostClosed",   "HostNotFound",     "Timeout",               "OperationCancelled",
                           "SSLHandshakeFailed", "TooManyRedirects", "ProxyConnectionFailed", "ProxyNotFound",
                           "UnknownError",       "HTTPError",        "NetworkError"};
    for (int code = 0; code <= 14; ++code) {
        const LogRequestEvent::SetNetworkError setter(static_cast<core::http::IResponse::NetworkError>(code));
        EXPECT_EQ(setter.getErrorMessage(), names[code]) << code;
    }
}

class TrafficFileTest : public NetworkTrafficMonitorTest {
protected:
    void SetUp() override
    {
        NetworkTrafficMonitorTest::SetUp();
        char pattern[] = "/tmp/trafficXXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        Timer::setClock(&fakeClock);
    }
    void TearDown() override
    {
        NetworkTrafficMonitorTest::TearDown();
        Timer::setClock(nullptr);
        std::filesystem::remove_all(dir);
    }

    static int64_t fakeClock() { return now; }
    static void advance(int64_t ms)
    {
        now += ms * 1000;
        Timer::processTimers(Timer::StartFrame);
    }
    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static inline int64_t now = 1'000'000'000;
    std::filesystem::path dir;
};

TEST_F(TrafficFileTest, WritesTabSeparatedLinesEverySecond)
{
    monitor.setFileMode((dir / "traffic").string());
    EXPECT_EQ(monitor.getFilePath(), (dir / "traffic.csv").string());
    EXPECT_TRUE(NetworkTrafficMonitor::isEnabled());
    EXPECT_FALSE(monitor.setFeature(false)); // ignored in file mode

    monitor.addRequest(NetworkTrafficEvent("", Protocol::HTTP, "example", "api/x", 1000, 1250, 120, 3400));
    monitor.addRequest(NetworkTrafficEvent("", Protocol::WebSocket, "ws", "sub", 1, 2, 3, 4));
    EXPECT_EQ(monitor.getDataCount(), 0u);
    advance(1000);
    const std::string header = "proto\thost\tname\tt0\tt1\tsend\treceive\r\n";
    const std::string first = "http\texample\tapi/x\t1000\t1250\t120\t3400\r\nws\tws\tsub\t1\t2\t3\t4\r\n";
    EXPECT_EQ(read(dir / "traffic.csv"), header + first);

    advance(1000); // nothing new: nothing written
    monitor.addRequest(NetworkTrafficEvent("", Protocol::HTTP, "h", "n", 5, 6, 7, 8));
    advance(1000);
    EXPECT_EQ(read(dir / "traffic.csv"), header + first + "http\th\tn\t5\t6\t7\t8\r\n");

    monitor.setFileMode("");
    monitor.addRequest(NetworkTrafficEvent("", Protocol::HTTP, "h", "late", 5, 6, 7, 8));
    advance(2000);
    EXPECT_EQ(read(dir / "traffic.csv").find("late"), std::string::npos);
}

TEST_F(TrafficFileTest, PathWithADotIsKept)
{
    std::filesystem::create_directory(dir / "v1.2");
    const std::string path = (dir / "v1.2" / "log").string();
    monitor.setFileMode(path);
    EXPECT_EQ(monitor.getFilePath(), path);
    monitor.setFileMode((dir / "again").string()); // replaces the earlier timer
    EXPECT_EQ(monitor.getFilePath(), (dir / "again.csv").string());
}

TEST_F(TrafficFileTest, ConcurrentReportersAndWriter)
{
    monitor.setFileMode((dir / "busy").string());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                auto request = std::make_shared<NetworkTrafficEvent>(std::to_string(t * 1000 + i), Protocol::HTTP,
                                                                     "h", "n", i, 0, 1, 0);
                auto response = std::make_shared<NetworkTrafficEvent>(*request);
                response->t1 = i + 1;
                LogRequestEvent() << LogRequestEvent::SetRequestEvent(request);
                LogRequestEvent() << LogRequestEvent::SetResponseEvent(response) << LogRequestEvent::SetStatus(true);
            }
        });
    }
    for (int i = 0; i < 20; ++i)
        advance(1000);
    for (auto& thread : threads)
        thread.join();
    advance(1000);
    const std::string text = read(dir / "busy.csv");
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), 1u + 2000u);
}

} // namespace
} // namespace F2
