#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "f2-platforms/linux/metal/Metal.h"
#include "f2-platforms/renderer/METAL/MetalBuffer.h"
#include "f2-platforms/renderer/METAL/MetalCommandBufferBuilder.h"
#include "f2-platforms/renderer/METAL/MetalContext.h"
#include "f2-platforms/renderer/METAL/MetalDevice.h"
#include "f2-platforms/renderer/METAL/MetalRenderStates.h"
#include "f2-platforms/renderer/METAL/MetalTextureFormat.h"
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

TEST_F(MetalDeviceTest, DrawsCountVerticesTrianglesAndReadIndicesAtTheirByteOffset)
{
    MetalContext* context = device->getImmediateContext();
    context->bindDrawFramebuffer(framebuffer.get());
    MetalBuffer* indices = createBuffer(api::BufferTypeIndex, api::BufferUsageStatic, 64);
    context->bindElementsBuffer(indices);
    struct Case {
        const char* what;
        bool indexed;
        api::Topology topology;
        api::DataType type;
        unsigned first;
        unsigned count;
        bool accepted;
        std::uint64_t triangles;
        std::size_t offset; // byte offset of an indexed draw
    };
    const Case cases[] = {
        {"strip", false, api::TopologyTriangleStrip, api::DataTypeUnsignedShort, 0, 10, true, 8, 0},
        {"triangles", false, api::TopologyTriangleList, api::DataTypeUnsignedShort, 0, 10, true, 3, 0},
        {"lines", false, api::TopologyLineList, api::DataTypeUnsignedShort, 0, 10, true, 0, 0},
        {"fan", false, api::TopologyTriangleFan, api::DataTypeUnsignedShort, 0, 10, false, 0, 0},
        {"16-bit indices", true, api::TopologyTriangleList, api::DataTypeUnsignedShort, 6, 12, true, 4, 12},
        {"32-bit indices", true, api::TopologyTriangleList, api::DataTypeUnsignedInt, 6, 12, true, 4, 24},
        {"byte indices", true, api::TopologyTriangleList, api::DataTypeUnsignedByte, 6, 12, false, 0, 0},
        {"indexed fan", true, api::TopologyTriangleFan, api::DataTypeUnsignedShort, 6, 12, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context->statistics() = {};
        const std::size_t callsBefore = context->currentEncoder() ? context->currentEncoder()->calls().size() : 0;
        const bool accepted = c.indexed ? context->drawIndexed(c.topology, c.type, c.first, c.count)
                                        : context->draw(c.topology, c.first, c.count);
        EXPECT_EQ(accepted, c.accepted);
        const api::FrameStatistics& counted = context->statistics();
        EXPECT_EQ(counted.drawCalls, c.accepted ? 1u : 0u);
        EXPECT_EQ(counted.vertices, c.accepted ? c.count : 0u);
        EXPECT_EQ(counted.triangles, c.triangles);
        if (!c.accepted) {
            EXPECT_EQ(context->currentEncoder()->calls().size(), callsBefore);
        } else if (c.indexed) {
            EXPECT_EQ(context->currentEncoder()->calls().back().kind, mtl::EncoderCall::DrawIndexedPrimitives);
            EXPECT_EQ(context->currentEncoder()->calls().back().d, c.offset);
        }
    }
    context->bindDrawFramebuffer(nullptr);
}

// Every counter the device keeps comes back to where it started once the objects are gone.
TEST_F(MetalDeviceTest, MetricsComeBackToTheirStart)
{
    const api::DeviceMetrics start = device->getDeviceMetrics();
    {
        auto other = std::make_unique<MetalDevice>(&layer);
        const api::DeviceMetrics fresh = other->getDeviceMetrics();
        api::RasterizerStateDescription scissored;
        scissored.flags |= api::RasterizerScissors;
        api::BlendStateDescription blend;
        blend.enabled = true;
        api::SamplerStateDescription linear;
        linear.minFilter = api::TextureFilterLinear;
        api::DepthStencilStateDescription depth;
        depth.depthEnabled = !depth.depthEnabled;
        EXPECT_EQ(other->getRasterizerState(scissored), other->getRasterizerState(scissored));
        EXPECT_EQ(other->getBlendState(blend), other->getBlendState(blend));
        EXPECT_EQ(other->getSamplerState(linear), other->getSamplerState(linear));
        EXPECT_EQ(other->getDepthStencilState(depth), other->getDepthStencilState(depth));
        const api::DeviceMetrics states = other->getDeviceMetrics();
        EXPECT_EQ(states.rasterizerStates, fresh.rasterizerStates + 1);
        EXPECT_EQ(states.blendStates, fresh.blendStates + 1);
        EXPECT_EQ(states.samplerStates, fresh.samplerStates + 1);
        EXPECT_EQ(states.depthStencilStates, fresh.depthStencilStates + 1);
    }

    api::BufferDescription description;
    description.size = 256;
    description.bufferType = api::BufferTypeVertex;
    description.usage = api::BufferUsageStatic;
    api::IBuffer* buffer = device->createBuffer(description);
    ASSERT_NE(buffer, nullptr);
    api::Texture2DDescription texture;
    texture.width = 4;
    texture.height = 2;
    texture.format = api::TextureFormatRGBA8;
    api::ITexture2D* image = device->createTexture2D(texture);
    ASSERT_NE(image, nullptr);
    const api::DeviceMetrics busy = device->getDeviceMetrics();
    EXPECT_EQ(busy.buffers, start.buffers + 1);
    EXPECT_EQ(busy.textures, start.textures + 1);
    EXPECT_EQ(busy.totalMemory, start.totalMemory + 256 + 4 * 2 * 4);
    device->destroyTexture2D(image);
    device->destroyBuffer(buffer);
    const api::DeviceMetrics end = device->getDeviceMetrics();
    EXPECT_EQ(end.buffers, start.buffers);
    EXPECT_EQ(end.textures, start.textures);
    EXPECT_EQ(end.totalMemory, start.totalMemory);
    EXPECT_EQ(end.managedMemory, start.managedMemory);
}

TEST(MetalTextureFormatTest, SizesFollowEachFormatsRule)
{
    struct Case {
        api::TextureFormat format;
        std::uint32_t width, height;
        std::uint32_t bytes;
        std::uint64_t pixelFormat;
    };
    const Case cases[] = {
        {api::TextureFormatRGBA8, 100, 1, 400, 70},
        {api::TextureFormatRGB8, 3, 3, 27, 0},
        {api::TextureFormatL8, 7, 3, 21, 10},
        {api::TextureFormatDepth24Stencil8, 2, 2, 16, 255},
        {api::TextureFormatBC1, 5, 5, 32, 130},
        {api::TextureFormatBC1, 4, 4, 8, 130},
        {api::TextureFormatBC3, 1, 1, 16, 134},
        {api::TextureFormatETC2_RGBA8, 8, 4, 32, 0},
        {api::TextureFormatPVRTC_RGBA_2BPP_V1, 4, 4, 32, 0},
        {api::TextureFormatPVRTC_RGB_4BPP_V1, 1, 1, 32, 0},
        {api::TextureFormatPVRTC_RGBA_2BPP_V2, 9, 1, 16, 0},
        {api::RGBA16F, 2, 3, 48, 115},
        {api::RGBA32F, 1, 2, 32, 125},
        {api::LA32F, 1, 1, 8, 105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " " << c.width << " x " << c.height);
        const MetalTextureFormat& entry = MetalTextureFormat::GetFormat(c.format);
        ASSERT_NE(entry.dataSize, nullptr);
        EXPECT_EQ(entry.dataSize(c.width, c.height), c.bytes);
        EXPECT_EQ(entry.pixelFormat, c.pixelFormat);
    }
    EXPECT_EQ(MetalTextureFormat::GetFormat(api::TextureFormatNone).dataSize, nullptr);
    EXPECT_EQ(MetalTextureFormat::GetFormat(static_cast<api::TextureFormat>(47)).dataSize, nullptr);

    EXPECT_EQ(ClampedMipLevels(1000, 300, 20), 10u);
    EXPECT_EQ(ClampedMipLevels(1000, 300, 0), 1u);
    EXPECT_EQ(ClampedMipLevels(300, 1024, 20), 11u);
    EXPECT_EQ(ClampedMipLevels(1, 1, 5), 1u);
    EXPECT_EQ(ClampedMipLevels(64, 64, 3), 3u);
}

TEST_F(MetalDeviceTest, TexturesTakeTheFormatsPixelFormatAndClampedLevels)
{
    EXPECT_TRUE(device->isTextureFormatSupported(api::TextureFormatBC7));
    EXPECT_FALSE(device->isTextureFormatSupported(api::TextureFormatRGB8));
    EXPECT_FALSE(device->isTextureFormatSupported(api::TextureFormatNone));
    api::Texture2DDescription description;
    description.width = 1000;
    description.height = 300;
    description.mipLevels = 20;
    description.format = api::TextureFormatL8;
    auto* texture = static_cast<MetalTexture2D*>(device->createTexture2D(description));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getDescription().mipLevels, 10u);
    EXPECT_EQ(texture->getNative()->mipmapLevelCount(), 10u);
    EXPECT_EQ(texture->getNative()->pixelFormat(), static_cast<mtl::PixelFormat>(10));
    EXPECT_EQ(device->getDeviceMetrics().totalMemory, 300000u);
    const std::uint8_t pixel = 7;
    EXPECT_TRUE(texture->update(9, 0, 0, 1, 1, &pixel, 0));
    EXPECT_FALSE(texture->update(10, 0, 0, 1, 1, &pixel, 0));
    device->destroyTexture2D(texture);

    description.format = api::TextureFormatRGB8;
    EXPECT_EQ(device->createTexture2D(description), nullptr);
}

