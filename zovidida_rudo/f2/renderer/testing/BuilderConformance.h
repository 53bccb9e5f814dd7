#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "f2/renderer/api/CommandBuffers.h"
#include "f2/renderer/api/IDevice.h"
#include "f2/renderer/testing/StubSwapChain.h"

// The recording rules every command-buffer builder, buffer and queue keeps, as one typed test
// suite. A back end instantiates it with a harness type that provides:
//
//   bool ready();                     // false: the back end cannot run here (the test skips)
//   api::IDevice* device();
//   api::ICommandBufferBuilder* builder();
//   api::IDeviceQueue* queue();
//   std::size_t commandCount(api::ICommandBuffer*); // commands recorded in a built buffer
//
// INSTANTIATE_TYPED_TEST_SUITE_P(MyBackEnd, BuilderConformance, ::testing::Types<MyHarness>);
namespace F2::renderer::testing {

template <typename Harness>
class BuilderConformance : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!h.ready())
            GTEST_SKIP() << "this back end cannot run here";
    }

    // Commands of one primary recording made by record.
    std::size_t commandsOf(const std::function<void(api::ICommandBufferBuilder&)>& record)
    {
        api::ICommandBufferBuilder* builder = h.builder();
        EXPECT_TRUE(builder->startNewBuffer(false));
        record(*builder);
        api::ICommandBuffer* buffer = builder->buildBuffer(false);
        EXPECT_NE(buffer, nullptr);
        const std::size_t count = buffer ? h.commandCount(buffer) : 0;
        if (buffer)
            buffer->reset();
        return count;
    }

    // A buffer with one command in it: a viewport, flushed by buildBuffer.
    api::ICommandBuffer* smallBuffer(bool secondary, bool oneShot)
    {
        api::ICommandBufferBuilder* builder = h.builder();
        EXPECT_TRUE(builder->startNewBuffer(secondary));
        builder->setViewport(0, 0, 4, 4);
        return builder->buildBuffer(oneShot);
    }

    Harness h;
};

TYPED_TEST_SUITE_P(BuilderConformance);

TYPED_TEST_P(BuilderConformance, TwoEqualViewportsRecordOneCommand)
{
    const std::size_t none = this->commandsOf([](auto& b) { b.draw(0, 3).draw(0, 3); });
    const std::size_t once = this->commandsOf([](auto& b) { b.setViewport(0, 0, 100, 100).draw(0, 3).draw(0, 3); });
    const std::size_t twice = this->commandsOf(
        [](auto& b) { b.setViewport(0, 0, 100, 100).setViewport(0, 0, 100, 100).draw(0, 3).draw(0, 3); });
    const std::size_t changed = this->commandsOf(
        [](auto& b) { b.setViewport(0, 0, 100, 100).draw(0, 3).setViewport(0, 0, 50, 50).draw(0, 3); });
    EXPECT_EQ(once, none + 1);
    EXPECT_EQ(twice, once);
    EXPECT_EQ(changed, once + 1);
}

TYPED_TEST_P(BuilderConformance, SamplerSlotTwoAlsoSendsSlotsZeroAndOne)
{
    api::SamplerStateDescription linear;
    linear.minFilter = api::TextureFilterLinear;
    linear.magFilter = api::TextureFilterLinear;
    const api::ISamplerState* sampler = this->h.device()->getSamplerState(linear);
    ASSERT_NE(sampler, nullptr);
    const std::size_t oneDraw = this->commandsOf([](auto& b) { b.draw(0, 3); });
    const std::size_t twoDraws = this->commandsOf([](auto& b) { b.draw(0, 3).draw(0, 3); });
    const std::size_t slotTwo = this->commandsOf([&](auto& b) { b.setSamplerState(2, sampler).draw(0, 3); });
    const std::size_t slotTwoTwoDraws =
        this->commandsOf([&](auto& b) { b.setSamplerState(2, sampler).draw(0, 3).draw(0, 3); });
    EXPECT_EQ(slotTwo, oneDraw + 3) << "slots 0 and 1 with the default state, slot 2 with the given one";
    EXPECT_EQ(slotTwoTwoDraws - slotTwo, twoDraws - oneDraw) << "the second draw sends no sampler";
}

