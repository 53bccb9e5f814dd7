#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <functional>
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

// Two shaders any pass can take under the recording factory's versions.
const char* const kShaders = R"(shaders = {
    vertex_shader "v.vshader" { source "glsl150" "vertex code" },
    fragment_shader "f.fshader" { file "glsl140" "shaders/glsl140/f.fshader" },
})";

class EffectLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { archive.files[EffectLoader::RuntimeFile] = ReadResource(EffectLoader::RuntimeFile); }

    // An effect file of one technique "t" with one pass "p" whose body is `body`.
    void putPass(const std::string& file, const std::string& body)
    {
        archive.files[file] = "technique \"t\" {\n  pass \"p\" {\n    " + body + ",\n    " + kShaders + "\n  },\n}\n";
    }

    RecordingEffectPass* onlyPass(EffectProxy& effect)
    {
        EffectTechnique* technique = effect.getEffectTechnique("t");
        return technique ? static_cast<RecordingEffectPass*>(technique->getEffectPass("p")) : nullptr;
    }

    F2::testing::LogCapture log;
    renderer::testing::RecordingDevice device;
    testing::RecordingPassFactory factory;
    testing::MemoryArchive archive;
    EffectLoader loader{&device, &factory, archive.opener()};
};

template <typename State>
auto DescriptionOf(const State* state)
{
    EXPECT_NE(state, nullptr);
    return state->getDescription();
}

