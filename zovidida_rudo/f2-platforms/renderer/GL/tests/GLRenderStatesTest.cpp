#include <fmt/format.h>

#include "f2-platforms/renderer/GL/GLRenderStates.h"
#include "f2-platforms/renderer/GL/tests/GLDeviceFixture.h"

namespace F2::renderer::GL {
namespace {

using GLRenderStatesTest = GLDeviceFixture;

TEST_F(GLRenderStatesTest, StatesAppliedOverThemselvesCallNothing)
{
    auto& device = makeDevice();
    api::BlendStateDescription blend;
    blend.enabled = true;
    api::RasterizerStateDescription raster;
    raster.cullMode = api::CullModeBack;
    api::DepthStencilStateDescription depth;
    depth.stencilEnabled = true;
    auto* b = device.getGLBlendState(blend);
    auto* r = device.getGLRasterizerState(raster);
    auto* d = device.getGLDepthStencilState(depth);
    calls().clear();
    b->mergeStates(b);
    r->mergeStates(r);
    d->mergeStates(d);
    context().setBlendState(context().getBlendState());
    EXPECT_TRUE(calls().calls().empty()) << calls().joined();
}

TEST_F(GLRenderStatesTest, BlendCallsOnlyForDifferences)
{
    auto& device = makeDevice();
    ASSERT_TRUE(device.getDeviceFeatures().separateBlend);
    api::BlendStateDescription base;
    api::BlendStateDescription alphaOnly = base;
    alphaOnly.alphaSource = api::BlendFuncSrcAlpha;
    api::BlendStateDescription maskOnly = base;
    maskOnly.colorMask = api::ColorMaskRed | api::ColorMaskAlpha;

    device.getGLBlendState(alphaOnly)->mergeStates(device.getGLBlendState(base));
    EXPECT_EQ(calls().joined(), fmt::format("glBlendFuncSeparate({},{},{},{})", GL_ONE, GL_ZERO, GL_SRC_ALPHA, GL_ZERO));
    calls().clear();
    device.getGLBlendState(maskOnly)->mergeStates(device.getGLBlendState(base));
    EXPECT_EQ(calls().joined(), "glColorMask(1,0,0,1)");
    EXPECT_NE(device.getBlendState(maskOnly), device.getBlendState(base));
    EXPECT_EQ(device.getBlendState(maskOnly), device.getBlendState(maskOnly));
}

TEST_F(GLRenderStatesTest, AlphaFactorsIgnoredWithoutSeparateBlend)
{
    editTable().glBlendFuncSeparate = nullptr;
    auto& device = makeDevice();
    ASSERT_FALSE(device.getDeviceFeatures().separateBlend);
    api::BlendStateDescription base;
    api::BlendStateDescription alphaOnly = base;
    alphaOnly.alphaDest = api::BlendFuncOne;
    device.getGLBlendState(alphaOnly)->mergeStates(device.getGLBlendState(base));
    EXPECT_TRUE(calls().calls().empty()) << calls().joined();
}

TEST_F(GLRenderStatesTest, CullModeTransitions)
{
    auto& device = makeDevice();
    api::RasterizerStateDescription none, back, front;
    back.cullMode = api::CullModeBack;
    front.cullMode = api::CullModeFront;
    auto* n = device.getGLRasterizerState(none);
    auto* b = device.getGLRasterizerState(back);
    auto* f = device.getGLRasterizerState(front);
    const struct {
        GLRasterizerState* now;
        GLRasterizerState* before;
        std::string expected;
    } cases[] = {
        {b, n, fmt::format("glEnable({}) glCullFace({})", GL_CULL_FACE, GL_BACK)},
        {f, b, fmt::format("glCullFace({})", GL_FRONT)},
        {n, f, fmt::format("glDisable({})", GL_CULL_FACE)},
    };
    for (const auto& c : cases) {
        calls().clear();
        c.now->mergeStates(c.before);
        EXPECT_EQ(calls().joined(), c.expected);
    }
}

TEST_F(GLRenderStatesTest, PolygonOffsetTurnsOffWithBias)
{
    auto& device = makeDevice();
    api::RasterizerStateDescription plain, biased;
    biased.depthBias = 4;
    device.getGLRasterizerState(plain)->mergeStates(device.getGLRasterizerState(biased));
    EXPECT_EQ(calls().joined(), fmt::format("glDisable({}) glPolygonOffset(0,0)", GL_POLYGON_OFFSET_FILL));
}

TEST_F(GLRenderStatesTest, DepthFunctionAndFrontReferenceOnly)
{
    auto& device = makeDevice();
    api::DepthStencilStateDescription a, b;
    b.depthFunc = api::ComparisionGreater;
    auto* before = device.getGLDepthStencilState(a);
    auto* now = device.getGLDepthStencilState(b);
    now->setReferenceValue(3, api::FaceFront);
    now->mergeStates(before);
    EXPECT_EQ(calls().joined(), fmt::format("glStencilFuncSeparate({},{},3,255) glDepthFunc({})", GL_FRONT, GL_ALWAYS,
                                            GL_GREATER));
}

TEST_F(GLRenderStatesTest, SamplerStatesShareAndRebuildAfterRestore)
{
    auto& device = makeDevice();
    const auto before = device.getDeviceMetrics().samplerStates;
    api::SamplerStateDescription a;
    a.anisotropy = 8;
    api::SamplerStateDescription b = a;
    b.lodBias += 1e-8f;
    auto* sampler = device.getGLSamplerState(a);
    EXPECT_EQ(device.getSamplerState(b), device.getSamplerState(a));
    EXPECT_EQ(device.getDeviceMetrics().samplerStates, before + 1);
    EXPECT_EQ(calls().count(fmt::format("glSamplerParameterf({},{},8)", sampler->getSamplerObject(),
                                        GL_TEXTURE_MAX_ANISOTROPY_EXT)),
              1u)
        << calls().joined();

    device.processDeviceLost();
    EXPECT_EQ(sampler->getSamplerObject(), 0u);
    calls().clear();
    device.processDeviceRestored();
    ASSERT_NE(sampler->getSamplerObject(), 0u);
    EXPECT_EQ(calls().count(fmt::format("glSamplerParameteri({},{},", sampler->getSamplerObject(),
                                        GL_TEXTURE_MIN_FILTER)),
              1u);
}

TEST_F(GLRenderStatesTest, BlendStatesCountOncePerDescription)
{
    auto& device = makeDevice();
    const auto before = device.getDeviceMetrics().blendStates;
    api::BlendStateDescription d;
    d.colorDest = api::BlendFuncOneMinusSrcAlpha;
    EXPECT_EQ(device.getBlendState(d), device.getBlendState(d));
    EXPECT_EQ(device.getDeviceMetrics().blendStates, before + 1);
    api::BlendStateDescription all;
    all.colorSource = api::BlendFuncSrcAlpha; // a description no other test made
    all.colorMask = 15;
    api::BlendStateDescription noAlpha = all;
    noAlpha.colorMask = 14;
    EXPECT_NE(device.getBlendState(all), device.getBlendState(noAlpha)) << "colour masks 15 and 14";
    EXPECT_EQ(device.getDeviceMetrics().blendStates, before + 3);
}

} // namespace
} // namespace F2::renderer::GL
