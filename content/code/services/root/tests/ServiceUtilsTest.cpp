#include <gtest/gtest.h>

#include "mv/utils/log/testing/LogCapture.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "f2/core/testing/FakeAppCore.h"
#include "mv/utils/log/Logger.h"
#include "services/registry/ServiceManager.h"
#include "services/root/MessageQueueService.h"
#include "services/root/ServiceEvents.h"
#include "services/root/SimpleServiceWrap.h"
#include "services/wsapi/testing/FakeWSAPIService.h"

using namespace F2;
using namespace F2::services;
using F2::services::testing::FakeWSAPIService;
using F2::services::wsapi::Message;

namespace {

class IProbe : public IService {
public:
    virtual int probe() const = 0;
};

class ProbeService : public SimpleServiceWrap<ProbeService, IProbe> {
public:
    // Its hooks are overridden and write its members, so traffic stops before they go.
    ~ProbeService() override { closeWSTraffic(); }
    bool start(ServiceManager*) override { return true; }
    void stop() override {}
    int probe() const override { return 7; }
    void onWSEventError(const std::string& name, const Message& message) const override
    {
        std::lock_guard lock(mutex);
        eventErrors.push_back(name + ":" + std::to_string(message.getStatus()));
        ServiceUtils::onWSEventError(name, message);
    }
    void onWSResponseError(const std::string& name, const Message& message) const override
    {
        std::lock_guard lock(mutex);
        journal->push_back("hook " + name);
        ServiceUtils::onWSResponseError(name, message);
    }
    mutable std::mutex mutex;
    mutable std::vector<std::string> eventErrors;
    std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
};

class PlainService : public SimpleServiceWrap<PlainService, IProbe> {
public:
    bool start(ServiceManager*) override { return true; }
    void stop() override {}
    int probe() const override { return 1; }
};

class ServiceUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        queue = startMessageQueueService(*core.getServiceManager());
        auto fake = std::make_unique<FakeWSAPIService>();
        ws = fake.get();
        ASSERT_TRUE(core.getServiceManager()->startServiceImpl(std::move(fake)));
    }
    void TearDown() override
    {
        ws->joinThreads();
    }
    void frame() { AppCoreCommon::runOneShotSet(core.frameStartSignal, core.frameStartConnections); }

    F2::testing::LogCapture log;
    F2::testing::FakeAppCore core;
    std::shared_ptr<MVMessageQueueImpl> queue;
    FakeWSAPIService* ws = nullptr;
};

Message ok(const std::string& name, const std::string& microservice = {})
{
    return Message(name, 200, R"({"v":1})", "", microservice);
}

} // namespace

TEST_F(ServiceUtilsTest, ServiceNameIsTheTypeNameAndTheInterfaceIsFound)
{
    ASSERT_TRUE(core.getServiceManager()->startService<ProbeService>());
    auto* probe = core.getServiceManager()->get<IProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->probe(), 7);
    EXPECT_STREQ(probe->getServiceName(), typeid(ProbeService).name());
}

TEST_F(ServiceUtilsTest, EventHandlersReplaceFilterAndWaitForTheFrame)
{
    ProbeService service;
    std::vector<std::string> seen;
    service.connectWSEvent("quote", [&](const Message& m) { seen.push_back("first " + m.getMicroserviceName()); });
    service.connectWSEvent("quote", [&](const Message& m) { seen.push_back("second " + m.getMicroserviceName()); });
    service.connectWSEvent("deal", [&](const Message& m) { seen.push_back("deal " + m.getMicroserviceName()); }, "trading");

    ws->pushEvent(ok("quote", "any"));
    ws->pushEvent(ok("deal", "other"));
    ws->pushEvent(ok("deal", "trading"));
    ws->pushEvent(Message("quote", 500, "{}"));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(service.eventErrors, (std::vector<std::string>{"quote:500"}));
    frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"second any", "deal trading"}));

    service.disconnectWSEvent("quote");
    ws->pushEvent(ok("quote"));
    frame();
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ServiceUtilsTest, MissingNeighboursAreRefusedAndLogged)
{
    ws->setChannel(IWSAPIService::DefaultChannel(), false);
    ProbeService service;
    bool called = false;
    service.connectWSEvent("quote", [&](const Message&) { called = true; });
    EXPECT_TRUE(log.contains("connectWSEvent: no WebSocket API channel 'default' for 'quote'"));
    ws->setChannel(IWSAPIService::DefaultChannel(), true);
    ws->pushEvent(ok("quote"));
    frame();
    EXPECT_FALSE(called);

    core.getServiceManager()->stopService(core.getServiceManager()->get<IMessageQueueService>());
    ProbeService withoutBus;
    EXPECT_TRUE(log.contains("ServiceUtils: no message queue service, bus registration skipped"));
}

