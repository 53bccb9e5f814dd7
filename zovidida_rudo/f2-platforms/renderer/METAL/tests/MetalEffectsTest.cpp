#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "f2-platforms/linux/metal/Metal.h"
#include "f2-platforms/renderer/METAL/MetalContext.h"
#include "f2-platforms/renderer/METAL/MetalDevice.h"
#include "f2-platforms/renderer/METAL/MetalObjects.h"
#include "mv/data/MVMemoryDataSource.h"
#include "mv/utils/log/testing/LogCapture.h"

namespace F2::renderer::Metal {
namespace {

// A Metal device on the recording layer whose effect and shader files are those of the source
// tree's archive folder.
class MetalEffectsTest : public ::testing::Test {
protected:
    MetalEffectsTest()
    {
        layer.setDevice(native);
        device = std::make_unique<MetalDevice>(&layer);
        device->setResourceSource([this](const std::string& name) -> std::shared_ptr<MVDataSource> {
            ++opens;
            std::ifstream in(std::string(KESTREL_RESOURCES_DIR) + "/" + name, std::ios::binary);
            if (!in)
                return nullptr;
            std::stringstream text;
            text << in.rdbuf();
            const std::string bytes = text.str();
            return std::make_shared<MVMemoryDataSource>(bytes.data(), bytes.size(), true);
        });
    }

    std::unique_ptr<MetalEffectPass> makePass(const api::EffectDefinitions& definitions = {})
    {
        return std::unique_ptr<MetalEffectPass>(
            static_cast<MetalEffectPass*>(device->createEffectPass("p", definitions).release()));
    }

    F2::testing::LogCapture log;
    std::shared_ptr<mtl::Device> native = std::make_shared<mtl::Device>();
    mtl::MetalLayer layer;
    std::unique_ptr<MetalDevice> device;
    int opens = 0;
};

TEST_F(MetalEffectsTest, ShippedEffectsLoadSharedAndReleased)
{
    api::IEffect* canvas = device->createEffect("canvas_effects.lua", {});
    ASSERT_NE(canvas, nullptr) << ::testing::PrintToString(log.lines());
    std::size_t passes = 0;
    for (std::size_t t = 0; t < canvas->getTechniquesCount(); ++t) {
        api::IEffectTechnique* technique = canvas->getEffectTechnique(t);
        for (std::size_t p = 0; p < technique->getNumPasses(); ++p) {
            auto* pass = dynamic_cast<MetalEffectPass*>(technique->getEffectPass(p));
            ASSERT_NE(pass, nullptr);
            EXPECT_FALSE(pass->getProgram().vertexFunction.empty());
            EXPECT_FALSE(pass->getProgram().fragmentFunction.empty());
            ++passes;
        }
    }
    EXPECT_EQ(passes, 22u);
    // Each distinct (file, definitions) pair compiled once: five plain vertex variants and seven
    // of the blur (tap counts by axis), twelve plain fragment files and the blur's four.
    EXPECT_EQ(native->librariesMade(), 5u + 7u + 12u + 4u);

    EXPECT_EQ(device->createEffect("canvas_effects.lua", {}), canvas);
    api::IEffect* other = device->createEffect("canvas_effects.lua", {{"X", "1"}});
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, canvas);
    EXPECT_EQ(device->effectCount(), 2u);
    device->destroyEffect(canvas);
    EXPECT_EQ(device->effectCount(), 2u);
    device->destroyEffect(canvas);
    device->destroyEffect(other);
    EXPECT_EQ(device->effectCount(), 0u);

