#include "f2/renderer/testing/BuilderConformance.h"

#include <memory>

#include "f2/renderer/testing/RecordingDevice.h"

namespace F2::renderer::testing {
namespace {

struct RecordingHarness {
    RecordingDevice recording;
    api::ICommandBufferBuilder* made = nullptr;

    ~RecordingHarness() { recording.destroyCommandBufferBuilder(made); }
    bool ready() { return true; }
    api::IDevice* device() { return &recording; }
    api::ICommandBufferBuilder* builder()
    {
        if (!made)
            made = recording.createCommandBufferBuilder();
        return made;
    }
    api::IDeviceQueue* queue()
    {
        if (!m_queue)
            m_queue = recording.createRenderQueue();
        return m_queue;
    }
    std::size_t commandCount(api::ICommandBuffer* buffer)
    {
        return static_cast<RecordingCommandBuffer*>(buffer)->commands.size();
    }

private:
    api::IDeviceQueue* m_queue = nullptr;
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Recording, BuilderConformance, ::testing::Types<RecordingHarness>);

namespace {

// What only the recording builder shows: which objects the flushed commands name.
struct RecordingBuilderTest : ::testing::Test {
    RecordingDevice device;
    std::unique_ptr<api::ICommandBufferBuilder, std::function<void(api::ICommandBufferBuilder*)>> builder{
        device.createCommandBufferBuilder(), [this](api::ICommandBufferBuilder* b) { device.destroyCommandBufferBuilder(b); }};

    std::vector<RecordedCommand> record(const std::function<void(api::ICommandBufferBuilder&)>& body)
    {
        builder->startNewBuffer(false);
        body(*builder);
        auto* buffer = static_cast<RecordingCommandBuffer*>(builder->buildBuffer(false));
        std::vector<RecordedCommand> commands = buffer->commands;
        buffer->reset();
        return commands;
    }

    static std::vector<const void*> objectsOf(const std::vector<RecordedCommand>& commands, const std::string& name)
    {
        std::vector<const void*> objects;
        for (const auto& command : commands)
            if (command.name == name)
                objects.push_back(command.object);
        return objects;
    }
};

TEST_F(RecordingBuilderTest, EffectPassAndBlendStateOrder)
{
    api::BlendStateDescription additive;
    additive.colorDest = api::BlendFuncOne;
    additive.enabled = true;
    api::IBlendState* passBlend = device.getBlendState({});
    api::IBlendState* ownBlend = device.getBlendState(additive);
    RecordingEffectPass pass;
    pass.blend = passBlend;
    const auto passThenBlend = record([&](auto& b) { b.setEffectPass(&pass).setBlendState(ownBlend).draw(0, 3); });
    EXPECT_EQ(objectsOf(passThenBlend, "blend"), std::vector<const void*>{ownBlend});
    const auto blendThenPass = record([&](auto& b) { b.setBlendState(ownBlend).setEffectPass(&pass).draw(0, 3); });
    EXPECT_EQ(objectsOf(blendThenPass, "blend"), std::vector<const void*>{passBlend});
}

TEST_F(RecordingBuilderTest, UnsetSamplerSlotsGetTheDefaultState)
{
    api::SamplerStateDescription linear;
    linear.minFilter = api::TextureFilterLinear;
    const api::ISamplerState* sampler = device.getSamplerState(linear);
    const api::ISamplerState* fallback = device.getSamplerState({});
    const auto commands = record([&](auto& b) { b.setSamplerState(2, sampler).draw(0, 3).draw(0, 3); });
    EXPECT_EQ(objectsOf(commands, "sampler"), (std::vector<const void*>{fallback, fallback, sampler}));
}

TEST_F(RecordingBuilderTest, ClearGoesAheadOfTheFramebufferItClears)
{
    api::Texture2DDescription color;
    color.width = 4;
    color.height = 4;
    api::ITexture2D* texture = device.createTexture2D(color);
    api::IFramebuffer* framebuffer = device.createFramebuffer({4, 4, {texture}});
    const auto commands =
        record([&](auto& b) { b.bindFramebuffer(framebuffer).clearColorBuffer(Color(0, 0, 0, 255)).draw(0, 3); });
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0].name, "clear");
    EXPECT_EQ(commands[0].values[0], 0xFF000000);
    EXPECT_EQ(commands[1].name, "framebuffer");
    device.destroyFramebuffer(framebuffer);
    device.destroyTexture2D(texture);
}

} // namespace
} // namespace F2::renderer::testing
