// Cost of one frame-start timer pass over 10,000 live timers, after a long session in
// which a million single shots have fired and been destroyed. Emptied slots are reclaimed,
// so the pass walks about as many slots as there are live timers.
//
// For scale, the same pass is measured over a list that never saw any churn; the two
// figures should be close.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "mv/utils/Timer.h"

namespace {

using F2::Timer;
using std::chrono::milliseconds;

constexpr int kLiveTimers = 10'000;
constexpr int kSingleShots = 1'000'000;
constexpr int kShotsPerFrame = 10'000;

std::vector<std::unique_ptr<Timer>> makeLiveTimers()
{
    // Started but far from due, like the count-downs and refreshes of a running client.
    std::vector<std::unique_ptr<Timer>> timers;
    timers.reserve(kLiveTimers);
    for (int i = 0; i < kLiveTimers; ++i) {
        timers.push_back(std::make_unique<Timer>([] {}, milliseconds(3'600'000), true, Timer::StartFrame));
        timers.back()->start();
    }
    return timers;
}

void runSingleShots(int count)
{
    std::int64_t fired = 0;
    for (int done = 0; done < count; done += kShotsPerFrame) {
        for (int i = 0; i < kShotsPerFrame; ++i)
            Timer::singleShot(milliseconds(0), [&fired] { ++fired; });
        Timer::processTimers(Timer::StartFrame); // registers them
        Timer::processTimers(Timer::StartFrame); // fires and destroys them
    }
    benchmark::DoNotOptimize(fired);
}

void BM_PassAfterMillionSingleShots(benchmark::State& state)
{
    auto timers = makeLiveTimers();
    runSingleShots(kSingleShots);
    Timer::processTimers(Timer::StartFrame);

    for (auto _ : state)
        Timer::processTimers(Timer::StartFrame);

    state.counters["slots"] = static_cast<double>(Timer::activeSlotCount());
    state.counters["live"] = kLiveTimers;
}
BENCHMARK(BM_PassAfterMillionSingleShots)->Unit(benchmark::kMicrosecond);

void BM_PassWithoutChurn(benchmark::State& state)
{
    auto timers = makeLiveTimers();
    Timer::processTimers(Timer::StartFrame);

    for (auto _ : state)
        Timer::processTimers(Timer::StartFrame);

    state.counters["slots"] = static_cast<double>(Timer::activeSlotCount());
    state.counters["live"] = kLiveTimers;
}
BENCHMARK(BM_PassWithoutChurn)->Unit(benchmark::kMicrosecond);

} // namespace
