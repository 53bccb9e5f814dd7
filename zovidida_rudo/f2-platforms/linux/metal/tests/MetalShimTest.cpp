#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "f2-platforms/linux/metal/Metal.h"

namespace {

TEST(MetalShim, NoSystemDeviceUnlessInjected)
{
    EXPECT_EQ(mtl::CreateSystemDefaultDevice(), nullptr);
    auto device = std::make_shared<mtl::Device>("Injected");
    mtl::SetSystemDefaultDevice(device);
    EXPECT_EQ(mtl::CreateSystemDefaultDevice(), device);
    mtl::SetSystemDefaultDevice(nullptr);
    EXPECT_EQ(mtl::CreateSystemDefaultDevice(), nullptr);
}

TEST(MetalShim, BuffersKeepBytesAndModifiedRanges)
{
    mtl::Device device;
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    auto buffer = device.newBuffer(bytes, sizeof bytes, mtl::ResourceStorageModeManaged);
    EXPECT_EQ(buffer->length(), 4u);
    EXPECT_EQ(static_cast<std::uint8_t*>(buffer->contents())[3], 4);
    EXPECT_EQ(buffer->storageMode(), mtl::StorageModeManaged);
    buffer->didModifyRange({1, 2});
    ASSERT_EQ(buffer->modifiedRanges().size(), 1u);
    EXPECT_EQ(buffer->modifiedRanges()[0], (mtl::Range{1, 2}));
    EXPECT_EQ(device.newBuffer(8, mtl::ResourceStorageModeShared)->storageMode(), mtl::StorageModeShared);
}

TEST(MetalShim, CompletionHandlersRunOnTheCompletionThreadInCommitOrder)
{
    mtl::Device device;
    auto queue = device.newCommandQueue();
    std::vector<int> order;
    std::mutex mutex;
    std::promise<std::thread::id> thread;
    auto first = queue->commandBuffer();
    auto second = queue->commandBuffer();
    first->addCompletedHandler([&](mtl::CommandBuffer&) {
        std::lock_guard lock(mutex);
        order.push_back(1);
        thread.set_value(std::this_thread::get_id());
    });
    second->addCompletedHandler([&](mtl::CommandBuffer&) {
        std::lock_guard lock(mutex);
        order.push_back(2);
    });
    EXPECT_EQ(first->status(), mtl::CommandBufferStatusNotEnqueued);
    first->commit();
    second->commit();
    second->waitUntilCompleted();
    first->waitUntilCompleted();
    EXPECT_EQ(first->status(), mtl::CommandBufferStatusCompleted);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    const std::thread::id handlerThread = thread.get_future().get();
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    EXPECT_EQ(handlerThread, device.completionThreadId());
}

TEST(MetalShim, CompletionRunsAtOnceLaterOrNever)
{
    mtl::Device device;
    auto queue = device.newCommandQueue();
    struct Case {
        mtl::CompletionMode mode;
        bool completedOnCommit;
    };
    for (const Case c : {Case{mtl::CompletionMode::AtOnce, true}, Case{mtl::CompletionMode::Later, false},
                         Case{mtl::CompletionMode::Never, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        device.setCompletionMode(c.mode);
        auto buffer = queue->commandBuffer();
        std::atomic<int> runs{0};
        std::promise<std::thread::id> thread;
        buffer->addCompletedHandler([&](mtl::CommandBuffer&) {
            ++runs;
            thread.set_value(std::this_thread::get_id());
        });
        buffer->commit();
        if (c.completedOnCommit) {
            // Ran before commit returned, on this thread.
            EXPECT_EQ(runs.load(), 1);
            EXPECT_EQ(buffer->status(), mtl::CommandBufferStatusCompleted);
            EXPECT_EQ(thread.get_future().get(), std::this_thread::get_id());
            continue;
        }
        if (c.mode == mtl::CompletionMode::Never) {
            EXPECT_EQ(device.heldCommandBuffers(), 1u);
            EXPECT_EQ(buffer->status(), mtl::CommandBufferStatusCommitted);
            EXPECT_EQ(runs.load(), 0);
            device.releaseHeldCommandBuffers();
            EXPECT_EQ(device.heldCommandBuffers(), 0u);
        }
        buffer->waitUntilCompleted();
        EXPECT_EQ(runs.load(), 1);
        EXPECT_EQ(thread.get_future().get(), device.completionThreadId());
    }
}

TEST(MetalShim, HeldBuffersCompleteWhenTheDeviceGoes)
{
    auto device = std::make_unique<mtl::Device>();
    device->setCompletionMode(mtl::CompletionMode::Never);
    auto buffer = device->newCommandQueue()->commandBuffer();
    std::atomic<bool> ran{false};
    buffer->addCompletedHandler([&](mtl::CommandBuffer&) { ran = true; });
    buffer->commit();
    device.reset();
    buffer->waitUntilCompleted();
    EXPECT_TRUE(ran.load());
}

TEST(MetalShim, CommittedDrawablesArePresentedAndEncodersRecord)
{
    auto device = std::make_shared<mtl::Device>();
    mtl::MetalLayer layer;
    EXPECT_EQ(layer.nextDrawable(), nullptr);
    layer.setDevice(device);
    layer.setDrawableSize(20, 10);
    auto drawable = layer.nextDrawable();
    ASSERT_TRUE(drawable);
    EXPECT_EQ(drawable->texture()->width(), 20u);
    auto buffer = device->newCommandQueue()->commandBuffer();
    auto encoder = buffer->renderCommandEncoder({});
    encoder->drawPrimitives(mtl::PrimitiveTypeTriangle, 3, 6);
    encoder->endEncoding();
    buffer->presentDrawable(drawable);
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_TRUE(drawable->presented());
    const auto calls = encoder->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, mtl::EncoderCall::DrawPrimitives);
    EXPECT_EQ(calls[0].b, 3u);
    EXPECT_EQ(calls[0].c, 6u);
    EXPECT_TRUE(encoder->ended());
}

TEST(MetalShim, CommitAfterTheDeviceIsGoneStillCompletes)
{
    std::shared_ptr<mtl::CommandBuffer> buffer;
    {
        mtl::Device device;
        buffer = device.newCommandQueue()->commandBuffer();
    }
    std::atomic<bool> ran{false};
    buffer->addCompletedHandler([&](mtl::CommandBuffer&) { ran = true; });
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_TRUE(ran);
}

} // namespace
