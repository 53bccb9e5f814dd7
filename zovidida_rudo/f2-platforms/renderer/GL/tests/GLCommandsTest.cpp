#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "f2-platforms/renderer/GL/GLBuffer.h"
#include "f2-platforms/renderer/GL/GLCommandBufferBuilder.h"
#include "f2-platforms/renderer/GL/tests/GLEffectsFixture.h"
#include "f2/renderer/testing/StubSwapChain.h"

namespace F2::renderer::GL {
namespace {

constexpr F2::Color Blue{0, 0, 255, 255};

// A 4x4 colour target, a quad over its top half and the quad effect.
class GLFrameTest : public GLEffectsFixture {
protected:
    void buildScene(api::EffectDefinitions definitions = {})
    {
        BaseGLDevice& device = *m_variant;
        m_loader->addEffect("quad.effect", {quadPass(std::move(definitions))});
        m_effect = device.createEffect("quad.effect", {});
        ASSERT_NE(m_effect, nullptr);
        m_pass = firstPass(m_effect);

        api::Texture2DDescription color;
        color.width = 4;
        color.height = 4;
        color.format = api::TextureFormatRGBA8;
        m_target = device.createTexture2D(color);
        api::FramebufferDescription framebuffer{4, 4, {m_target}};
        m_framebuffer = device.createFramebuffer(framebuffer);
        ASSERT_NE(m_framebuffer, nullptr);

        const float corners[] = {-1, 0, -1, 1, 1, 0, 1, 1};
        api::BufferDescription vertices;
        vertices.size = sizeof(corners);
        vertices.initialData = corners;
        m_vertices = device.createBuffer(vertices);
        api::VertexLayoutElement position{"a_position", api::DataTypeFloat, 2, 0, 8, 0, false, false};
        api::IVertexLayout* layout = device.createVertexLayout(&position, 1, m_pass);
        m_source = device.createStreamSource(layout, &m_vertices, 1);
        m_constants = makeConstants(device);
        m_builder = device.createCommandBufferBuilder();
        m_queue = device.createRenderQueue();
        ASSERT_NE(m_queue, nullptr);
    }

    void recordQuad(unsigned draws = 1)
    {
        m_builder->bindFramebuffer(m_framebuffer)
            .setViewport(m_framebuffer)
            .clearColorBuffer(Blue)
            .setEffectPass(m_pass)
            .setStreamSource(m_source)
            .bindConstantBuffer(0, m_constants)
            .setTopology(api::TopologyTriangleStrip);
        for (unsigned i = 0; i < draws; ++i)
            m_builder->draw(0, 4);
    }

    GLCommandBuffer* current() const { return static_cast<GLCommandBufferBuilder*>(m_builder)->currentBuffer(); }

    void TearDown() override
    {
        if (m_variant) {
            m_variant->destroyCommandBufferBuilder(m_builder);
            m_variant->destroyRenderQueue();
        }
        GLEffectsFixture::TearDown();
    }

