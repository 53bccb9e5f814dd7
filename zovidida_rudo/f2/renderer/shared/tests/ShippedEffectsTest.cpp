#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "f2/renderer/shared/EffectLoader.h"
#include "f2/renderer/shared/testing/RecordingEffectPass.h"
#include "f2/renderer/testing/RecordingDevice.h"
#include "mv/utils/log/testing/LogCapture.h"

namespace F2::renderer::shared {
namespace {

using testing::RecordingEffectPass;

std::string ReadResource(const std::string& name)
{
    std::ifstream in(std::string(KESTREL_RESOURCES_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

enum Blend { NoBlend, Alpha, Premultiplied, MaskedBlend, MulAlpha, InvMulAlpha };

struct Expected {
    const char* technique;
    const char* pass;
    const char* vertex;
    const char* vertexDefinitions;
    const char* fragment;
    Blend blend;
    std::size_t samplers;
    const char* constants; // names of the constant buffers, joined by ','
    const char* inputs;    // attribute names, joined by ','
    const char* passDefinitions;
};

const char* const kDefault = "a_position,a_color,a_texCoord";

const Expected kCanvas[] = {
    {"sprites", "additive", "default", "", "color_add", Alpha, 1, "resolution,texture", kDefault, ""},
    {"sprites", "multiplicative", "default", "", "color_mul", Alpha, 1, "resolution,texture", kDefault, ""},
    {"sprites", "multiplicative_premultiplied", "default", "", "color_mul", Premultiplied, 1, "resolution,texture",
     kDefault, ""},
    {"sprites", "blend", "default", "", "color_blend", Alpha, 1, "resolution,texture", kDefault, ""},
    {"sprites", "text", "default", "", "text", Alpha, 1, "resolution,texture", kDefault, ""},
    {"sprites", "color_mask", "default", "", "vertex_color_only", Alpha, 1, "resolution,texture", kDefault, ""},
    {"sprites", "masked_blend", "default", "", "color_mul", MaskedBlend, 1, "resolution,texture", kDefault, ""},
    {"sprites", "mul_alpha", "default", "", "mul_alpha", MulAlpha, 1, "resolution,texture", kDefault, ""},
    {"sprites", "inv_mul_alpha", "default", "", "mul_alpha", InvMulAlpha, 1, "resolution,texture", kDefault, ""},
    {"color", "fill", "default", "", "color_only", NoBlend, 0, "resolution", kDefault, ""},
    {"dual_texturing", "mask", "default", "DUAL_TEXTURING", "dual_texturing_mask", Alpha, 2,
     "resolution,texture_multi", "a_position,a_color,a_texCoord0,a_texCoord1", ""},
    {"tiled", "uvclip", "uvclip", "", "uvclip", Premultiplied, 1, "resolution,texture",
     "a_position,a_limits,a_texCoord", ""},
    {"path", "fill", "path_fill", "", "path_fill", Alpha, 0, "resolution", "a_position,a_color", ""},
    {"path", "stroke", "path_stroke", "", "path_stroke", Alpha, 0, "resolution", kDefault, ""},
    {"gauss", "horizontal.3", "blur", "HORIZONTAL_PASS", "blur", Premultiplied, 1, "resolution,texture,gauss_filter",
     kDefault, "LOOKUPS=3"},
    {"gauss", "horizontal.5", "blur", "HORIZONTAL_PASS", "blur", Premultiplied, 1, "resolution,texture,gauss_filter",
     kDefault, "LOOKUPS=5"},
    {"gauss", "horizontal.7", "blur", "HORIZONTAL_PASS", "blur", Premultiplied, 1, "resolution,texture,gauss_filter",
     kDefault, "LOOKUPS=7"},
    {"gauss", "vertical.3", "blur", "", "blur", Premultiplied, 1, "resolution,texture,gauss_filter", kDefault,
     "LOOKUPS=3"},
    {"gauss", "vertical.5", "blur", "", "blur", Premultiplied, 1, "resolution,texture,gauss_filter", kDefault,
     "LOOKUPS=5"},
    {"gauss", "vertical.7", "blur", "", "blur", Premultiplied, 1, "resolution,texture,gauss_filter", kDefault,
     "LOOKUPS=7"},
    {"gauss", "final", "blur", "", "blur", Premultiplied, 1, "resolution,texture,gauss_filter", kDefault, "LOOKUPS=1"},
    {"video", "yuv", "default", "", "yuv", Alpha, 3, "resolution,texture_multi", kDefault, ""},
};

const Expected kUi[] = {
    {"ui", "qr", "default", "", "qr", Alpha, 1, "resolution,texture", kDefault, ""},
    {"ui", "hsv_palette", "default", "", "hsv_palette", Alpha, 0, "resolution", kDefault, ""},
};

api::BlendStateDescription BlendOf(Blend blend)
{
    using namespace api;
    auto make = [](BlendFunc cs, BlendFunc cd, BlendFunc as, BlendFunc ad) {
        BlendStateDescription d;
        d.colorSource = cs;
        d.colorDest = cd;
        d.alphaSource = as;
        d.alphaDest = ad;
        d.enabled = true;
        return d;
    };
    switch (blend) {
    case Alpha:
        return make(BlendFuncSrcAlpha, BlendFuncOneMinusSrcAlpha, BlendFuncOne, BlendFuncOneMinusSrcAlpha);
    case Premultiplied:
        return make(BlendFuncOne, BlendFuncOneMinusSrcAlpha, BlendFuncOne, BlendFuncOneMinusSrcAlpha);
    case MaskedBlend:
        return make(BlendFuncZero, BlendFuncSrcAlpha, BlendFuncZero, BlendFuncSrcAlpha);
    case MulAlpha:
        return make(BlendFuncZero, BlendFuncOne, BlendFuncZero, BlendFuncSrcAlpha);
    case InvMulAlpha:
        return make(BlendFuncZero, BlendFuncOne, BlendFuncZero, BlendFuncOneMinusSrcAlpha);
    case NoBlend:
        break;
    }
    return BlendStateDescription{};
}

template <typename T, typename Name>
std::string Join(const std::vector<T>& items, Name name)
{
    std::string text;
    for (const T& item : items)
        text += (text.empty() ? "" : ",") + name(item);
    return text;
}

class ShippedEffectsTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        for (const char* file : {EffectLoader::RuntimeFile, "canvas_effects.lua", "ui_effects.lua"})
            archive.files[file] = ReadResource(file);
        factory.versions = {GetParam()};
        // Every shader the files name exists in the archive.
        factory.fileExists = [](const std::string& path) {
            return std::filesystem::exists(std::string(KESTREL_RESOURCES_DIR) + "/" + path);
        };
    }

    void expectTable(const char* file, const Expected* expected, std::size_t count)
    {
        SCOPED_TRACE(file);
        auto effect = loader.createEffect(file, {});
        ASSERT_NE(effect, nullptr) << ::testing::PrintToString(log.lines());
        EXPECT_FALSE(log.contains("Unknown parameter")) << ::testing::PrintToString(log.lines());
        std::vector<std::string> order;
        for (std::size_t t = 0; t < effect->getTechniquesCount(); ++t) {
            EffectTechnique* technique = effect->getEffectTechnique(t);
            EXPECT_EQ(technique->getDefaultPassIndex(), 0u);
            for (std::size_t p = 0; p < technique->getNumPasses(); ++p)
                order.push_back(technique->getName() + "/" + technique->getEffectPass(p)->getName());
        }
        ASSERT_EQ(order.size(), count);
        EXPECT_EQ(effect->getDefaultTechniqueIndex(), 0u);
        const std::string version = GetParam();
        const std::string folder = "shaders/" + version + "/";
        for (std::size_t i = 0; i < count; ++i) {
            const Expected& e = expected[i];
            SCOPED_TRACE(std::string(e.technique) + "/" + e.pass);
            EXPECT_EQ(order[i], std::string(e.technique) + "/" + e.pass);
            auto* pass = static_cast<RecordingEffectPass*>(effect->getEffectTechnique(e.technique)->getEffectPass(e.pass));
            ASSERT_NE(pass, nullptr);
            ASSERT_EQ(pass->shaders.size(), 2u);
            EXPECT_EQ(pass->shaders[0].type, ShaderTypeVertex);
            EXPECT_EQ(pass->shaders[0].location, folder + e.vertex + ".vshader");
            EXPECT_EQ(pass->shaders[0].definitions.toString(), e.vertexDefinitions);
            EXPECT_EQ(pass->shaders[1].type, ShaderTypeFragment);
            EXPECT_EQ(pass->shaders[1].location, folder + e.fragment + ".fshader");
            EXPECT_EQ(pass->passDefinitions.toString(), e.passDefinitions);
            if (e.blend == NoBlend) {
                EXPECT_EQ(pass->blend, nullptr);
            } else {
                ASSERT_NE(pass->blend, nullptr);
                EXPECT_EQ(pass->blend->getDescription(), BlendOf(e.blend));
            }
            EXPECT_EQ(pass->depthStencil, nullptr);
            ASSERT_EQ(pass->samplers.size(), e.samplers);
            for (api::ISamplerState* sampler : pass->samplers) {
                const api::SamplerStateDescription d = sampler->getDescription();
                const api::TextureFilter filter =
                    std::string(e.pass) == "qr" ? api::TextureFilterNearest : api::TextureFilterLinear;
                EXPECT_EQ(d.minFilter, filter);
                EXPECT_EQ(d.magFilter, filter);
                EXPECT_EQ(d.wrapU, api::TextureWrapClamp);
                EXPECT_EQ(d.wrapW, api::TextureWrapClamp);
            }
            ASSERT_NE(pass->rasterizer, nullptr);
            EXPECT_EQ(pass->rasterizer->getDescription().flags,
                      api::RasterizerFrontCounterClockwise | api::RasterizerDepthClip | api::RasterizerMultisampling |
                          api::RasterizerScissors);
            EXPECT_EQ(Join(pass->constantLayouts, [](const ConstantBufferLayout& l) { return l.name; }), e.constants);
            ASSERT_FALSE(pass->constantLayouts.empty());
            EXPECT_EQ(pass->constantLayouts[0].bindPointMask, 1u);
            ASSERT_EQ(pass->constantLayouts[0].elements.size(), 1u);
            EXPECT_EQ(pass->constantLayouts[0].elements[0].name, "resolution");
            EXPECT_EQ(pass->constantLayouts[0].elements[0].type, ConstantVec4);
            for (std::size_t slot = 1; slot < pass->constantLayouts.size(); ++slot) {
                const ConstantBufferLayout& layout = pass->constantLayouts[slot];
                const bool filter = layout.name == "gauss_filter";
                EXPECT_EQ(layout.bindPointMask, filter ? 3u : 2u);
                for (const ConstantBufferLayoutElement& element : layout.elements)
                    EXPECT_EQ(element.type, filter ? ConstantVec4 : ConstantSampler);
            }
            EXPECT_EQ(Join(pass->inputLayout, [](const InputLayoutElement& l) { return l.name; }), e.inputs);
            for (std::size_t k = 0; k < pass->inputLayout.size(); ++k) {
                EXPECT_EQ(pass->inputLayout[k].index, k);
                EXPECT_EQ(pass->inputLayout[k].normalized, k == 0 ? 0 : 1);
            }
        }
    }

    F2::testing::LogCapture log;
    renderer::testing::RecordingDevice device;
    testing::RecordingPassFactory factory;
    testing::MemoryArchive archive;
    EffectLoader loader{&device, &factory, archive.opener()};
};

TEST_P(ShippedEffectsTest, CanvasEffectsGiveTheTable)
{
    expectTable("canvas_effects.lua", kCanvas, std::size(kCanvas));
}

TEST_P(ShippedEffectsTest, UiEffectsGiveTheTable)
{
    expectTable("ui_effects.lua", kUi, std::size(kUi));
}

INSTANTIATE_TEST_SUITE_P(Versions, ShippedEffectsTest, ::testing::Values("glsl110", "glsl140", "metal11"));

} // namespace
} // namespace F2::renderer::shared
