#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "f2/renderer/shared/ListenerList.h"
#include "f2/renderer/shared/StateListeners.h"
#include "f2/renderer/testing/RecordingDevice.h"

namespace F2::renderer::shared {
namespace {

using testing::RecordingDevice;

TEST(StateListeners, FactoriesRegisterForTheirLifetimeAndForward)
{
    RecordingDevice device;
    std::vector<std::string> events;
    auto both = createDeviceListener(
        &device, [&](api::IDevice* d) { events.push_back(d == &device ? "lost" : "?"); },
        [&](api::IDevice*) { events.push_back("restored"); });
    auto restoredOnly = createDeviceRestoredListener(&device, [&](api::IDevice*) { events.push_back("only"); });
    EXPECT_EQ(device.deviceListenerCount(), 2u);
    device.loseDevice(); // the empty on-lost function is skipped
    device.restoreDevice();
    EXPECT_EQ(events, (std::vector<std::string>{"lost", "restored", "only"}));
    both.reset();
    restoredOnly.reset();
    EXPECT_EQ(device.deviceListenerCount(), 0u);
    device.loseDevice();
    EXPECT_EQ(events.size(), 3u) << "a destroyed listener is not called";

    auto* buffer = dynamic_cast<testing::RecordingBuffer*>(device.createBuffer({16}));
    int restored = 0;
    {
        auto listener = createResourceRestoredListener(buffer, [&](api::IResource* r) { restored += r == buffer; });
        auto lost = createResourceListener(buffer, nullptr, nullptr);
        EXPECT_EQ(buffer->listeners.size(), 2u);
        buffer->loseAndRestore();
    }
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(buffer->listeners.empty());
    device.destroyBuffer(buffer);
}

TEST(StateListeners, RegisteringTwiceKeepsOneEntry)
{
    RecordingDevice device;
    int calls = 0;
    FunctionalDeviceStateListener listener(&device, [&](api::IDevice*) { ++calls; }, nullptr);
    device.registerDeviceStateListener(&listener);
    device.loseDevice();
    EXPECT_EQ(calls, 1);
}

// A listener that removes, and destroys, other listeners while being notified.
TEST(StateListeners, ListenersRemovedDuringANotificationAreNotCalled)
{
    RecordingDevice device;
    std::vector<int> called;
    std::unique_ptr<api::IDeviceStateListener> second;
    std::unique_ptr<api::IDeviceStateListener> third;
    auto first = createDeviceListener(
        &device,
        [&](api::IDevice*) {
            called.push_back(1);
            second.reset();
            third.reset();
        },
        nullptr);
    second = createDeviceListener(&device, [&](api::IDevice*) { called.push_back(2); }, nullptr);
    third = createDeviceListener(&device, [&](api::IDevice*) { called.push_back(3); }, nullptr);
    device.loseDevice();
    EXPECT_EQ(called, std::vector<int>{1});
}

TEST(ListenerList, RemovalMovesTheLastEntryIntoTheGap)
{
    int a = 0, b = 0, c = 0;
    ListenerList<int> list;
    for (int* p : {&a, &b, &c, &a})
        list.add(p);
    list.remove(&a);
    std::vector<int*> order;
    list.notify([&](int* p) { order.push_back(p); });
    EXPECT_EQ(order, (std::vector<int*>{&c, &b}));
    list.add(nullptr);
    EXPECT_EQ(list.size(), 2u);
}

} // namespace
} // namespace F2::renderer::shared
