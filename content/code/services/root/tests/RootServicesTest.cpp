#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "f2/core/testing/FakeAppCore.h"
#include "services/registry/ServiceManager.h"
#include "services/root/CQRSBridgeService.h"
#include "services/root/MessageQueueService.h"

using namespace F2;
using namespace F2::services;

namespace {

struct EventPing : IEvent {
    using Signature = void(int);
};

} // namespace

TEST(MessageQueueServiceTest, SecondStartIsRefused)
{
    MessageQueueService service;
    EXPECT_TRUE(service.start(nullptr));
    auto queue = service.getMessageQueue();
    EXPECT_FALSE(service.start(nullptr));
    EXPECT_EQ(service.getMessageQueue(), queue);
    EXPECT_EQ(queue->getName(), "incoming");
}

TEST(MessageQueueServiceTest, StopEmptiesTheServiceButACopyKeepsWorking)
{
    ServiceManager manager;
    auto queue = startMessageQueueService(manager);
    ASSERT_TRUE(queue);
    auto* service = manager.get<IMessageQueueService>();
    ASSERT_NE(service, nullptr);
    int seen = 0;
    auto handler = queue->appendHandler<EventPing>([&](int value) { seen += value; });
    service->stop();
    EXPECT_FALSE(service->getMessageQueue());
    queue->send<EventPing>(3);
    queue->execute();
    EXPECT_EQ(seen, 3);
    // Without a queue the event is dropped, not a crash.
    service->send<EventPing>(4);
    EXPECT_EQ(seen, 3);
}

TEST(MessageQueueServiceTest, EventFromAnotherThreadWaitsForTheNextExecution)
{
    ServiceManager manager;
    auto queue = startMessageQueueService(manager);
    auto* service = manager.get<IMessageQueueService>();
    std::atomic<int> seen{0};
    auto handler = queue->appendHandler<EventPing>([&](int value) { seen += value; });
    std::thread poster([&] { service->send<EventPing>(5); });
    poster.join();
    EXPECT_EQ(seen.load(), 0);
    queue->execute();
    EXPECT_EQ(seen.load(), 5);
}

TEST(CQRSBridgeServiceTest, BuildsBothFacadesOverTheQueueAndIsRefusedWithoutIt)
{
    ServiceManager manager;
    EXPECT_FALSE(manager.startService<CQRSBridgeService>());
    EXPECT_EQ(manager.get<ICQRSBridgeService>(), nullptr);
    auto queue = startMessageQueueService(manager);
    ASSERT_TRUE(manager.startService<CQRSBridgeService>());
    auto* bridge = manager.get<ICQRSBridgeService>();
    ASSERT_NE(bridge, nullptr);
    ASSERT_TRUE(bridge->getQuery());
    ASSERT_TRUE(bridge->getCommand());
    EXPECT_EQ(bridge->getQuery()->getMessageQueue(), queue);
    EXPECT_EQ(bridge->getCommand()->getMessageQueue(), queue);
}

namespace {
std::shared_ptr<MVMessageQueueImpl> starter(ServiceManager& manager)
{
    return startMessageQueueService(manager);
}
} // namespace

TEST(CreateAppTest, CoreRunsTheServicesQueue)
{
    AppCoreCommon::setQueueServiceStarter(&starter);
    F2::testing::FakeAppCore core;
    core.createApp(true);
    auto* service = core.getServiceManager()->get<IMessageQueueService>();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(core.getMessageQueueShared(), service->getMessageQueue());
    AppCoreCommon::setQueueServiceStarter(nullptr);
}
