#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

#include "f2-platforms/linux/metal/Metal.h"
#include "f2-platforms/renderer/METAL/MetalBuffer.h"
#include "f2-platforms/renderer/METAL/MetalCommandBufferBuilder.h"
#include "f2-platforms/renderer/METAL/MetalContext.h"
#include "f2-platforms/renderer/METAL/MetalDevice.h"
#include "f2-platforms/renderer/METAL/MetalRenderStates.h"
#include "mv/utils/log/testing/LogCapture.h"

namespace F2::renderer::Metal {
namespace {

class MetalDeviceTest : public ::testing::Test {
protected:
    MetalDeviceTest()
    {
        layer.setDevice(native);
        device = std::make_unique<MetalDevice>(&layer);
        framebuffer = std::make_unique<MetalFramebuffer>(device.get(), &layer);
        framebuffer->updateDefaultFramebufferGeometry(64, 32, 1);
    }
    ~MetalDeviceTest() override
    {
        framebuffer.reset();
        device.reset();
    }

    MetalBuffer* createBuffer(api::BufferType type, api::BufferUsage usage, std::uint64_t size,
                              const void* data = nullptr)
    {
        api::BufferDescription description;
        description.size = size;
        description.bufferType = type;
        description.usage = usage;
        description.initialData = data;
        return static_cast<MetalBuffer*>(device->createBuffer(description));
    }

    // Names of the recorded commands' invokers, in order.
    template <typename Payload>
    static bool isCommand(std::uint8_t* record)
    {
        BaseBufferCommand::Invoker invoker;
        std::memcpy(&invoker, record, sizeof invoker);
        return invoker == &BufferCommand<Payload>::invoke;
    }