TEST_F(MetalDeviceTest, LayoutsAndStreamSourcesAreSharedAndReleased)
{
    api::VertexLayoutElement position;
    position.semantic = "position";
    position.components = 2;
    position.stride = 16;
    api::VertexLayoutElement uv = position;
    uv.semantic = "uv";
    uv.offset = 8;
    const api::VertexLayoutElement forward[] = {position, uv};
    const api::VertexLayoutElement backward[] = {uv, position};
    const api::VertexLayoutElement twice[] = {position, position};
    api::IVertexLayout* layout = device->createVertexLayout(forward, 2, nullptr);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(device->createVertexLayout(backward, 2, nullptr), layout);
    EXPECT_NE(device->createVertexLayout(twice, 2, nullptr), layout);
    EXPECT_NE(device->createVertexLayout(forward, 1, nullptr), layout);
    device->destroyVertexLayout(layout); // layouts stay with the device
    EXPECT_EQ(device->vertexLayoutCount(), 3u);

    MetalBuffer* first = createBuffer(api::BufferTypeVertex, api::BufferUsageStatic, 64);
    MetalBuffer* second = createBuffer(api::BufferTypeVertex, api::BufferUsageStatic, 64);
    const api::IBuffer* ordered[] = {first, second};
    const api::IBuffer* swapped[] = {second, first};
    const std::size_t resources = device->resourceCount();
    api::IStreamSource* source = device->createStreamSource(layout, ordered, 2);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(device->createStreamSource(device->createVertexLayout(backward, 2, nullptr), ordered, 2), source);
    EXPECT_NE(device->createStreamSource(layout, swapped, 2), source);
    EXPECT_NE(device->createStreamSource(layout, ordered, 1), source);
    EXPECT_EQ(device->resourceCount(), resources + 3);

    MetalContext* context = device->getImmediateContext();
    auto* metal = static_cast<MetalVertexArrayObject*>(source);
    context->setStreamSource(metal);
    device->destroyStreamSource(source); // one of two references
    EXPECT_EQ(context->getStreamSource(), metal);
    EXPECT_EQ(device->createStreamSource(layout, ordered, 2), source);
    device->destroyStreamSource(source);
    device->destroyStreamSource(source); // the last: gone, unbound and no longer shared
    EXPECT_EQ(context->getStreamSource(), nullptr);
    EXPECT_EQ(device->resourceCount(), resources + 2);
    api::IStreamSource* fresh = device->createStreamSource(layout, ordered, 2);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(static_cast<MetalVertexArrayObject*>(fresh)->referenceCount(), 1u);
    device->destroyStreamSource(fresh);
    device->destroyBuffer(first);
    device->destroyBuffer(second);
}

