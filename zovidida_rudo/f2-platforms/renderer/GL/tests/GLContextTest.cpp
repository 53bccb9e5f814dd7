#include <fmt/format.h>

#include "f2-platforms/renderer/GL/GLTexture2D.h"
#include "f2-platforms/renderer/GL/GLTextureFormat.h"
#include "f2-platforms/renderer/GL/tests/GLDeviceFixture.h"

namespace F2::renderer::GL {
namespace {

using GLContextTest = GLDeviceFixture;

api::Texture2DDescription rgbaTexture(std::uint32_t w, std::uint32_t h)
{
    api::Texture2DDescription d;
    d.width = w;
    d.height = h;
    d.format = api::TextureFormatRGBA8;
    return d;
}

TEST_F(GLContextTest, DoubleBindIssuesOneSequence)
{
    auto& device = makeDevice();
    auto* texture = static_cast<GLTexture2D*>(device.createTexture2D(rgbaTexture(4, 4)));
    calls().clear();
    const auto before = context().statistics().textureBinds;

    context().bindTexture(3, texture);
    context().bindTexture(3, texture);
    EXPECT_EQ(calls().count(fmt::format("glActiveTexture({})", GL_TEXTURE3)), 1u) << calls().joined();
    EXPECT_EQ(calls().count(fmt::format("glBindTexture({},{})", GL_TEXTURE_2D, texture->getName())), 1u);
    EXPECT_EQ(calls().calls().back(), fmt::format("glActiveTexture({})", GL_TEXTURE0));
    EXPECT_EQ(context().statistics().textureBinds, before + 1);

    calls().clear();
    context().bindTexture(32, texture);
    EXPECT_TRUE(calls().calls().empty());
    device.destroyTexture2D(texture);
    EXPECT_EQ(context().getBoundTexture(3), nullptr) << "a deleted texture stays bound in the mirror";
}

TEST_F(GLContextTest, DeletedBufferNameReachesGLAgain)
{
    makeDevice();
    context().bindVertexBuffer(7);
    context().bindVertexBuffer(7);
    EXPECT_EQ(calls().count("glBindBuffer"), 1u);
    context().bufferWasDeleted(7);
    EXPECT_EQ(calls().count(fmt::format("glBindBuffer({},0)", GL_ARRAY_BUFFER)), 1u);
    calls().clear();
    context().bindVertexBuffer(7);
    EXPECT_EQ(calls().count(fmt::format("glBindBuffer({},7)", GL_ARRAY_BUFFER)), 1u);
}

TEST_F(GLContextTest, UnpackAlignmentFollowsTheRowSize)
{
    makeDevice();
    const GLTextureFormat& l8 = GLTextureFormat::GetGLFormat(api::TextureFormatL8, APIOpenGL3, true);
    const GLTextureFormat& rgba = GLTextureFormat::GetGLFormat(api::TextureFormatRGBA8, APIOpenGL3, true);
    const struct {
        unsigned width;
        const GLTextureFormat* format;
        int alignment;
    } cases[] = {{6, &l8, 2}, {12, &l8, 4}, {16, &l8, 8}, {7, &l8, 1}, {3, &rgba, 4}, {2, &rgba, 8}};
    for (const auto& c : cases) {
        context().setPixelUnpackAlignment(c.width, *c.format, 0);
        GLint alignment = 0;
        real().glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignment) << c.width;
    }
    calls().clear();
    context().setPixelUnpackAlignment(2, rgba, 0);
    EXPECT_TRUE(calls().calls().empty()) << "the mirrored alignment is sent again: " << calls().joined();
    context().setPixelUnpackAlignment(2, rgba, 5);
    EXPECT_EQ(calls().count(fmt::format("glPixelStorei({},5)", GL_UNPACK_ROW_LENGTH)), 1u);
    const GLTextureFormat& bc1 = GLTextureFormat::GetGLFormat(api::TextureFormatBC1, APIOpenGL3, true);
    calls().clear();
    context().setPixelUnpackAlignment(7, bc1, 0);
    EXPECT_TRUE(calls().calls().empty());
}

TEST_F(GLContextTest, ClearSendsOnlyChangedValues)
{
    makeDevice();
    context().clearRenderTargets(F2::Color(255, 0, 0, 255), 1.0000001f, 0, false, false);
    EXPECT_EQ(calls().count("glClearColor(1,0,0,1)"), 1u) << calls().joined();
    EXPECT_EQ(calls().count("glClearDepthf"), 0u) << "within epsilon of the mirrored 1.0";
    EXPECT_EQ(calls().count("glClear("), 0u);
    calls().clear();
    context().clearRenderTargets(F2::Color(255, 0, 0, 255), 0.5f, 3, true, true);
    EXPECT_EQ(calls().joined(), fmt::format("glClearDepthf(0.5) glClearStencil(3) glClear({})",
                                            GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

TEST_F(GLContextTest, ViewportFirstCallAlwaysReachesGL)
{
    makeDevice();
    context().setViewport({0, 0, 0, 0});
    context().setViewport({0, 0, 0, 0});
    context().setScissorsRect({0, 0, 0, 0});
    EXPECT_EQ(calls().joined(), "glViewport(0,0,0,0)");
    context().setViewport({10, 20, 110, 70});
    EXPECT_EQ(calls().calls().back(), "glViewport(10,20,100,50)");
}

TEST_F(GLContextTest, DrawStatisticsCountPrimitives)
{
    makeDevice();
    const struct {
        api::Topology topology;
        std::uint64_t primitives;
    } cases[] = {{api::TopologyTriangleList, 3},
                 {api::TopologyTriangleStrip, 7},
                 {api::TopologyTriangleFan, 7},
                 {api::TopologyLineList, 0},
                 {api::TopologyPointList, 0}};
    for (const auto& c : cases) {
        context().statistics() = {};
        context().updateDrawStats(9, c.topology);
        EXPECT_EQ(context().statistics().primitives, c.primitives);
        EXPECT_EQ(context().statistics().vertices, 9u);
        EXPECT_EQ(context().statistics().drawCalls, 1u);
    }
    context().statistics() = {};
    context().updateDrawStats(1, api::TopologyTriangleStrip);
    EXPECT_EQ(context().statistics().primitives, 0u) << "a strip too short for a triangle";
}

TEST_F(GLContextTest, PushAndPopRestoreUnitZero)
{
    auto& device = makeDevice();
    auto* a = static_cast<GLTexture2D*>(device.createTexture2D(rgbaTexture(2, 2)));
    auto* b = static_cast<GLTexture2D*>(device.createTexture2D(rgbaTexture(2, 2)));
    context().bindTexture(0, a);
    context().pushBoundTexture();
    context().bindTexture(0, b);
    calls().clear();
    context().popBoundTexture();
    EXPECT_EQ(context().getBoundTexture(0), a);
    EXPECT_EQ(calls().count(fmt::format("glBindTexture({},{})", GL_TEXTURE_2D, a->getName())), 1u);
    EXPECT_EQ(calls().count("glActiveTexture"), 0u);
    device.destroyTexture2D(a);
    device.destroyTexture2D(b);
}

} // namespace
} // namespace F2::renderer::GL