TYPED_TEST_P(BuilderConformance, StartingTwiceKeepsTheFirstRecording)
{
    api::ICommandBufferBuilder* builder = this->h.builder();
    EXPECT_EQ(builder->buildBuffer(false), nullptr) << "nothing is recording";
    ASSERT_TRUE(builder->startNewBuffer(false));
    EXPECT_TRUE(builder->isInRecordingState());
    EXPECT_FALSE(builder->startNewBuffer(true));
    builder->setViewport(0, 0, 8, 8);
    api::ICommandBuffer* buffer = builder->buildBuffer(false);
    ASSERT_NE(buffer, nullptr);
    EXPECT_FALSE(buffer->isSecondary()) << "the second start changed nothing";
    EXPECT_TRUE(buffer->isValid());
    EXPECT_FALSE(builder->isInRecordingState());
    buffer->reset();
}

TYPED_TEST_P(BuilderConformance, OneShotBufferRunsOnceAndGoesBackToThePool)
{
    api::IDeviceQueue* queue = this->h.queue();
    ASSERT_NE(queue, nullptr);
    api::ICommandBuffer* buffer = this->smallBuffer(false, true);
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(queue->submit({buffer}));
    EXPECT_FALSE(buffer->isValid()) << "reset right after it ran";
    EXPECT_FALSE(queue->submit({buffer})) << "it cannot run a second time";
    api::ICommandBuffer* next = this->smallBuffer(false, false);
    EXPECT_EQ(next, buffer) << "the pool hands the same buffer out again";
    next->reset();
}

TYPED_TEST_P(BuilderConformance, SecondaryBufferIsNotSubmitted)
{
    api::IDeviceQueue* queue = this->h.queue();
    ASSERT_NE(queue, nullptr);
    api::ICommandBuffer* secondary = this->smallBuffer(true, false);
    api::ICommandBuffer* after = this->smallBuffer(false, true);
    ASSERT_NE(secondary, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(secondary->isSecondary());
    EXPECT_FALSE(queue->submit({secondary}));
    EXPECT_FALSE(queue->submit({secondary, after}));
    EXPECT_TRUE(after->isValid()) << "a buffer after the refused one did not run";

    // Appended to a primary, its commands run as part of it.
    api::ICommandBufferBuilder* builder = this->h.builder();
    ASSERT_TRUE(builder->startNewBuffer(false));
    builder->addCommandBuffer(secondary);
    api::ICommandBuffer* carrier = builder->buildBuffer(false);
    EXPECT_GE(this->h.commandCount(carrier), this->h.commandCount(secondary));
    EXPECT_TRUE(queue->submit({carrier}));
    carrier->reset();
    secondary->reset();
    after->reset();
}

TYPED_TEST_P(BuilderConformance, SecondPresentWithoutSubmitsReportsNoSubmitTime)
{
    api::IDeviceQueue* queue = this->h.queue();
    ASSERT_NE(queue, nullptr);
    struct Chain : StubSwapChain {
        int presents = 0;
        api::PresentFlags flags = 0;
        bool present(api::PresentFlags f) override
        {
            ++presents;
            flags = f;
            return true;
        }
    } chain;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(queue->submit({this->smallBuffer(false, true)}));
    const api::FrameStatistics* first = queue->present(&chain);
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->submitTimeNs, 0u);
    const api::FrameStatistics* second = queue->present(&chain);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->submitTimeNs, 0u);
    EXPECT_EQ(chain.presents, 2);
    EXPECT_EQ(chain.flags, 1u) << "the queue presents with flags 1";
}

REGISTER_TYPED_TEST_SUITE_P(BuilderConformance, TwoEqualViewportsRecordOneCommand,
                            SamplerSlotTwoAlsoSendsSlotsZeroAndOne, StartingTwiceKeepsTheFirstRecording,
                            OneShotBufferRunsOnceAndGoesBackToThePool, SecondaryBufferIsNotSubmitted,
                            SecondPresentWithoutSubmitsReportsNoSubmitTime);

} // namespace F2::renderer::testing