// A frame starts once the previous one's completion handler ran, however late it runs.
TEST_F(MetalDeviceTest, TheNextFrameWaitsForThePreviousFramesCompletion)
{
    MetalContext* context = device->getImmediateContext();
    auto frame = [&] {
        context->bindDrawFramebuffer(framebuffer.get());
        context->draw(api::TopologyTriangleList, 0, 3);
        auto buffer = context->currentCommandBuffer();
        context->presentDrawable();
        return buffer;
    };
    native->setCompletionMode(mtl::CompletionMode::AtOnce);
    auto first = frame();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status(), mtl::CommandBufferStatusCompleted);
    auto second = frame(); // starts at once: the first frame's handler already ran
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);

    native->setCompletionMode(mtl::CompletionMode::Never);
    auto held = frame();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->status(), mtl::CommandBufferStatusCommitted);
    EXPECT_EQ(native->heldCommandBuffers(), 1u);
    native->setCompletionMode(mtl::CompletionMode::Later);
    // The next frame blocks on the held one; releasing it lets the frame through.
    auto next = std::async(std::launch::async, [&] { return frame(); });
    native->releaseHeldCommandBuffers();
    auto after = next.get();
    ASSERT_TRUE(after);
    after->waitUntilCompleted();
    EXPECT_EQ(held->status(), mtl::CommandBufferStatusCompleted);
}