TEST_F(EffectLoaderTest, StateTablesTakeTheirDefaults)
{
    struct Case {
        const char* body;
        std::function<void(const RecordingEffectPass&)> check;
    };
    const Case cases[] = {
        {"blend_state = blend_state(42), rasterizer_state = rasterizer_state('x'), "
         "depth_stencil_state = depth_stencil_state(nil), samplers = { sampler_state(true) }",
         [](const RecordingEffectPass& pass) {
             EXPECT_EQ(DescriptionOf(pass.blend), api::BlendStateDescription{});
             EXPECT_EQ(DescriptionOf(pass.rasterizer), api::RasterizerStateDescription{});
             EXPECT_EQ(DescriptionOf(pass.depthStencil), api::DepthStencilStateDescription{});
             const auto sampler = DescriptionOf(pass.samplers.at(0));
             EXPECT_EQ(sampler.wrapU, api::TextureWrapRepeat);
             EXPECT_EQ(sampler.maxLod, FLT_MAX);
             EXPECT_EQ(sampler.anisotropy, 1u);
         }},
        {"blend_state = blend_state { color = { source = blend_func.src_alpha, dest = blend_func.one_minus_src_alpha, "
         "op = blend_op.subtract }, enabled = true }",
         [](const RecordingEffectPass& pass) {
             const auto d = DescriptionOf(pass.blend);
             EXPECT_EQ(d.alphaSource, api::BlendFuncSrcAlpha);
             EXPECT_EQ(d.alphaDest, api::BlendFuncOneMinusSrcAlpha);
             EXPECT_EQ(d.alphaOp, api::BlendOpSubtract);
             EXPECT_TRUE(d.enabled);
             EXPECT_EQ(d.colorMask, 15u);
         }},
        {"blend_state = blend_state { color = { source = blend_func.src_alpha, dest = blend_func.zero }, alpha = {} }",
         [](const RecordingEffectPass& pass) {
             const auto d = DescriptionOf(pass.blend);
             EXPECT_EQ(d.colorSource, api::BlendFuncSrcAlpha);
             EXPECT_EQ(d.alphaSource, api::BlendFuncOne);
             EXPECT_EQ(d.alphaDest, api::BlendFuncZero);
             EXPECT_EQ(d.alphaOp, api::BlendOpAdd);
         }},
        {"depth_stencil_state = depth_stencil_state { stencil = { front_face = { fail_op = stencil_op.zero, "
         "func = comparision_func.equal }, read_mask = 15 } }",
         [](const RecordingEffectPass& pass) {
             const auto d = DescriptionOf(pass.depthStencil);
             EXPECT_EQ(d.frontFace.failOp, api::StencilOpZero);
             EXPECT_EQ(d.frontFace.func, api::ComparisionEqual);
             EXPECT_EQ(d.backFace, d.frontFace);
             EXPECT_EQ(d.readMask, 15);
             EXPECT_EQ(d.writeMask, 255);
         }},
        {"depth_stencil_state = depth_stencil_state { stencil = { front_and_back = { depth_pass = stencil_op.incr }, "
         "front_face = { fail_op = stencil_op.invert }, back_face = { func = comparision_func.never } }, "
         "depth = { enabled = true, write_enabled = false } }",
         [](const RecordingEffectPass& pass) {
             const auto d = DescriptionOf(pass.depthStencil);
             EXPECT_EQ(d.frontFace.depthPassOp, api::StencilOpIncr);
             EXPECT_EQ(d.frontFace.failOp, api::StencilOpKeep);
             EXPECT_EQ(d.backFace, d.frontFace);
             EXPECT_TRUE(d.depthEnabled);
             EXPECT_FALSE(d.depthWriteEnabled);
             EXPECT_EQ(d.depthFunc, api::ComparisionLess);
         }},
        {"samplers = { sampler_state { wrap = { wrap.clamp, wrap.mirrored_repeat }, min_filter = filter.linear }, "
         "sampler_state { wrap = { wrap.clamp, wrap.clamp, wrap.clamp }, anisotropy = 4 } }",
         [](const RecordingEffectPass& pass) {
             const auto a = DescriptionOf(pass.samplers.at(0));
             EXPECT_EQ(a.wrapU, api::TextureWrapClamp);
             EXPECT_EQ(a.wrapV, api::TextureWrapMirroredRepeat);
             EXPECT_EQ(a.wrapW, api::TextureWrapRepeat);
             EXPECT_EQ(a.minFilter, api::TextureFilterLinear);
             EXPECT_EQ(a.magFilter, api::TextureFilterNearest);
             const auto b = DescriptionOf(pass.samplers.at(1));
             EXPECT_EQ(b.wrapW, api::TextureWrapClamp);
             EXPECT_EQ(b.anisotropy, 4u);
         }},
        {"rasterizer_state = rasterizer_state { scissors = true, front_ccw = false, cull_mode = cull_mode.back }",
         [](const RecordingEffectPass& pass) {
             const auto d = DescriptionOf(pass.rasterizer);
             EXPECT_EQ(d.flags, api::RasterizerDepthClip | api::RasterizerMultisampling | api::RasterizerScissors);
             EXPECT_EQ(d.cullMode, api::CullModeBack);
             EXPECT_EQ(d.fillMode, api::FillModeSolid);
         }},
        {"input_layout = { { 'a_position', 0 }, { 'a_color', 1, true } }, "
         "constant_layouts = { { { 'resolution', constant_types.vec4 }, { 'list' } }, "
         "{ name = 'texture', bind_points = bind_point.vertex + bind_point.fragment, { 's', constant_types.sampler, 2 } } }",
         [](const RecordingEffectPass& pass) {
             ASSERT_EQ(pass.inputLayout.size(), 2u);
             EXPECT_EQ(pass.inputLayout[1].name, "a_color");
             EXPECT_EQ(pass.inputLayout[1].index, 1u);
             EXPECT_EQ(pass.inputLayout[1].normalized, 1);
             EXPECT_EQ(pass.inputLayout[0].normalized, 0);
             ASSERT_EQ(pass.constantLayouts.size(), 2u);
             const ConstantBufferLayout& first = pass.constantLayouts[0];
             EXPECT_EQ(first.name, "unknown");
             EXPECT_EQ(first.bindPointMask, 1u);
             ASSERT_EQ(first.elements.size(), 2u);
             EXPECT_EQ(first.elements[0].type, ConstantVec4);
             EXPECT_EQ(first.elements[1].type, ConstantInt);
             EXPECT_EQ(first.elements[1].count, 1u);
             EXPECT_EQ(pass.constantLayouts[1].bindPointMask, 3u);
             EXPECT_EQ(pass.constantLayouts[1].elements[0].count, 2u);
         }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string file = "case" + std::to_string(index++) + ".lua";
        putPass(file, c.body);
        auto effect = loader.createEffect(file, {});
        ASSERT_NE(effect, nullptr) << ::testing::PrintToString(log.lines());
        RecordingEffectPass* pass = onlyPass(*effect);
        ASSERT_NE(pass, nullptr);
        c.check(*pass);
        // The shaders: the first preferred version each block offers.
        ASSERT_EQ(pass->shaders.size(), 2u);
        EXPECT_FALSE(pass->shaders[0].fromFile);
        EXPECT_EQ(pass->shaders[1].location, "shaders/glsl140/f.fshader");
        EXPECT_EQ(pass->shaders[1].type, ShaderTypeFragment);
    }
}

TEST_F(EffectLoaderTest, APassWithoutShadersFailsTheEffect)
{
    archive.files["broken.lua"] = "technique \"t\" {\n  pass \"first\" { " + std::string(kShaders) +
                                  " },\n  pass \"p\" { blend_state = blend_state {} },\n}\n";
    EXPECT_EQ(loader.createEffect("broken.lua", {}), nullptr);
    EXPECT_EQ(log.count("'shaders' block is missing from the pass definitions", spdlog::level::err), 1);
    EXPECT_EQ(log.count("Failed to load effect: broken.lua", spdlog::level::critical), 1);
    // Both passes were made and, belonging to nobody or to the dropped effect, are gone.
    EXPECT_EQ(factory.created, 2);
    EXPECT_EQ(factory.destroyed, 2);
}

TEST_F(EffectLoaderTest, ScriptErrorsNameTheirCause)
{
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"technique \"t\" { pass \"p\" { shaders = { vertex_shader \"v\" { source \"hlsl300\" \"x\" } } } }",
         "Vertex shader 't/p/v' has no supported source versions. Possible versions are: glsl150, glsl140, glsl130, "
         "glsl120"},
        {"local s = sampler_state { min_filter = filter.bilinear }",
         "case.lua:1: Constant 'bilinear' is undefined. Possible values are: 'linear', 'linear_mipmap_linear', "
         "'linear_mipmap_nearest', 'nearest', 'nearest_mipmap_linear', 'nearest_mipmap_nearest'"},
        {"technique \"t\" (3)", "Invalid parameters type for a techinque 't': a table is expected"},
        {"technique \"t\" { pass \"p\" (false) }", "Invalid parameters type for a pass 'p': a table is expected"},
        {"technique \"t\" { pass \"p\" { shaders = { fragment_shader \"f\" { { version = \"glsl140\", "
         "is_source_block = true } } } } }",
         "Fragment shader 't/p/f' has no source location defined."},
        {"technique \"t\" { pass \"p\" { shaders = { fragment_shader \"f\" { file \"glsl140\" \"missing\" } } } }",
         "Fragment shader 't/p/f' compilation failed."},
        {"technique \"t\" { pass \"p\" {\n shaders = { fragment_shader \"f\" { colour = 1 } } } }",
         "case.lua:1: Invalid parameter 'colour' of type number. Possible values are: definitions = {}, or list of "
         "source 'version' 'code' / file 'version' 'path'"},
    };
    factory.fileExists = [](const std::string& path) { return path != "missing"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        log.clear();
        archive.files["case.lua"] = c.file;
        EXPECT_EQ(loader.createEffect("case.lua", {}), nullptr);
        EXPECT_EQ(log.count(c.message, spdlog::level::err), 1) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(log.count("Failed to load effect: case.lua", spdlog::level::critical), 1);
    }
    EXPECT_EQ(factory.created, factory.destroyed);
}