    api::IEffect* m_effect = nullptr;
    GLEffectPass* m_pass = nullptr;
    api::ITexture2D* m_target = nullptr;
    api::IFramebuffer* m_framebuffer = nullptr;
    api::IBuffer* m_vertices = nullptr;
    api::IStreamSource* m_source = nullptr;
    api::IBuffer* m_constants = nullptr;
    api::ICommandBufferBuilder* m_builder = nullptr;
    api::IDeviceQueue* m_queue = nullptr;
};

std::vector<std::uint8_t> Golden(const char* name)
{
    std::ifstream in(std::string(KESTREL_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(GLFrameTest, DrawsAQuadAndReadsItBackTopRowFirst)
{
    struct Flavour {
        Profile profile;
        API api;
    } flavours[] = {{Profile::Core, APIOpenGL3}, {Profile::Legacy, APIOpenGL2}};
    for (const Flavour& flavour : flavours) {
        SCOPED_TRACE(flavour.api);
        if (flavour.api == APIOpenGL2) {
            TearDown();
            setUpContext(flavour.profile, flavour.api);
            if (!m_egl)
                return;
            makeVariant<OpenGL2Device>();
        } else {
            makeVariant<OpenGL3Device>();
        }
        m_builder = nullptr;
        buildScene();
        const float red[4] = {1, 0, 0, 1};
        write(m_constants, 0, red, sizeof(red));

        ASSERT_TRUE(m_builder->startNewBuffer(false));
        recordQuad();
        api::ICommandBuffer* buffer = m_builder->buildBuffer(true);
        calls().clear();
        ASSERT_TRUE(m_queue->submit({buffer}));
        const BaseGLDevice::ImageData image = m_variant->readFramebufferData(m_framebuffer);
        EXPECT_EQ(image.width, 4u);
        EXPECT_EQ(image.height, 4u);
        EXPECT_EQ(image.format, api::TextureFormatRGBA8);
        EXPECT_EQ(image.pixels, Golden("quad_top_half_4x4.rgba"));
        // The texture read-back keeps GL's first row (the bottom one) first.
        const BaseGLDevice::ImageData texture = m_variant->readImageData(m_target);
        ASSERT_EQ(texture.pixels.size(), 64u);
        EXPECT_EQ(texture.pixels[0], 0u);
        EXPECT_EQ(texture.pixels[2], 255u);
        EXPECT_EQ(texture.pixels[48], 255u);
        m_variant->destroyCommandBufferBuilder(m_builder);
        m_builder = nullptr;
    }
}

TEST_F(GLFrameTest, Mat3ArraysAreReadFromTheirOwn48ByteItems)
{
    makeVariant();
    buildScene({{"USE_TRANSFORM", ""}});
    const float weights[3] = {0.25f, 0.5f, 1.0f};
    // Item 0 would turn everything grey; item 1 reverses the weights. Items are 48 bytes apart
    // with their nine floats first.
    float transforms[24] = {};
    for (int i = 0; i < 9; ++i)
        transforms[i] = 0.3f;
    const float reverse[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    std::copy(std::begin(reverse), std::end(reverse), transforms + 12);
    write(m_constants, 16, weights, sizeof(weights));
    write(m_constants, 28, transforms, sizeof(transforms));

    ASSERT_TRUE(m_builder->startNewBuffer(false));
    recordQuad();
    ASSERT_TRUE(m_queue->submit({m_builder->buildBuffer(true)}));
    const BaseGLDevice::ImageData image = m_variant->readFramebufferData(m_framebuffer);
    ASSERT_EQ(image.pixels.size(), 64u);
    EXPECT_NEAR(image.pixels[0], 255, 1);
    EXPECT_NEAR(image.pixels[1], 128, 1);
    EXPECT_NEAR(image.pixels[2], 64, 1);
}

TEST_F(GLFrameTest, SecondDrawWritesOnlyBindingsAndTheDrawAndUploadsOncePerVersion)
{
    makeVariant();
    buildScene();
    ASSERT_TRUE(m_builder->startNewBuffer(false));
    recordQuad();
    const std::size_t afterFirst = current()->commandCount();
    // framebuffer, viewport, clear, blend, depth-stencil, rasterizer, pass, stream source,
    // constant buffer, draw
    EXPECT_EQ(afterFirst, 10u);
    m_builder->draw(0, 4);
    EXPECT_EQ(current()->commandCount(), afterFirst + 2);
    m_builder->setViewport(0, 0, 4, 4).setViewport(0, 0, 2, 2).setViewport(0, 0, 2, 2);
    m_builder->setScissorsRect(0, 0, 1, 1).draw(0, 4);
    m_builder->setScissorsRect(0, 0, 1, 1).draw(0, 4);
    EXPECT_EQ(current()->commandCount(), afterFirst + 2 + 4 + 3) << "one viewport, a scissor at each draw";
    api::ICommandBuffer* buffer = m_builder->buildBuffer(false);

    calls().clear();
    ASSERT_TRUE(m_queue->submit({buffer}));
    EXPECT_EQ(calls().count("glUniform4fv"), 1u);
    EXPECT_EQ(calls().count("glDrawArrays"), 4u);
    calls().clear();
    ASSERT_TRUE(m_queue->submit({buffer}));
    EXPECT_EQ(calls().count("glUniform4fv"), 0u) << "the buffer did not change";
    const float green[4] = {0, 1, 0, 1};
    write(m_constants, 0, green, sizeof(green));
    calls().clear();
    ASSERT_TRUE(m_queue->submit({buffer}));
    EXPECT_EQ(calls().count("glUniform4fv"), 1u);
    buffer->reset();

    // Another buffer with the same modification count still holds other data.
    api::IBuffer* other = makeConstants(*m_variant);
    write(other, 0, green, sizeof(green));
    ASSERT_EQ(dynamic_cast<GLBuffer*>(other)->getModificationCounter(),
              dynamic_cast<GLBuffer*>(m_constants)->getModificationCounter());
    ASSERT_TRUE(m_builder->startNewBuffer(false));
    recordQuad();
    m_builder->bindConstantBuffer(0, other).draw(0, 4);
    m_builder->bindConstantBuffer(0, m_constants).draw(0, 4);
    calls().clear();
    ASSERT_TRUE(m_queue->submit({m_builder->buildBuffer(true)}));
    EXPECT_EQ(calls().count("glUniform4fv"), 2u) << "the other buffer, then the first again";
    m_variant->destroyBuffer(other);
}

TEST_F(GLFrameTest, SubmitStopsAtSecondaryOrEmptyBuffersAndPresentReportsTheFrame)
{
    makeVariant();
    buildScene();
    ASSERT_TRUE(m_builder->startNewBuffer(false));
    recordQuad();
    api::ICommandBuffer* a = m_builder->buildBuffer(false);
    ASSERT_TRUE(m_builder->startNewBuffer(true));
    EXPECT_FALSE(m_builder->startNewBuffer(false)) << "already recording";
    m_builder->setEffectPass(m_pass).setStreamSource(m_source).draw(0, 4);
    api::ICommandBuffer* secondary = m_builder->buildBuffer(false);
    ASSERT_TRUE(m_builder->startNewBuffer(false));
    m_builder->draw(0, 4);
    api::ICommandBuffer* c = m_builder->buildBuffer(false);
    EXPECT_EQ(m_builder->buildBuffer(false), nullptr);

    calls().clear();
    EXPECT_FALSE(m_queue->submit({a, secondary, c}));
    EXPECT_EQ(calls().count("glDrawArrays"), 1u) << "A only";

    // A primary buffer carrying the secondary one executes it.
    ASSERT_TRUE(m_builder->startNewBuffer(false));
    m_builder->bindFramebuffer(m_framebuffer).addCommandBuffer(secondary);
    api::ICommandBuffer* carrier = m_builder->buildBuffer(false);
    calls().clear();
    EXPECT_TRUE(m_queue->submit({carrier}));
    EXPECT_EQ(calls().count("glDrawArrays"), 1u);

    ASSERT_TRUE(m_builder->startNewBuffer(false));
    api::ICommandBuffer* empty = m_builder->buildBuffer(false);
    EXPECT_FALSE(m_queue->submit({empty}));

    struct Counter : F2::renderer::testing::StubSwapChain {
        int presents = 0;
        bool present(api::PresentFlags flags) override
        {
            presents += static_cast<int>(flags);
            return true;
        }
    } swapChain;
    const api::FrameStatistics first = *m_queue->present(&swapChain);
    EXPECT_GE(first.drawCalls, 2u);
    EXPECT_GT(first.submitTimeNs, 0u);
    const api::FrameStatistics second = *m_queue->present(&swapChain);
    EXPECT_EQ(second.submitTimeNs, 0u);
    EXPECT_EQ(second.drawCalls, 0u);
    EXPECT_EQ(swapChain.presents, 2);
    for (api::ICommandBuffer* buffer : {a, secondary, c, carrier, empty})
        buffer->reset();
}

TEST_F(GLFrameTest, BuffersReturnToThePoolAndLargeUpdatesArriveWhole)
{
    makeVariant();
    buildScene();
    ASSERT_TRUE(m_builder->startNewBuffer(false));
    m_builder->bindFramebuffer(m_framebuffer);
    api::ICommandBuffer* one = m_builder->buildBuffer(true);
    EXPECT_EQ(static_cast<GLCommandBuffer*>(one)->commandCount(), 1u);
    ASSERT_TRUE(m_queue->submit({one}));
    EXPECT_FALSE(static_cast<GLCommandBuffer*>(one)->isInUse()) << "released after execution";
    const std::size_t poolSize = m_variant->getCommandBufferPoolSize();

    // Larger than a temporary block: carried as several updates.
    std::vector<std::uint8_t> data(200000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    api::BufferDescription description;
    description.size = data.size();
    description.cpuAccessFlags = api::CpuAccessRead | api::CpuAccessWrite;
    description.usage = api::BufferUsageDynamic;
    api::IBuffer* big = m_variant->createBuffer(description);
    ASSERT_TRUE(m_builder->startNewBuffer(false));
    EXPECT_EQ(m_variant->getCommandBufferPoolSize(), poolSize) << "the free buffer is reused";
    m_builder->updateBufferData(big, 0, data.size(), data.data());
    const float small[25] = {};
    m_builder->updateBufferData(m_constants, 0, 100, small);
    EXPECT_EQ(current()->commandCount(), 5u);
    api::ICommandBuffer* update = m_builder->buildBuffer(true);
    std::fill(data.begin(), data.begin() + 10, 0xFF); // the recorded copy is not affected
    ASSERT_TRUE(m_queue->submit({update}));
    const auto* mapped = static_cast<const std::uint8_t*>(big->mapMemory(0, data.size(), api::BufferMapRead));
    ASSERT_NE(mapped, nullptr);
    for (std::size_t i = 0; i < data.size(); i += 997)
        ASSERT_EQ(mapped[i], static_cast<std::uint8_t>(i * 7)) << i;
    big->unmapMemory(const_cast<std::uint8_t*>(mapped));
    m_variant->destroyBuffer(big);
}

TEST_F(GLFrameTest, UniformBlocksBindTheBufferInsteadOfUploading)
{
    makeVariant();
    testing::TestEffectLoader::Pass pass = quadPass();
    pass.fragmentShader = "block.fshader";
    pass.constantBuffers[0].name = "Material";
    m_loader->addEffect("block.effect", {pass});
    api::IEffect* effect = m_variant->createEffect("block.effect", {});
    ASSERT_NE(effect, nullptr);
    GLEffectPass* glPass = firstPass(effect);
    EXPECT_NE(glPass->getGLBufferLayouts()[0].blockIndex, GLEffectPass::InvalidIndex);
    api::IBuffer* constants = makeConstants(*m_variant);
    calls().clear();
    glPass->setConstantBuffer(0, dynamic_cast<GLBuffer*>(constants));
    EXPECT_EQ(calls().count("glBindBufferBase"), 1u);
    EXPECT_EQ(calls().count("glUniform"), 0u);
    m_variant->destroyBuffer(constants);
    m_variant->destroyEffect(effect);
}

} // namespace
} // namespace F2::renderer::GL

namespace F2::renderer::GL {
namespace {

using GLReadBackTest = GLEffectsFixture;

// ES reads textures by drawing them; Mesa's legacy desktop context compiles its GLSL ES 1.00
// capture shaders, which is enough to run that path here.
TEST_F(GLReadBackTest, ESTextureReadBackDrawsThroughOneCapturePassFirstRowFirst)
{
    TearDown();
    setUpContext(Profile::Legacy, APIOpenGL2);
    if (!m_egl)
        return;
    ES2Device& device = makeVariant<ES2Device>();
    const std::uint8_t pixels[2 * 3 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                            255, 255, 0, 255, 0, 255, 255, 255, 255, 255, 255, 255};
    api::Texture2DDescription description;
    description.width = 3;
    description.height = 2;
    description.format = api::TextureFormatRGBA8;
    description.initialData = pixels;
    api::ITexture2D* texture = device.createTexture2D(description);
    ASSERT_NE(texture, nullptr);

    const BaseGLDevice::ImageData first = device.readImageData(texture);
    EXPECT_EQ(first.pixels, std::vector<std::uint8_t>(std::begin(pixels), std::end(pixels)));
    ASSERT_TRUE(device.capture().hasPass());
    const unsigned quad = device.capture().quadBuffer();
    calls().clear();
    const BaseGLDevice::ImageData second = device.readImageData(texture);
    EXPECT_EQ(second.pixels, first.pixels);
    EXPECT_EQ(device.capture().quadBuffer(), quad);
    EXPECT_EQ(calls().count("glCreateProgram") + calls().count("glBufferData(34962"), 0u) << calls().joined();
    EXPECT_TRUE(device.readImageData(nullptr).empty());
    device.destroyTexture2D(texture);
}

TEST_F(GLReadBackTest, DesktopReadBackWithAndWithoutPackBuffers)
{
    for (bool packBuffer : {true, false}) {
        SCOPED_TRACE(packBuffer);
        if (!packBuffer) {
            TearDown();
            setUpContext(Profile::Legacy, APIOpenGL2);
            if (!m_egl)
                return;
            editTable().glGetStringi = nullptr;
        }
        BaseGLDevice& device = packBuffer ? static_cast<BaseGLDevice&>(makeVariant<OpenGL3Device>())
                                          : static_cast<BaseGLDevice&>(makeVariant<OpenGL2Device>());
        // RGB8 at width 3: rows of 9 bytes come back tightly packed.
        std::uint8_t pixels[3 * 2 * 3];
        for (std::size_t i = 0; i < sizeof(pixels); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 11);
        api::Texture2DDescription description;
        description.width = 3;
        description.height = 2;
        description.format = api::TextureFormatRGB8;
        description.initialData = pixels;
        api::ITexture2D* texture = device.createTexture2D(description);
        calls().clear();
        const BaseGLDevice::ImageData image = device.readImageData(texture);
        EXPECT_EQ(image.pixels, std::vector<std::uint8_t>(std::begin(pixels), std::end(pixels)));
        EXPECT_EQ(calls().count("glMapBuffer") > 0, device.getDeviceFeatures().pixelBufferObjects || packBuffer);
        device.destroyTexture2D(texture);
    }
}

} // namespace
} // namespace F2::renderer::GL
