// One frame of the platform core with N fake views stacked beneath each other, and the heap
// allocations a steady-state frame makes (expected: none).
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include "f2/core/AppCoreCommon.h"
#include "f2/core/MVRenderer.h"
#include "f2/core/MVScreen.h"
#include "f2/core/testing/FakeAppCore.h"

namespace {

using namespace F2;
using namespace F2::testing;

FakeApplication* g_application = nullptr;
IApplication* makeApplication()
{
    return g_application;
}

void BM_RenderFrame(benchmark::State& state)
{
    const auto viewCount = static_cast<std::size_t>(state.range(0));
    FakeBuilder builder(nullptr, "frame");
    FakeFrameCanvas canvas(nullptr);
    auto& renderer = GetRenderer();
    renderer.setCommandBufferBuilder(&builder);
    renderer.setFrameCanvas(&canvas);
    GetScreen().resetPixelSize();

    FakeApplication application(nullptr);
    std::vector<std::unique_ptr<FakeView>> views;
    for (std::size_t i = 0; i < viewCount; ++i) {
        views.push_back(std::make_unique<FakeView>(nullptr, "view"));
        if (i > 0)
            views[i]->beneath = views[i - 1].get();
    }
    application.viewManager.current = views.empty() ? nullptr : views.back().get();
    g_application = &application;
    IApplication::setFactory(&makeApplication);

    {
        FakeAppCore core;
        core.createApp(false);
        core.initViewPort(1280, 800, true);
        core.runApp();
        // Warm-up: the reused containers reach their size.
        for (int i = 0; i < 3; ++i)
            core.renderFrame();

        const std::size_t before = kestrel::bench::allocationCount();
        long long frames = 0;
        for (auto _ : state) {
            core.renderFrame();
            ++frames;
        }
        const auto allocations = static_cast<long long>(kestrel::bench::allocationCount() - before);
        state.counters["allocs_per_frame"] =
            benchmark::Counter(frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0);
        if (allocations != 0)
            state.SkipWithError("renderFrame allocated in the steady state");
    }

    IApplication::setFactory(nullptr);
    renderer.setCommandBufferBuilder(nullptr);
    renderer.setFrameCanvas(nullptr);
}
BENCHMARK(BM_RenderFrame)->Arg(1)->Arg(8)->Arg(64);

} // namespace