TEST_F(EffectLoaderTest, StrictChecksWarnAndCanBeTurnedOff)
{
    putPass("w.lua", "colour = 3");
    ASSERT_NE(loader.createEffect("w.lua", {}), nullptr);
    EXPECT_EQ(log.count("Unknown parameter 'colour' for pass 'p'", spdlog::level::trace), 1);
    EXPECT_EQ(log.count("Passes support the following properties: 'blend_state', 'constant_layouts', 'default', "
                        "'definitions', 'depth_stencil_state', 'input_layout', 'rasterizer_state', 'samplers', "
                        "'shaders'",
                        spdlog::level::trace),
              1);
    log.clear();
    loader.performStrictChecks(false);
    ASSERT_NE(loader.createEffect("w.lua", {}), nullptr);
    EXPECT_FALSE(log.contains("Unknown parameter"));
}

TEST_F(EffectLoaderTest, MissingFilesAndAFailedRuntimeAreRetried)
{
    EXPECT_EQ(loader.createEffect("absent.lua", {}), nullptr);
    EXPECT_EQ(log.count("Failed to load effect 'absent.lua': resource not found", spdlog::level::critical), 1);

    const std::string runtime = archive.files[EffectLoader::RuntimeFile];
    archive.files.erase(EffectLoader::RuntimeFile);
    putPass("e.lua", "default = true");
    EXPECT_EQ(loader.createEffect("e.lua", {}), nullptr);
    EXPECT_EQ(log.count("Failed to load the effect runtime: file not found", spdlog::level::err), 1);
    EXPECT_FALSE(loader.isRuntimeReady());

    archive.files[EffectLoader::RuntimeFile] = "this is not lua";
    EXPECT_EQ(loader.createEffect("e.lua", {}), nullptr);
    EXPECT_TRUE(log.contains("Failed to load the effect runtime: effects_runtime.lua:1:"));

    archive.files[EffectLoader::RuntimeFile] = runtime;
    auto effect = loader.createEffect("e.lua", {{"E", "1"}});
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(loader.isRuntimeReady());
    EXPECT_EQ(onlyPass(*effect)->getEffectDefinitions().toString(), "E=1");
    EXPECT_EQ(effect->getDefaultTechnique()->getDefaultPass(), onlyPass(*effect));
}