// The scissor requests of draws replayed from a builder, last per encoder, on the 64 x 32 target.
TEST_F(MetalDeviceTest, TheScissorCountsFromTheBottomAndIsClampedToTheColourTarget)
{
    api::RasterizerStateDescription scissored;
    scissored.flags |= api::RasterizerScissors;
    struct Case {
        const char* what;
        bool scissorTest;
        unsigned left, bottom, right, top; // as the builder takes them, y from the bottom
        mtl::ScissorRect expected;         // as Metal takes it, y from the top
    };
    // A clip of x 4..20 and rows 2..12 from the top is (4, 32 - 12, 20, 32 - 2) from the bottom.
    const Case cases[] = {
        {"asymmetric rectangle", true, 4, 20, 20, 30, {4, 2, 16, 10}},
        {"reaching past the target", true, 10, 5, 100, 50, {10, 0, 54, 27}},
        {"no scissor test", false, 4, 20, 20, 30, {0, 0, 64, 32}},
    };
    api::IDeviceQueue* queue = device->createRenderQueue();
    ASSERT_NE(queue, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<api::ICommandBufferBuilder> builder(device->createCommandBufferBuilder());
        ASSERT_TRUE(builder->startNewBuffer(false));
        builder->bindFramebuffer(framebuffer.get());
        builder->setRasterizerState(device->getRasterizerState(c.scissorTest ? scissored
                                                                             : api::RasterizerStateDescription{}));
        builder->setScissorsRect(c.left, c.bottom, c.right, c.top);
        builder->draw(0, 3);
        auto* buffer = builder->buildBuffer(true);
        ASSERT_NE(buffer, nullptr);
        ASSERT_TRUE(queue->submit({buffer}));
        MetalContext* context = device->getImmediateContext();
        auto commandBuffer = context->currentCommandBuffer();
        ASSERT_TRUE(commandBuffer);
        ASSERT_FALSE(commandBuffer->encoders().empty());
        std::optional<mtl::ScissorRect> applied;
        for (const mtl::EncoderCall& call : commandBuffer->encoders().back()->calls()) {
            if (call.kind == mtl::EncoderCall::SetScissorRect)
                applied = call.scissor;
        }
        ASSERT_TRUE(applied.has_value());
        EXPECT_EQ(*applied, c.expected);
        context->setRasterizerState(nullptr);
        // The frame took a drawable: present it so the next case's frame can start.
        context->presentDrawable();
        commandBuffer->waitUntilCompleted();
    }
}

} // namespace
} // namespace F2::renderer::Metal