    std::shared_ptr<mtl::Device> native = std::make_shared<mtl::Device>("Test GPU");
    mtl::MetalLayer layer;
    std::unique_ptr<MetalDevice> device;
    std::unique_ptr<MetalFramebuffer> framebuffer;
};

TEST_F(MetalDeviceTest, ConstantBufferUsesOneVersionPerChangeAndRestartsAfterReset)
{
    MetalBuffer* constants = createBuffer(api::BufferTypeConstant, api::BufferUsageDynamic, 4);
    EXPECT_EQ(constants->getBufferDescription().size, 16u);
    EXPECT_EQ(constants->cpuCopy().size(), 16u);
    std::vector<const mtl::Buffer*> natives;
    for (float value : {1.0f, 2.0f, 3.0f}) {
        ASSERT_TRUE(constants->updateSubresource(0, sizeof value, &value));
        EXPECT_TRUE(constants->isConstantBufferDirty());
        auto version = constants->getNative();
        EXPECT_FALSE(constants->isConstantBufferDirty());
        float stored = 0;
        std::memcpy(&stored, version->contents(), sizeof stored);
        EXPECT_EQ(stored, value);
        EXPECT_EQ(version->modifiedRanges().back(), (mtl::Range{0, 16}));
        natives.push_back(version.get());
    }
    EXPECT_EQ(constants->versionIndex(), 2);
    EXPECT_EQ(constants->versionCount(), 3u);
    EXPECT_NE(natives[0], natives[1]);
    EXPECT_EQ(constants->getNative().get(), natives[2]); // unchanged: same version
    constants->resetConstantBufferIndex();
    EXPECT_EQ(constants->getNative().get(), natives[0]);
    EXPECT_EQ(constants->versionCount(), 3u);
    EXPECT_EQ(device->getDeviceMetrics().totalMemory, 16u * 4);
    device->destroyBuffer(constants);
    EXPECT_EQ(device->getDeviceMetrics().buffers, 0u);
    EXPECT_EQ(device->getDeviceMetrics().totalMemory, 0u);
}

TEST_F(MetalDeviceTest, UnmapReportsTheMappedRangeOnlyForManagedStorage)
{
    MetalBuffer* managed = createBuffer(api::BufferTypeVertex, api::BufferUsageStatic, 128);
    MetalBuffer* shared = createBuffer(api::BufferTypeVertex, api::BufferUsageDynamic, 128);
    for (MetalBuffer* buffer : {managed, shared}) {
        void* memory = buffer->mapMemory(64, 32, api::BufferMapWrite);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(buffer->mapMemory(0, 4, api::BufferMapWrite), nullptr) << "second map";
        buffer->unmapMemory(memory);
    }
    EXPECT_EQ(managed->getNative()->modifiedRanges(), (std::vector<mtl::Range>{{64, 32}}));
    EXPECT_TRUE(shared->getNative()->modifiedRanges().empty());
    EXPECT_EQ(managed->getNative()->resourceOptions(), mtl::ResourceStorageModeManaged);
    EXPECT_EQ(shared->getNative()->resourceOptions(), mtl::ResourceStorageModeShared);
    EXPECT_EQ(managed->mapMemory(120, 16, api::BufferMapWrite), nullptr);
    EXPECT_EQ(managed->mapMemory(~0ull, 2, api::BufferMapWrite), nullptr);
    const std::uint8_t bytes[4] = {};
    EXPECT_FALSE(managed->updateSubresource(126, 4, bytes));
}

TEST_F(MetalDeviceTest, BlendStateMapsWriteMasksAndFactors)
{
    struct Case {
        std::uint32_t mask;
        std::uint32_t metal;
    };
    for (const Case& c : {Case{1, 8}, Case{2, 4}, Case{4, 2}, Case{8, 1}, Case{15, 15}, Case{0, 0}, Case{5, 10}}) {
        api::BlendStateDescription description;
        description.colorMask = c.mask;
        description.colorSource = api::BlendFuncDstColor;
        description.alphaDest = api::BlendFuncOneMinusSrcAlpha;
        description.colorOp = api::BlendOpReverseSubtract;
        description.enabled = true;
        auto* state = static_cast<MetalBlendState*>(device->getBlendState(description));
        mtl::RenderPipelineDescriptor pipeline;
        state->applyState(&pipeline);
        const auto& attachment = pipeline.colorAttachment(0);
        EXPECT_EQ(attachment.writeMask, c.metal) << c.mask;
        EXPECT_EQ(attachment.sourceRGBBlendFactor, mtl::BlendFactorDestinationColor);
        EXPECT_EQ(attachment.destinationAlphaBlendFactor, mtl::BlendFactorOneMinusSourceAlpha);
        EXPECT_EQ(attachment.rgbBlendOperation, mtl::BlendOperationReverseSubtract);
        EXPECT_TRUE(attachment.blendingEnabled);
    }
    EXPECT_EQ(device->getDeviceMetrics().blendStates, 7u);
    const mtl::BlendFactor expected[] = {mtl::BlendFactorZero,
                                         mtl::BlendFactorOne,
                                         mtl::BlendFactorSourceColor,
                                         mtl::BlendFactorOneMinusSourceColor,
                                         mtl::BlendFactorDestinationColor,
                                         mtl::BlendFactorOneMinusDestinationColor,
                                         mtl::BlendFactorSourceAlpha,
                                         mtl::BlendFactorOneMinusSourceAlpha,
                                         mtl::BlendFactorDestinationAlpha,
                                         mtl::BlendFactorOneMinusDestinationAlpha};
    for (std::uint32_t value = 0; value < 10; ++value)
        EXPECT_EQ(MetalBlendState::toBlendFactor(static_cast<api::BlendFunc>(value)), expected[value]);
}

TEST_F(MetalDeviceTest, BuilderWritesClearBeforeFramebufferAndAppliesBothReferences)
{
    std::unique_ptr<api::ICommandBufferBuilder> builder(device->createCommandBufferBuilder());
    ASSERT_TRUE(builder->startNewBuffer(false));
    EXPECT_FALSE(builder->startNewBuffer(false));
    auto* depthStencil = static_cast<MetalDepthStencilState*>(device->getDepthStencilState({}));
    builder->bindFramebuffer(framebuffer.get());
    builder->clearColorBuffer(F2::Color(255, 0, 0, 255));
    builder->setDepthStencilState(depthStencil);
    builder->setStencilReferenceValue(5, api::FaceFrontAndBack);
    builder->draw(0, 3);
    auto* buffer = static_cast<MetalCommandBuffer*>(builder->buildBuffer(true));
    ASSERT_NE(buffer, nullptr);
    std::vector<std::uint8_t*> records;
    buffer->pool().forEach([&](std::uint8_t* record) {
        records.push_back(record);
        BaseBufferCommand::Invoker invoker;
        std::memcpy(&invoker, record, sizeof invoker);
        return invoker(BaseBufferCommand::Size, record, nullptr);
    });
    ASSERT_EQ(records.size(), 4u);
    struct ClearPayload {
        std::uint32_t color;
        float depth;
        int stencil;
        bool clearColor;
        bool clearDepthStencil;
    };
    struct FramebufferPayload {
        MetalFramebuffer* framebuffer;
    };
    struct DepthStencilPayload {
        MetalDepthStencilState* state;
        unsigned front;
        unsigned back;
        bool frontChanged;
        bool backChanged;
    };
    // Record sizes tell the kinds apart: clear 24, framebuffer 16, depth-stencil 32, draw 24.
    auto sizeOf = [](std::uint8_t* record) {
        BaseBufferCommand::Invoker invoker;
        std::memcpy(&invoker, record, sizeof invoker);
        return invoker(BaseBufferCommand::Size, record, nullptr);
    };
    EXPECT_EQ(sizeOf(records[0]), 24u);
    EXPECT_EQ(sizeOf(records[1]), 16u);
    EXPECT_EQ(sizeOf(records[2]), 32u);
    EXPECT_EQ(sizeOf(records[3]), 24u);
    ClearPayload clear;
    std::memcpy(&clear, records[0] + sizeof(void*), sizeof clear);
    EXPECT_EQ(clear.color, F2::Color(255, 0, 0, 255).packed());
    EXPECT_TRUE(clear.clearColor);
    FramebufferPayload bind;
    std::memcpy(&bind, records[1] + sizeof(void*), sizeof bind);
    EXPECT_EQ(bind.framebuffer, framebuffer.get());
    DepthStencilPayload ds;
    std::memcpy(&ds, records[2] + sizeof(void*), sizeof ds);
    EXPECT_EQ(ds.state, depthStencil);
    EXPECT_EQ(ds.front, 5u);
    EXPECT_EQ(ds.back, 5u);
    EXPECT_TRUE(ds.frontChanged && ds.backChanged);

    std::unique_ptr<api::IDeviceQueue> queue(device->createRenderQueue());
    ASSERT_TRUE(queue);
    device->destroyRenderQueue(); // the device keeps the one it made
    queue.release();
    api::IDeviceQueue* renderQueue = device->createRenderQueue();
    ASSERT_TRUE(renderQueue->submit({buffer}));
    EXPECT_EQ(depthStencil->frontReference(), 5u);
    EXPECT_EQ(depthStencil->backReference(), 5u);
    MetalContext* context = device->getImmediateContext();
    auto commandBuffer = context->currentCommandBuffer();
    ASSERT_TRUE(commandBuffer);
    const auto encoders = commandBuffer->encoders();
    ASSERT_EQ(encoders.size(), 1u);
    const auto& color = encoders[0]->passDescriptor().colorAttachments[0];
    EXPECT_EQ(color.loadAction, mtl::LoadActionClear);
    EXPECT_EQ(color.clearColor, (mtl::ClearColor{1.0, 0.0, 0.0, 1.0}));
    const auto calls = encoders[0]->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().kind, mtl::EncoderCall::DrawPrimitives);
    bool references = false;
    for (const auto& call : calls)
        references |= call.kind == mtl::EncoderCall::SetStencilReferenceValues && call.a == 5 && call.b == 5;
    EXPECT_TRUE(references);