    EXPECT_EQ(device->createEffect("missing.lua", {}), nullptr);
    EXPECT_EQ(device->effectCount(), 0u);
}

TEST_F(MetalEffectsTest, ShaderCacheKeysOnPathAndMergedDefinitions)
{
    auto plain = makePass();
    auto dual = makePass();
    auto again = makePass();
    const std::string path = "shaders/metal11/default.vshader";
    ASSERT_TRUE(plain->addShaderFromFile("default.vshader", shared::ShaderTypeVertex, {}, path));
    ASSERT_TRUE(dual->addShaderFromFile("default.vshader", shared::ShaderTypeVertex, {{"DUAL_TEXTURING", ""}}, path));
    const int opened = opens;
    ASSERT_TRUE(again->addShaderFromFile("default.vshader", shared::ShaderTypeVertex, {}, path));
    EXPECT_EQ(opens, opened); // a hit reads nothing
    EXPECT_EQ(native->librariesMade(), 2u);
    EXPECT_NE(plain->getProgram().vertexFunction, dual->getProgram().vertexFunction);
    EXPECT_EQ(plain->getProgram().vertexFunction, again->getProgram().vertexFunction);

    // The effect's (A, 1) gives way to the shader's (A, 2).
    auto overridden = makePass({{"A", "1"}});
    ASSERT_TRUE(overridden->addShaderFromFile("f", shared::ShaderTypeFragment, {{"A", "2"}},
                                              "shaders/metal11/color_mul.fshader"));
    auto compiled = device->getCompiledFunction(overridden->getProgram().fragmentFunction);
    ASSERT_NE(compiled, nullptr);
    ASSERT_EQ(compiled->library().options().preprocessorMacros.size(), 1u);
    EXPECT_EQ(compiled->library().options().preprocessorMacros[0].second, "2");
    EXPECT_FALSE(device->getShaderFunction("shaders/metal11/color_mul.fshader", {{"A", "2"}}).empty());
}

TEST_F(MetalEffectsTest, ACompileErrorCachesNothing)
{
    auto pass = makePass();
    const std::string path = "shaders/metal11/qr.fshader";
    native->injectCompileFault("program_source:3: error: unknown type");
    EXPECT_FALSE(pass->addShaderFromFile("qr.fshader", shared::ShaderTypeFragment, {}, path));
    EXPECT_EQ(log.count("Metal create shader library filed: program_source:3: error: unknown type",
                        spdlog::level::err),
              1);
    EXPECT_EQ(log.count("Failed to compile shader 'shaders/metal11/qr.fshader' ", spdlog::level::err), 1);
    EXPECT_TRUE(device->getShaderFunction(path, {}).empty());
    EXPECT_TRUE(pass->addShaderFromFile("qr.fshader", shared::ShaderTypeFragment, {}, path));
    EXPECT_EQ(native->librariesMade(), 1u);

    EXPECT_FALSE(pass->addShaderFromFile("none", shared::ShaderTypeVertex, {}, "shaders/metal11/none.vshader"));
    EXPECT_EQ(log.count("Failed to load none ' from ' shaders/metal11/none.vshader '", spdlog::level::err), 1);
}

TEST_F(MetalEffectsTest, PassBuildingAndReset)
{
    auto pass = makePass();
    api::ISamplerState* defaultSampler = device->getSamplerState(api::SamplerStateDescription{});
    api::SamplerStateDescription linear;
    linear.minFilter = api::TextureFilterLinear;
    api::ISamplerState* sampler = device->getSamplerState(linear);
    pass->setSamplerState(2, sampler);
    EXPECT_EQ(pass->getSamplerStatesCount(), 3u);
    EXPECT_EQ(pass->getSamplerState(0), defaultSampler);
    EXPECT_EQ(pass->getSamplerState(2), sampler);
    EXPECT_EQ(pass->getSamplerState(5), defaultSampler);
    EXPECT_EQ(pass->getSamplerStatesCount(), 3u);

    shared::ConstantBufferLayout layout;
    layout.name = "texture";
    layout.bindPointMask = 2;
    pass->setConstantBufferLayout(1, layout);
    ASSERT_EQ(pass->getConstantBufferLayouts().size(), 2u);
    EXPECT_TRUE(pass->getConstantBufferLayouts()[0].name.empty());
    EXPECT_EQ(pass->getConstantBufferLayouts()[0].bindPointMask, 1u);

    EXPECT_FALSE(pass->addShaderFromSource("s", shared::ShaderTypeVertex, {}, "vertex mtlMain"));
    ASSERT_TRUE(pass->addShaderFromFile("f", shared::ShaderTypeFragment, {}, "shaders/metal11/color_mul.fshader"));
    EXPECT_FALSE(pass->finalizePass());
    EXPECT_EQ(log.count("Not enough shaders provided. Linking will fail", spdlog::level::err), 1);
    ASSERT_TRUE(pass->addShaderFromFile("v", shared::ShaderTypeVertex, {}, "shaders/metal11/default.vshader"));
    EXPECT_TRUE(pass->finalizePass());

    api::BlendStateDescription blend;
    blend.enabled = true;
    pass->setBlendState(device->getBlendState(blend));
    pass->resetPass();
    EXPECT_EQ(pass->getBlendState(), device->getBlendState(api::BlendStateDescription{}));
    EXPECT_EQ(pass->getSamplerStatesCount(), 0u);
    EXPECT_FALSE(pass->getProgram().vertexFunction.empty());
    EXPECT_EQ(pass->getPreferredShaderVersion(), std::vector<std::string>{"metal11"});
}

} // namespace
} // namespace F2::renderer::Metal
