#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/messaging/MVMessageQueueClient.h"
#include "f2/core/messaging/MVMessageQueueImpl.h"
#include "mv/utils/MVThreadManager.h"

namespace F2::testmessages {
F2_DECLARE_EVENT(EventPing, int);
F2_DECLARE_EVENT(EventText, std::string);
F2_DECLARE_EVENT(EventNothing);
F2_DECLARE_COMMAND(CommandCloseSettingsDialog);
} // namespace F2::testmessages

namespace F2 {
namespace {

using namespace testmessages;

class MessageQueueTest : public ::testing::Test {
protected:
    std::shared_ptr<MVMessageQueueImpl> queue = std::make_shared<MVMessageQueueImpl>("incoming");
    std::vector<std::string> calls;
};

TEST(TypeInfo, NamesAreUnqualifiedAndIdsDistinct)
{
    EXPECT_EQ(getTypeName<CommandCloseSettingsDialog>(), "CommandCloseSettingsDialog");
    EXPECT_EQ(getTypeName<EventMVMessage>(), "EventMVMessage");
    EXPECT_NE(getTypeID<EventPing>(), getTypeID<EventText>());
    EXPECT_EQ(getTypeID<EventPing>(), getTypeID<EventPing>());
}

TEST_F(MessageQueueTest, HandlersRunInRegistrationOrderForBothDispatchPaths)
{
    MVMessageQueueClient a(queue, "a");
    MVMessageQueueClient b(queue, "b");
    a.subscribe<EventPing>([&](int v) { calls.push_back("A" + std::to_string(v)); });
    b.subscribe<EventPing>([&](int v) { calls.push_back("B" + std::to_string(v)); });

    queue->executeHandlers<EventPing>(1);
    queue->send<EventPing>(2);
    EXPECT_EQ(calls.size(), 2u) << "send must not dispatch before execute";
    queue->execute();
    EXPECT_EQ(calls, (std::vector<std::string>{"A1", "B1", "A2", "B2"}));
}

TEST_F(MessageQueueTest, ResubscribeReplacesTheClientsHandler)
{
    MVMessageQueueClient client(queue, "client");
    client.subscribe<EventPing>([&](int) { calls.push_back("first"); });
    client.subscribe<EventPing>([&](int) { calls.push_back("second"); });
    queue->executeHandlers<EventPing>(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
    EXPECT_EQ(queue->getHandlers<IEvent>()[getTypeID<EventPing>()].size(), 1u);
    EXPECT_EQ(client.handlerCount(), 1u);
}

TEST_F(MessageQueueTest, CommandsAndEventsUseSeparateTables)
{
    MVMessageQueueClient client(queue, "client");
    client.handle<CommandCloseSettingsDialog>([&] { calls.push_back("close"); });
    EXPECT_EQ(queue->getHandlers<ICommand>().count(getTypeID<CommandCloseSettingsDialog>()), 1u);
    EXPECT_EQ(queue->getHandlers<IEvent>().count(getTypeID<CommandCloseSettingsDialog>()), 0u);
    queue->executeHandlers<CommandCloseSettingsDialog>();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(MessageQueueTest, HandlerReleasedDuringDispatch)
{
    auto first = std::make_unique<MVMessageQueueClient>(queue, "first");
    auto second = std::make_unique<MVMessageQueueClient>(queue, "second");
    auto third = std::make_unique<MVMessageQueueClient>(queue, "third");
    // The first handler destroys its own client (it must finish) and the third one (skipped).
    first->subscribe<EventText>([&](const std::string& text) {
        first.reset();
        third.reset();
        calls.push_back("first:" + text);
    });
    second->subscribe<EventText>([&](const std::string&) { calls.push_back("second"); });
    third->subscribe<EventText>([&](const std::string&) { calls.push_back("third"); });

    queue->executeHandlers<EventText>(std::string("x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"first:x", "second"}));
    EXPECT_EQ(queue->getHandlers<IEvent>()[getTypeID<EventText>()].size(), 1u);
}

TEST_F(MessageQueueTest, HandlerAddedDuringDispatchRunsFromTheNextDispatch)
{
    std::shared_ptr<MVMessageHandlerBase> late;
    auto early = queue->appendHandler<EventNothing>([&] {
        calls.push_back("early");
        if (!late)
            late = queue->appendHandler<EventNothing>([&] { calls.push_back("late"); });
    });
    queue->executeHandlers<EventNothing>();
    EXPECT_EQ(calls, (std::vector<std::string>{"early"}));
    queue->executeHandlers<EventNothing>();
    EXPECT_EQ(calls, (std::vector<std::string>{"early", "early", "late"}));
}

TEST_F(MessageQueueTest, SendFromInsideExecuteRunsInTheSameCallAfterWaitingOnes)
{
    MVMessageQueueClient client(queue, "client");
    client.subscribe<EventPing>([&](int v) {
        calls.push_back(std::to_string(v));
        if (v == 1)
            queue->send<EventPing>(3);
    });
    queue->send<EventPing>(1);
    queue->send<EventPing>(2);
    queue->execute();
    EXPECT_EQ(calls, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(MessageQueueTest, SendCopiesArgumentsAtTheCall)
{
    MVMessageQueueClient client(queue, "client");
    client.subscribe<EventText>([&](const std::string& text) { calls.push_back(text); });
    std::string text = "before";
    char buffer[] = "pointer";
    queue->send<EventText>(text);
    queue->send<EventText>(static_cast<const char*>(buffer));
    text = "after";
    buffer[0] = 'X';
    queue->execute();
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "pointer"}));
}

TEST_F(MessageQueueTest, DeliveryFromWorkerThreadsHappensOnTheFrameThread)
{
    MVMessageQueueClient client(queue, "client");
    std::vector<int> seen;
    std::vector<std::thread::id> threads;
    client.subscribe<EventPing>([&](int v) {
        seen.push_back(v);
        threads.push_back(std::this_thread::get_id());
    });

    {
        MVThreadManager pool(4);
        std::vector<std::future<void>> done;
        for (int worker = 0; worker < 4; ++worker)
            done.push_back(pool.start([this, worker] {
                for (int i = 0; i < 100; ++i)
                    queue->send<EventPing>(worker * 1000 + i);
            }));
        for (auto& f : done)
            f.get();
    }
    // Workers are done; a drain may still stop early if it races a lock, so loop.
    for (int frame = 0; frame < 100 && seen.size() < 400; ++frame)
        queue->execute();

    ASSERT_EQ(seen.size(), 400u);
    for (const auto& id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    // Each worker's messages keep their order.
    std::vector<int> last(4, -1);
    for (int v : seen) {
        EXPECT_GT(v % 1000, last[v / 1000]);
        last[v / 1000] = v % 1000;
    }
}

// An item whose move, made by push under the queue's lock, waits for a signal: a way to
// hold the lock from a producer thread.
struct SlowItem {
    int value = 0;
    std::shared_future<void> gate;
    std::promise<void>* entered = nullptr;
    SlowItem() = default;
    SlowItem(int v, std::shared_future<void> g, std::promise<void>* e) : value(v), gate(std::move(g)), entered(e) {}
    SlowItem(SlowItem&& other) noexcept : value(other.value), gate(std::move(other.gate)), entered(other.entered)
    {
        other.entered = nullptr;
        if (entered && gate.valid()) {
            entered->set_value();
            entered = nullptr;
            gate.wait();
        }
    }
    SlowItem& operator=(SlowItem&& other) noexcept
    {
        value = other.value;
        return *this;
    }
};

TEST(ThreadSafeQueueTest, TryPopGivesUpAtOnceWhileAProducerHoldsTheLock)
{
    ThreadSafeQueue<SlowItem> items;
    items.push(SlowItem(1, {}, nullptr));
    std::promise<void> open, entered;
    std::shared_future<void> gate = open.get_future().share();
    std::thread producer([&] { items.push(SlowItem(2, gate, &entered)); });
    entered.get_future().wait();

    SlowItem item;
    EXPECT_FALSE(items.try_pop(item)) << "an item is waiting, but the lock is busy";
    open.set_value();
    producer.join();
    ASSERT_TRUE(items.try_pop(item));
    EXPECT_EQ(item.value, 1);
    ASSERT_TRUE(items.try_pop(item));
    EXPECT_EQ(item.value, 2);
}

TEST_F(MessageQueueTest, DataMessagesRouteByNameUntilUnsubscribed)
{
    int calledWith = 0;
    queue->dataHandlers["SOCKET profile"] = [&](const std::shared_ptr<MVMessageData>& data) {
        EXPECT_EQ(data->name, "SOCKET profile");
        ++calledWith;
    };
    queue->addMessage(std::make_shared<MVMessageData>("SOCKET profile"));
    queue->addMessage(std::make_shared<MVMessageData>("SOCKET other"));
    EXPECT_EQ(calledWith, 0);
    queue->execute();
    EXPECT_EQ(calledWith, 1);

    queue->unsubscribeData("SOCKET profile");
    queue->addMessage(std::make_shared<MVMessageData>("SOCKET profile"));
    queue->execute();
    EXPECT_EQ(calledWith, 1);
}

TEST_F(MessageQueueTest, EmptyCallableIsRefusedAndKeepsTheEarlierHandler)
{
    MVMessageQueueClient client(queue, "client");
    client.subscribe<EventNothing>([&] { calls.push_back("kept"); });
    client.subscribe<EventNothing>(std::function<void()>());
    EXPECT_EQ(queue->appendHandler<EventNothing>(std::function<void()>()), nullptr);
    queue->executeHandlers<EventNothing>();
    EXPECT_EQ(calls, (std::vector<std::string>{"kept"}));
}

TEST(MessageQueueLifetime, HandlerKeptPastTheQueueIsHarmless)
{
    std::shared_ptr<MVMessageHandlerBase> kept;
    {
        auto queue = std::make_shared<MVMessageQueueImpl>("short-lived");
        kept = queue->appendHandler<EventNothing>([] {});
        queue->send<EventNothing>();
    }
    // The queue and its tables are gone; releasing the handler must not touch them.
    kept.reset();
    SUCCEED();
}

TEST(MessageQueueLifetime, ClientPointedElsewhereKeepsOldRegistrations)
{
    auto first = std::make_shared<MVMessageQueueImpl>("first");
    auto second = std::make_shared<MVMessageQueueImpl>("second");
    int hits = 0;
    MVMessageQueueClient client(first, "client");
    client.subscribe<EventNothing>([&] { ++hits; });
    client.setMessages(second);
    client.subscribe<EventPing>([&](int) { ++hits; });
    first.reset(); // the handler on the old queue now outlives it
    second->executeHandlers<EventPing>(1);
    EXPECT_EQ(hits, 1);
    client.removeAllHandlers();
    EXPECT_EQ(client.handlerCount(), 0u);
}

TEST(ThreadSafeQueueTest, PopWaitsForPushAndClearDropsItems)
{
    ThreadSafeQueue<std::unique_ptr<int>> items;
    std::thread consumer([&] {
        auto first = items.pop();
        EXPECT_EQ(*first, 7);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    items.push(std::make_unique<int>(7));
    consumer.join();
    items.push(std::make_unique<int>(1));
    items.clear();
    std::unique_ptr<int> out;
    EXPECT_FALSE(items.try_pop(out));
}

} // namespace
} // namespace F2