TEST_F(ServiceUtilsTest, SubscriptionsAreKeptOncePerNameAndFilters)
{
    ProbeService service;
    service.subscribeWSSimple(wsapi::SubscriptionRequest("candle-generated", "quotes"));
    service.subscribeWSSimple(wsapi::SubscriptionRequest("candle-generated", "quotes"));
    EXPECT_EQ(ws->subscriptions().size(), 1u);
    EXPECT_EQ(log.count("subscribeWSSimple(request) quotes.candle-generated already subscribed", spdlog::level::info), 1);

    const json::JsonValue a = json::JsonValue::Object({{"active_id", 1}});
    const json::JsonValue b = json::JsonValue::Object({{"active_id", 2}});
    service.subscribeWSSimple(wsapi::SubscriptionRequest("price", "", a), true);
    service.subscribeWSSimple(wsapi::SubscriptionRequest("price", "", b), true);
    EXPECT_EQ(ws->subscriptions().size(), 3u);
    // Only the earliest handle of a name is compared, so a repeat of the second filters is sent.
    service.subscribeWSSimple(wsapi::SubscriptionRequest("price", "", b), true);
    EXPECT_EQ(ws->subscriptions().size(), 4u);
    EXPECT_TRUE(service.isSubscribed("price", "", a));
    EXPECT_FALSE(service.isSubscribed("price", "", b));  // only the earliest handle is compared
    EXPECT_TRUE(service.isSubscribed("candle-generated", "quotes"));

    service.subscribeWSSimple("price");
    EXPECT_EQ(log.count("subscribeWSSimple(name) price already subscribed", spdlog::level::info), 1);

    const json::JsonValue none = json::JsonValue::Object({{"active_id", 9}});
    service.unsubscribeWS("price", "", none);
    EXPECT_EQ(log.count(R"(Subscription for price with such routing params {"active_id":9} not found)",
                          spdlog::level::info),
              1);
    EXPECT_EQ(service.subscriptionCount(), 4u);
    service.unsubscribeWS("price", "", b);
    EXPECT_EQ(service.subscriptionCount(), 3u);
    service.unsubscribeWS(apiInfo::EventInfo{"candle-generated", "quotes", ""});
    EXPECT_EQ(service.subscriptionCount(), 2u);
    service.unsubscribeWS("price", "");
    EXPECT_FALSE(service.isSubscribed("price", ""));
    service.subscribeWSSimple("x");
    service.unsubscribeAll();
    EXPECT_EQ(service.subscriptionCount(), 0u);
}

TEST_F(ServiceUtilsTest, UpdateSubscribesResubscribesOnlyInactiveOncePerEvent)
{
    ProbeService service;
    service.subscribeWSSimple("a");
    service.subscribeWSSimple("b");
    auto handles = ws->subscriptions();
    ASSERT_EQ(handles.size(), 2u);
    handles[1]->active.store(false);
    queue->send<EventUpdateSubscribes>();
    EXPECT_EQ(handles[1]->resubscribes.load(), 0);
    queue->execute();
    EXPECT_EQ(handles[0]->resubscribes.load(), 0);
    EXPECT_EQ(handles[1]->resubscribes.load(), 1);
    queue->send<EventUpdateSubscribes>();
    queue->execute();
    EXPECT_EQ(handles[1]->resubscribes.load(), 1);
}

TEST_F(ServiceUtilsTest, RepliesReachTheirHandlersAtTheNextFrameStart)
{
    ws->script("good", {FakeWSAPIService::When::Immediately, 200, R"({"x":1})", {}});
    ws->script("bad", {FakeWSAPIService::When::Immediately, 4000, R"({"message":"no","ssid":"secret-ssid"})", {}});
    ProbeService service;
    auto journal = service.journal;
    service.requestWSSimple("good", "ok", [journal](const Message&) { journal->push_back("success good"); },
                            [journal](const Message&) { journal->push_back("failure good"); });
    service.requestWSSimple("bad", "ok", [journal](const Message&) { journal->push_back("success bad"); },
                            [journal](const Message& m) { journal->push_back("failure bad " + std::to_string(m.getStatus())); });
    EXPECT_EQ(*journal, (std::vector<std::string>{"hook bad"}));
    frame();
    EXPECT_EQ(*journal, (std::vector<std::string>{"hook bad", "success good", "failure bad 4000"}));
    // The error line is redacted.
    EXPECT_TRUE(log.contains("WS:bad -> "));
    EXPECT_FALSE(log.contains("secret-ssid"));
    auto sent = ws->sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].logRequest);
    EXPECT_EQ(sent[0].channel, "default");
}