TEST_F(EffectLoaderTest, ReloadKeepsTechniqueAndPassIdentities)
{
    const std::string pass = std::string("pass \"%s\" { ") + kShaders + " }";
    auto named = [&](const std::string& name) {
        std::string text = pass;
        return text.replace(text.find("%s"), 2, name);
    };
    archive.files["r.lua"] = "technique \"a\" { " + named("one") + ", " + named("two") + " }\n" +
                             "technique \"b\" { default = true, " + named("three") + " }\n";
    auto effect = loader.createEffect("r.lua", {{"D", "2"}});
    ASSERT_NE(effect, nullptr);
    EffectTechnique* a = effect->getEffectTechnique("a");
    EffectTechnique* b = effect->getEffectTechnique("b");
    EffectPass* one = a->getEffectPass("one");
    EffectPass* two = a->getEffectPass("two");
    EXPECT_EQ(effect->getDefaultTechnique(), b);

    // The file now lacks "two" and has a new pass "four".
    archive.files["r.lua"] = "technique \"a\" { " + named("one") + ", " + named("four") + " }\n" +
                             "technique \"b\" { default = true, " + named("three") + " }\n";
    ASSERT_TRUE(loader.reloadEffect(effect.get()));
    ASSERT_TRUE(loader.reloadEffect(effect.get()));
    EXPECT_EQ(effect->getTechniquesCount(), 2u);
    EXPECT_EQ(effect->getEffectTechnique("a"), a);
    EXPECT_EQ(effect->getEffectTechnique("b"), b);
    ASSERT_EQ(a->getNumPasses(), 3u);
    EXPECT_EQ(a->getEffectPass(std::size_t{0}), one);
    EXPECT_EQ(a->getEffectPass(std::size_t{1}), two);
    EXPECT_EQ(a->getEffectPass(std::size_t{2})->getName(), "four");
    EXPECT_EQ(b->getNumPasses(), 1u);
    EXPECT_EQ(static_cast<RecordingEffectPass*>(one)->resets, 2);
    EXPECT_EQ(static_cast<RecordingEffectPass*>(two)->resets, 0);
    EXPECT_EQ(a->getEffectPass("four")->getEffectDefinitions().toString(), "D=2");

    // A failing reload keeps what was built.
    archive.files["r.lua"] = "technique \"a\" { " + named("one") + " }\nerror('stop')\n";
    EXPECT_FALSE(loader.reloadEffect(effect.get()));
    EXPECT_EQ(a->getNumPasses(), 3u);
    EXPECT_EQ(log.count("Failed to load effect: r.lua", spdlog::level::critical), 1);
    archive.files.erase("r.lua");
    EXPECT_FALSE(loader.reloadEffect(effect.get()));
    EXPECT_EQ(log.count("Failed to load effect 'r.lua': resource not found", spdlog::level::critical), 1);
}

TEST_F(EffectLoaderTest, FilesAreReadUntilNothingComes)
{
    putPass("long.lua", "definitions = { 'A', { 'B', 2 } }");
    archive.files["long.lua"] += "\n-- " + std::string(10000, 'x') + "\ntechnique \"last\" { }\n";
    archive.readLimit = 100; // every read comes back short
    auto effect = loader.createEffect("long.lua", {});
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(effect->getEffectTechnique("last"), nullptr);
    EXPECT_EQ(onlyPass(*effect)->passDefinitions.toString(), "A;B=2");
}

TEST_F(EffectLoaderTest, ScriptsReachNoFilesNoBytecodeAndNoFinishedLoad)
{
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"\x1bLua\x54\x00", "attempt to load a binary chunk"},
        {"dofile('/etc/passwd')", "attempt to call a nil value (global 'dofile')"},
        {"loadfile('/etc/passwd')", "attempt to call a nil value (global 'loadfile')"},
        {"local f = assert(load(string.dump(function() end)))", "attempt to load a binary chunk"},
        {"kept_pass.getName(kept_pass)", "a pass is usable only while its effect loads"},
        {"kept_technique:setDefault()", "a technique is usable only while its effect loads"},
        {"kept_factory('x')", "passes can be created only while an effect loads"},
    };
    // A first effect leaves its objects and a factory in the shared globals.
    archive.files["keeper.lua"] = std::string("kept_factory = factories.create_pass\n") +
                                  "local t = technique \"t\"\nkept_technique = factories.create_technique('u')\n"
                                  "kept_pass = pass \"p\" { " + kShaders + " }\n"
                                  "rawset(_G, 'kept_pass', kept_pass)\nrawset(_G, 'kept_technique', kept_technique)\n"
                                  "rawset(_G, 'kept_factory', kept_factory)\n";
    {
        auto keeper = loader.createEffect("keeper.lua", {});
        ASSERT_NE(keeper, nullptr) << ::testing::PrintToString(log.lines());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        log.clear();
        archive.files["case.lua"] = std::string(c.file, c.file[0] == '\x1b' ? 6 : std::strlen(c.file));
        EXPECT_EQ(loader.createEffect("case.lua", {}), nullptr);
        EXPECT_TRUE(log.contains(c.message)) << ::testing::PrintToString(log.lines());
    }
}

} // namespace
} // namespace F2::renderer::shared
