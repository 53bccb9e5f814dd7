#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "f2-platforms/linux/crash/ISentry.h"
#include "f2/core/messaging/MVMessageQueueImpl.h"
#include "mv/io/network/NetworkTrafficMonitor.h"
#include "f2/core/testing/FakeAppCore.h"
#include "f2/json/JsonSerialization.h"
#include "services/analytics/AnalyticEvents.h"
#include "services/analytics/AnalyticsService.h"
#include "services/registry/ServiceManager.h"

using namespace F2;
using F2::services::AnalyticsService;
using Category = ZrAnalyticEvent::Category;

namespace {

// Accepts analytics batches on 127.0.0.1; answers 500 while failing is set.
class EventsServer {
public:
    EventsServer()
    {
        m_server.Post("/events", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard guard(m_lock);
            bodies.push_back(request.body);
            contentTypes.push_back(request.get_header_value("Content-Type"));
            response.status = failing ? 500 : 200;
            response.set_header("Connection", "close");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~EventsServer()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/events"; }
    std::vector<json::JsonValue> batches()
    {
        std::lock_guard guard(m_lock);
        std::vector<json::JsonValue> parsed;
        for (const auto& body : bodies)
            parsed.push_back(json::deserializeJSON(body));
        return parsed;
    }
    std::size_t count()
    {
        std::lock_guard guard(m_lock);
        return bodies.size();
    }

    std::atomic<bool> failing{false};
    std::vector<std::string> bodies;
    std::vector<std::string> contentTypes;

private:
    std::mutex m_lock;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

class RecordingSentry : public ISentry {
public:
    void setUrl(const std::string&) override {}
    void setDbPath(const std::string&) override {}
    void setAppPath(const std::string&) override {}
    void setAppVersion(const std::string&) override {}
    void setEnvironment(Environment) override {}
    bool launch() override { return true; }
    void sendEvent(const std::string& message, const std::string& level, const std::string& release,
                   const std::string& extra) override
    {
        events.push_back(message + "|" + level + "|" + release + "|" + extra);
    }
    std::vector<std::string> events;
};

class AnalyticsServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        queue = std::make_shared<MVMessageQueueImpl>("analytics-service-test");
        auto made = std::make_unique<AnalyticsService>();
        made->setMessageQueue(queue);
        made->setSentry(&sentry);
        made->setClock([this] { return clock; });
        made->setAppVersion("1.2.3");
        made->setDeviceId("device");
        service = made.get();
        ASSERT_TRUE(core.getServiceManager()->startServiceImpl(std::move(made)));
        service->setUrl(server.url());
        service->setUserId(42);
        service->setUserGroupId(7);
    }

    // Runs the bus until the batch in flight has its answer.
    void settle()
    {
        for (int i = 0; i < 2000 && service->isPostInFlight(); ++i) {
            queue->execute();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        queue->execute();
        ASSERT_FALSE(service->isPostInFlight());
    }
    void post(const ZrAnalyticEvent& record) { queue->send<EventAnalytics>(record); queue->execute(); }

    F2::testing::FakeAppCore core;
    EventsServer server;
    RecordingSentry sentry;
    std::shared_ptr<MVMessageQueueImpl> queue;
    AnalyticsService* service = nullptr;
    std::chrono::steady_clock::time_point clock = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
};

} // namespace

TEST_F(AnalyticsServiceTest, RecordsWaitForSendToServerAndCarryTheBatchForm)
{
    ZrAnalyticEvent record(Category::ButtonPressed, "click");
    record.append("ssid", "s").append("auth_token", "t").append("Cookie", "c").append("kept", "k");
    record.appendTData("password_hint", 1);
    post(record);
    EXPECT_EQ(service->pendingCount(), 1u);
    EXPECT_EQ(server.count(), 0u);
    service->sendToServer();
    settle();
    ASSERT_EQ(server.count(), 1u);
    EXPECT_EQ(server.contentTypes[0], "application/json");
    EXPECT_EQ(server.bodies[0].find("\"s\""), std::string::npos);
    EXPECT_EQ(server.bodies[0].find("auth_token"), std::string::npos);
    const json::JsonValue batch = server.batches()[0];
    ASSERT_TRUE(batch.isArray());
    ASSERT_EQ(batch.getChildrenCount(), 1u);
    const json::JsonValue& element = batch[0];
    EXPECT_EQ(json::serializeJSONString(element["parameters"], false), R"({"kept":"k"})");
    for (const char* member : {"category", "name", "duration", "uuid", "user_id", "group_id", "device_id",
                               "platform_id", "app_version", "client_time", "server_time", "session_id", "id"})
        EXPECT_TRUE(element.hasObjectMember(member)) << member;
    EXPECT_EQ(element["platform_id"].getInteger(), 351);
    EXPECT_EQ(element["user_id"].getInteger(), 42);
    EXPECT_EQ(element["group_id"].getInteger(), 7);
    EXPECT_EQ(element["app_version"].getString(), "1.2.3");
    EXPECT_EQ(service->pendingCount(), 0u);
}

TEST_F(AnalyticsServiceTest, FlushPostsAtOnceAndEmptyFlushPostsPending)
{
    queue->send<EventAnalyticsFlush>(ZrAnalyticEvent(Category::System, "flushed"));
    queue->execute();
    settle();
    ASSERT_EQ(server.count(), 1u);
    post(ZrAnalyticEvent(Category::System, "pending"));
    queue->executeHandlers<CommandAnalytics>(ZrAnalyticEvent());
    settle();
    ASSERT_EQ(server.count(), 2u);
    const auto batch = server.batches()[1];
    ASSERT_EQ(batch.getChildrenCount(), 1u);
    EXPECT_EQ(batch[0]["name"].getString(), "pending");
}

TEST_F(AnalyticsServiceTest, UniqueRecordsOnePerNameUntilSent)
{
    queue->send<EventAnalyticsUnique>(ZrAnalyticEvent(Category::System, "once"));
    queue->send<EventAnalyticsUnique>(ZrAnalyticEvent(Category::System, "once"));
    queue->send<EventAnalyticsUnique>(ZrAnalyticEvent());
    queue->execute();
    EXPECT_EQ(service->pendingCount(), 1u);
    service->sendToServer();
    settle();
    queue->send<EventAnalyticsUnique>(ZrAnalyticEvent(Category::System, "once"));
    queue->execute();
    EXPECT_EQ(service->pendingCount(), 1u);
}

TEST_F(AnalyticsServiceTest, TechnicalLogsGoToTheCrashLayerOnly)
{
    ZrAnalyticEvent log(Category::System, "tech");
    log.setIsTechLog(true);
    log.append("detail", "d").append("session_id", "secret");
    queue->send<EventAnalyticsFlush>(log);
    queue->execute();
    settle();
    EXPECT_EQ(server.count(), 0u);
    ASSERT_EQ(sentry.events.size(), 1u);
    EXPECT_EQ(sentry.events[0], R"(tech|info|1.2.3|{"detail":"d"})");
}

TEST_F(AnalyticsServiceTest, FailedPostKeepsUuidsAndBacksOff)
{
    server.failing = true;
    post(ZrAnalyticEvent(Category::System, "a"));
    post(ZrAnalyticEvent(Category::System, "b"));
    service->sendToServer();
    settle();
    ASSERT_EQ(server.count(), 1u);
    EXPECT_EQ(service->pendingCount(), 2u);
    server.failing = false;
    service->sendToServer();
    settle();
    EXPECT_EQ(server.count(), 1u) << "waits 30 s after a failure";
    clock += std::chrono::seconds(31);
    service->sendToServer();
    settle();
    ASSERT_EQ(server.count(), 2u);
    const auto batches = server.batches();
    ASSERT_EQ(batches[1].getChildrenCount(), 2u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(batches[0][i]["uuid"].getString(), batches[1][i]["uuid"].getString());
    EXPECT_NE(batches[0][0]["id"].getInteger(), batches[1][0]["id"].getInteger());
    EXPECT_EQ(service->pendingCount(), 0u);
}

TEST_F(AnalyticsServiceTest, QueueIsBoundedOldestDropped)
{
    for (int i = 0; i < 1001; ++i)
        queue->send<EventAnalytics>(ZrAnalyticEvent(Category::System, "r" + std::to_string(i)));
    queue->execute();
    EXPECT_EQ(service->pendingCount(), 1000u);
    service->sendToServer();
    settle();
    const auto batch = server.batches().at(0);
    ASSERT_EQ(batch.getChildrenCount(), 1000u);
    EXPECT_EQ(batch[0]["name"].getString(), "r1");
}

TEST_F(AnalyticsServiceTest, OnlyHttpsOrLoopbackAddressesArePostedTo)
{
    for (const char* url : {"/api/v1/events", "http://example.com/events", "ftp://127.0.0.1/x", "",
                            "http://user@127.0.0.1.evil/x"}) {
        service->setUrl(url);
        queue->send<EventAnalyticsFlush>(ZrAnalyticEvent(Category::System, "x"));
        queue->execute();
        EXPECT_FALSE(service->isPostInFlight()) << url;
    }
    EXPECT_EQ(server.count(), 0u);
    EXPECT_EQ(service->pendingCount(), 5u);
    struct Case {
        const char* url;
        bool postable;
    };
    for (const Case& c : {Case{"https://events.example/api/v1/events", true}, Case{"https://", false},
                          Case{"http://localhost:8080/x", true}, Case{"http://[::1]/x", true},
                          Case{"http://127.0.0.1.example/x", false}, Case{"HTTP://127.0.0.1/", false}})
        EXPECT_EQ(AnalyticsService::isPostableUrl(c.url), c.postable) << c.url;
}

TEST(ApplicationStatisticsServiceTest, CountsPerName)
{
    services::ApplicationStatisticsService statistics;
    EXPECT_EQ(statistics.getNotificationShowCount("a"), 0u);
    statistics.logNotificationShown("a");
    statistics.logNotificationShown("a");
    statistics.logNotificationShown("b");
    EXPECT_EQ(statistics.getNotificationShowCount("a"), 2u);
    EXPECT_EQ(statistics.getNotificationShowCount("b"), 1u);
}

TEST(AmplitudeServiceTest, ContractAndLogoutSendsEvents)
{
    F2::testing::FakeAppCore core;
    auto queue = std::make_shared<MVMessageQueueImpl>("amplitude-test");
    auto made = std::make_unique<services::AmplitudeService>();
    made->setMessageQueue(queue);
    auto* amplitude = made.get();
    ASSERT_TRUE(core.getServiceManager()->startServiceImpl(std::move(made)));
    EXPECT_EQ(core.getServiceManager()->get<services::IAmplitudeService>(), amplitude);
    EXPECT_EQ(amplitude->platform(), "kestrel.macgl");
    queue->send<EventAmplitudeAnalytics>(AmplitudeEvent(AmplitudeEvent::SessionStart));
    queue->execute();
    EXPECT_EQ(amplitude->pendingCount(), 1u);
    queue->executeHandlers<CommandBeforeLogout>();
    EXPECT_EQ(amplitude->sendEventsCalls(), 1);
    EXPECT_EQ(amplitude->pendingCount(), 0u);
}

TEST_F(AnalyticsServiceTest, TrafficRecordsBecomeRequestEvents)
{
    NetworkTrafficMonitor::resetForTesting();
    auto& monitor = NetworkTrafficMonitor::getInstance();
    monitor.setFeature(true);
    NetworkTrafficEvent request("1", NetworkTrafficProtocol::HTTP, "h.example", "/x", 10, 0, 5, 0);
    monitor.addRequest(request);
    NetworkTrafficEvent response("1", NetworkTrafficProtocol::HTTP, "h.example", "/x", 10, 20, 5, 7);
    monitor.addResponse(response);
    service->sendToServer();
    settle();
    NetworkTrafficMonitor::resetForTesting();
    ASSERT_EQ(server.count(), 1u);
    const auto batch = server.batches()[0];
    ASSERT_GE(batch.getChildrenCount(), 1u);
    const json::JsonValue& element = batch[0];
    EXPECT_EQ(element["name"].getString(), "request");
    EXPECT_EQ(json::serializeJSONString(element["parameters"], false),
              R"({"t0":10,"t1":20,"proto":"http","host":"h.example","name":"/x","send":5,"receive":7})");
}