TEST_F(ServiceUtilsTest, WithoutTheWebSocketServiceFailureRunsAtOnce)
{
    core.getServiceManager()->stopService(ws);
    ws = nullptr;
    ProbeService service;
    int status = 0;
    std::string name;
    auto handle = service.requestWSSimple("get-presets", "presets", nullptr, [&](const Message& m) {
        status = m.getStatus();
        name = m.getName();
    });
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(status, -10);
    EXPECT_EQ(name, "get-presets");
    EXPECT_TRUE(service.journal->empty());
    // Nothing for TearDown to join.
    auto fake = std::make_unique<FakeWSAPIService>();
    ws = fake.get();
    core.getServiceManager()->startServiceImpl(std::move(fake));
}

TEST_F(ServiceUtilsTest, ProcessedLineIsWrittenOnceAfterHandleAndDeliveryAreGone)
{
    const std::string line = "ServiceUtils::Request 'later' was processed!";
    ProbeService service;
    bool ran = false;
    auto handle = service.requestWSSimple("later", "ok", [&](const Message&) { ran = true; }, nullptr);
    ASSERT_TRUE(handle);
    auto response = std::static_pointer_cast<F2::services::testing::FakeWSAPIResponse>(ws->sent().at(0).response);
    response->finish(ok("later"));
    handle.reset();
    EXPECT_EQ(log.count(line, spdlog::level::trace), 0);  // the delivery still holds it
    frame();
    EXPECT_TRUE(ran);
    EXPECT_EQ(log.count(line, spdlog::level::trace), 1);
    frame();
    EXPECT_EQ(log.count(line, spdlog::level::trace), 1);
}

TEST_F(ServiceUtilsTest, DestroyedServiceRunsNothingAtAnyStage)
{
    std::atomic<int> ran{0};
    // Reply pending when the service goes; it arrives later from another thread.
    {
        auto service = std::make_unique<ProbeService>();
        ws->script("slow", {FakeWSAPIService::When::Never, 200, "{}", {}});
        service->requestWSSimple("slow", "ok", [&](const Message&) { ++ran; }, [&](const Message&) { ++ran; });
        service.reset();
        auto response = std::static_pointer_cast<F2::services::testing::FakeWSAPIResponse>(ws->sent().back().response);
        std::thread late([&] { response->finish(Message("slow", 500, "{}")); });
        late.join();
        frame();
    }
    // Delivery queued for the next frame when the service goes.
    {
        auto service = std::make_unique<ProbeService>();
        ws->script("quick", {FakeWSAPIService::When::Immediately, 200, "{}", {}});
        service->requestWSSimple("quick", "ok", [&](const Message&) { ++ran; }, nullptr);
        service->connectWSEvent("tick", [&](const Message&) { ++ran; });
        ws->pushEvent(ok("tick"));
        service.reset();
        frame();
    }
    // Events firing on the transport thread while the service goes.
    {
        auto service = std::make_unique<ProbeService>();
        service->connectWSEvent("tick", [&](const Message&) { ++ran; });
        service->connectWSEvent("tick", [&](const Message&) { ++ran; }, "ms");
        for (int i = 0; i < 20; ++i) {
            ws->pushEvent(ok("tick"), true);
            ws->pushEvent(Message("tick", 500, "{}"), true);
        }
        service.reset();
        ws->joinThreads();
        frame();
    }
    // A service with the default hooks, its reply and event queued when it goes.
    {
        auto service = std::make_unique<PlainService>();
        ws->script("plain", {FakeWSAPIService::When::Immediately, 200, "{}", {}});
        service->requestWSSimple("plain", "ok", [&](const Message&) { ++ran; }, nullptr);
        service->connectWSEvent("tick", [&](const Message&) { ++ran; });
        ws->pushEvent(ok("tick"));
        service.reset();
        frame();
    }
    // Replies finishing on another thread while the service goes.
    {
        ws->script("racing", {FakeWSAPIService::When::OwnThread, 500, "{}", {}});
        auto service = std::make_unique<ProbeService>();
        for (int i = 0; i < 10; ++i)
            service->requestWSSimple("racing", "ok", nullptr, [&](const Message&) { ++ran; });
        service.reset();
        ws->joinThreads();
        frame();
    }
    EXPECT_EQ(ran.load(), 0);
}
