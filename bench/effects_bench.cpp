// Loading "canvas_effects.lua" through the effect loader on the recording device and pass
// factory, beside running the same file in a bare interpreter whose description functions are
// stubs that build nothing: what the loader's bindings, state lookups and passes cost over the
// script itself.
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "f2/renderer/shared/EffectLoader.h"
#include "f2/renderer/shared/testing/RecordingEffectPass.h"
#include "f2/renderer/testing/RecordingDevice.h"
#include "mv/lua/LuaState.h"

namespace {

using namespace F2::renderer;

std::string ReadResource(const std::string& name)
{
    std::ifstream in(std::string(KESTREL_RESOURCES_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void BM_LoadCanvasEffects_Loader(benchmark::State& state)
{
    testing::RecordingDevice device;
    shared::testing::RecordingPassFactory factory;
    factory.versions = {"glsl140"};
    shared::testing::MemoryArchive archive;
    for (const char* file : {shared::EffectLoader::RuntimeFile, "canvas_effects.lua"})
        archive.files[file] = ReadResource(file);
    shared::EffectLoader loader(&device, &factory, archive.opener());
    std::size_t passes = 0;
    for (auto _ : state) {
        auto effect = loader.createEffect("canvas_effects.lua", {});
        if (!effect) {
            state.SkipWithError("canvas_effects.lua did not load");
            return;
        }
        passes = 0;
        for (std::size_t t = 0; t < effect->getTechniquesCount(); ++t)
            passes += effect->getEffectTechnique(t)->getNumPasses();
        benchmark::DoNotOptimize(effect.get());
    }
    state.counters["passes"] = static_cast<double>(passes);
    state.counters["journal"] = static_cast<double>(factory.journal.size()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadCanvasEffects_Loader)->Unit(benchmark::kMicrosecond);

// The description language as plain tables: every function returns what it was given.
const char* const kStubs = R"(
local function id(x) return x end
local function passthrough() return id end
local function any() return setmetatable({}, { __index = function() return 0 end }) end
constant_types, filter, wrap, blend_func, blend_op = any(), any(), any(), any(), any()
bind_point, comparision_func, stencil_op, fill_mode, cull_mode = any(), any(), any(), any(), any()
sampler_state, blend_state, rasterizer_state, depth_stencil_state = id, id, id, id
technique, pass, vertex_shader, fragment_shader, source, file = passthrough, passthrough, passthrough, passthrough, passthrough, passthrough
)";

void BM_LoadCanvasEffects_BareLua(benchmark::State& state)
{
    const std::string text = ReadResource("canvas_effects.lua");
    F2::lua::State lua;
    lua.openLibraries(F2::lua::State::Base | F2::lua::State::Table | F2::lua::State::String);
    std::string error;
    if (!lua.loadText(kStubs, "=stubs", &error) || !lua.protectedCall(0, 0, 0, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!lua.loadText(text, "=canvas_effects.lua", &error) || !lua.protectedCall(0, 0, 0, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
}
BENCHMARK(BM_LoadCanvasEffects_BareLua)->Unit(benchmark::kMicrosecond);

} // namespace