    renderQueue->present(nullptr);
    context->presentDrawable();
    commandBuffer->waitUntilCompleted();
    EXPECT_TRUE(commandBuffer->drawablesToPresent().at(0)->presented());
    EXPECT_EQ(context->currentCommandBuffer(), nullptr);
}

TEST_F(MetalDeviceTest, ConstantBufferBoundOnceAdvancesAVersionPerChangedDraw)
{
    MetalBuffer* constants = createBuffer(api::BufferTypeConstant, api::BufferUsageDynamic, 16);
    std::unique_ptr<api::ICommandBufferBuilder> builder(device->createCommandBufferBuilder());
    ASSERT_TRUE(builder->startNewBuffer(false));
    builder->bindFramebuffer(framebuffer.get());
    builder->bindConstantBuffer(1, constants);
    for (float value : {1.0f, 2.0f, 3.0f}) {
        builder->updateBufferData(constants, 0, sizeof value, &value);
        builder->draw(0, 3);
    }
    auto* buffer = static_cast<MetalCommandBuffer*>(builder->buildBuffer(true));
    EXPECT_EQ(buffer->usedResources().size(), 2u); // framebuffer and constant buffer, once each
    buffer->invoke(device.get());
    EXPECT_EQ(constants->versionIndex(), 2);
    MetalContext* context = device->getImmediateContext();
    std::vector<const void*> fragmentBindings;
    for (const auto& call : context->currentEncoder()->calls()) {
        if (call.kind == mtl::EncoderCall::SetFragmentBuffer) {
            EXPECT_EQ(call.a, 1u);
            fragmentBindings.push_back(call.object);
        }
    }
    ASSERT_EQ(fragmentBindings.size(), 3u);
    EXPECT_NE(fragmentBindings[0], fragmentBindings[1]);
    EXPECT_NE(fragmentBindings[1], fragmentBindings[2]);
    context->presentDrawable(); // binds none: the versions are recycled from 0
    EXPECT_EQ(constants->versionIndex(), -1);
    EXPECT_TRUE(constants->isConstantBufferDirty());
    device->destroyBuffer(constants);
    EXPECT_EQ(context->getConstantBuffer(1), nullptr);
}

TEST_F(MetalDeviceTest, ContextIgnoresUnsupportedTopologiesIndexTypesAndSamplerSlots)
{
    MetalContext* context = device->getImmediateContext();
    context->bindDrawFramebuffer(framebuffer.get());
    context->draw(api::TopologyTriangleFan, 0, 3);
    EXPECT_EQ(context->statistics().drawCalls, 0u);
    MetalBuffer* indices = createBuffer(api::BufferTypeIndex, api::BufferUsageStatic, 64);
    context->bindElementsBuffer(indices);
    EXPECT_FALSE(context->drawIndexed(api::TopologyTriangleList, api::DataTypeUnsignedByte, 0, 3));
    EXPECT_TRUE(context->drawIndexed(api::TopologyTriangleList, api::DataTypeUnsignedInt, 2, 6));
    EXPECT_EQ(context->currentEncoder()->calls().back().d, 8u);
    EXPECT_EQ(context->statistics().triangles, 2u);
    auto* sampler = device->getMetalSamplerState({});
    context->setSamplerState(4, sampler);
    EXPECT_EQ(context->getSamplerState(4), nullptr);
    context->setSamplerState(3, sampler);
    EXPECT_EQ(context->getSamplerState(3), sampler);
    context->bindDrawFramebuffer(nullptr);
}

TEST_F(MetalDeviceTest, StartNewBufferReusesPooledBuffersAfterReset)
{
    MetalCommandBuffer* first = device->allocateCommandBuffer();
    MetalCommandBuffer* second = device->allocateCommandBuffer();
    EXPECT_NE(first, second);
    first->reset();
    EXPECT_EQ(device->allocateCommandBuffer(), first);
}

TEST_F(MetalDeviceTest, AFrameWithoutADrawableIsCommittedAndTheNextStartsAtOnce)
{
    MetalContext* context = device->getImmediateContext();
    mtl::MetalLayer bare; // gives no drawable
    MetalFramebuffer offscreen(device.get(), &bare);
    context->bindDrawFramebuffer(&offscreen);
    context->draw(api::TopologyTriangleList, 0, 3);
    EXPECT_EQ(context->statistics().drawCalls, 0u);
    std::shared_ptr<mtl::CommandBuffer> first = context->currentCommandBuffer();
    ASSERT_NE(first, nullptr);
    context->bindDrawFramebuffer(nullptr);
    context->presentDrawable(); // nothing to present
    EXPECT_EQ(context->currentCommandBuffer(), nullptr);
    EXPECT_NE(first->status(), mtl::CommandBufferStatusNotEnqueued);
    // Without the commit the next frame would wait for the first one's completion for ever.
    context->bindDrawFramebuffer(framebuffer.get());
    context->draw(api::TopologyTriangleList, 0, 3);
    EXPECT_EQ(context->statistics().drawCalls, 1u);
    context->presentDrawable();
    context->waitForIdle();
}

TEST_F(MetalDeviceTest, ADrawWithoutAPipelineStateIsSkippedAndLoggedOnce)
{
    F2::testing::LogCapture log;
    MetalContext* context = device->getImmediateContext();
    native->setPipelineStatesFail(true);
    context->bindDrawFramebuffer(framebuffer.get());
    context->draw(api::TopologyTriangleList, 0, 3);
    context->draw(api::TopologyTriangleList, 0, 3);
    EXPECT_EQ(context->statistics().drawCalls, 0u);
    for (const mtl::EncoderCall& call : context->currentEncoder()->calls())
        EXPECT_NE(call.kind, mtl::EncoderCall::DrawPrimitives);
    EXPECT_EQ(log.count("Metal pipeline state could not be made; draws are skipped", spdlog::level::err), 1);
    native->setPipelineStatesFail(false);
    context->draw(api::TopologyTriangleList, 0, 3);
    EXPECT_EQ(context->statistics().drawCalls, 1u);
    context->bindDrawFramebuffer(nullptr);
}

TEST_F(MetalDeviceTest, AResourceReleasedOnAWorkerIsDeletedAtTheNextFrame)
{
    api::Texture2DDescription description;
    description.width = 4;
    description.height = 4;
    description.format = api::TextureFormatRGBA8;
    api::ITexture2D* texture = device->createTexture2D(description);
    ASSERT_NE(texture, nullptr);
    MetalContext* context = device->getImmediateContext();
    context->bindTexture(1, static_cast<MetalTexture2D*>(texture));
    const std::size_t before = device->resourceCount();
    std::thread worker([&] { device->destroyTexture2D(texture); });
    worker.join();
    EXPECT_EQ(device->resourceCount(), before);
    EXPECT_EQ(context->getBoundTexture(1), texture);
    context->bindDrawFramebuffer(framebuffer.get());
    EXPECT_EQ(device->resourceCount(), before - 1);
    EXPECT_EQ(context->getBoundTexture(1), nullptr);
    context->bindDrawFramebuffer(nullptr);
}

TEST_F(MetalDeviceTest, ANewDeviceMakesItsOwnPipelines)
{
    MetalContext* context = device->getImmediateContext();
    context->bindDrawFramebuffer(framebuffer.get());
    context->draw(api::TopologyTriangleList, 0, 3);
    context->bindDrawFramebuffer(nullptr);
    EXPECT_EQ(native->pipelineStatesMade(), 1u);
    framebuffer.reset();
    device.reset();
    // Another device, perhaps at the same address: no pipeline of the old one reaches it.
    auto second = std::make_shared<mtl::Device>("Second GPU");
    layer.setDevice(second);
    device = std::make_unique<MetalDevice>(&layer);
    framebuffer = std::make_unique<MetalFramebuffer>(device.get(), &layer);
    framebuffer->updateDefaultFramebufferGeometry(64, 32, 1);
    context = device->getImmediateContext();
    context->bindDrawFramebuffer(framebuffer.get());
    context->draw(api::TopologyTriangleList, 0, 3);
    context->bindDrawFramebuffer(nullptr);
    EXPECT_EQ(second->pipelineStatesMade(), 1u);
}

TEST_F(MetalDeviceTest, TextureUpdatesAreCheckedAndReadBackTopRowFirst)
{
    api::Texture2DDescription description;
    description.width = 2;
    description.height = 2;
    description.mipLevels = 2;
    description.format = api::TextureFormatRGBA8;
    api::ITexture2D* texture = device->createTexture2D(description);
    ASSERT_NE(texture, nullptr);
    const std::uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 8, 7, 6};
    struct Case {
        std::uint32_t level, x, y, width, height;
        bool accepted;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 1, true},           // the 1 x 1 second level
        {2, 0, 0, 1, 1, false},          // beyond the mip count
        {0, 1, 1, 2, 1, false},          // past the right edge
        {1, 0, 0, 2, 1, false},          // wider than its level
        {0, 0xFFFFFFFFu, 0, 2, 1, false}, // x + width would wrap in 32 bits
        {0, 0, 0, 0, 1, false},          // nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.level << " " << c.x << " " << c.width);
        EXPECT_EQ(texture->update(c.level, c.x, c.y, c.width, c.height, pixels, 0), c.accepted);
    }
    ASSERT_TRUE(texture->update(0, 0, 0, 2, 2, pixels, 0));
    const api::IDevice::ImageData read = device->readImageData(texture);
    EXPECT_EQ(read.width, 2u);
    EXPECT_EQ(read.height, 2u);
    EXPECT_EQ(read.pixels, std::vector<std::uint8_t>(pixels, pixels + 16));
    device->destroyTexture2D(texture);

    description.width = 0;
    EXPECT_EQ(device->createTexture2D(description), nullptr);
}

TEST_F(MetalDeviceTest, TheScissorIsClampedToTheColourTarget)
{
    MetalContext* context = device->getImmediateContext();
    context->bindDrawFramebuffer(framebuffer.get());
    context->setScissorsRect(F2::rect_t<unsigned>{10, 5, 100, 50});
    context->draw(api::TopologyTriangleList, 0, 3);
    bool found = false;
    for (const mtl::EncoderCall& call : context->currentEncoder()->calls()) {
        if (call.kind != mtl::EncoderCall::SetScissorRect)
            continue;
        found = true;
        EXPECT_EQ(call.scissor, (mtl::ScissorRect{10, 5, 54, 27}));
    }
    EXPECT_TRUE(found);
    context->bindDrawFramebuffer(nullptr);
}

} // namespace
} // namespace F2::renderer::Metal
