// Asking a feature flag by name through the free function (registry lookup, then the
// service's record lookup) beside a plain std::unordered_map<std::string, bool>::find of the
// same key in the same run. Goal: at most 4x the map, and no allocation ("allocs" counter).

#include <string>
#include <unordered_map>

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "f2/core/AppCoreCommon.h"
#include "f2/core/messaging/MVMessageQueueImpl.h"
#include "model/DefaultFeatures.h"
#include "services/features/FeatureFunctions.h"
#include "services/features/FeaturesService.h"

namespace {

class BenchCore : public F2::AppCoreCommon {
public:
    void restartApplication(const std::string&) const override {}
};

const std::string Key = "deposit-terms-and-conditions-checkbox";

void BM_IsFeatureEnabledFreeFunction(benchmark::State& state)
{
    BenchCore core;
    auto service = std::make_unique<F2::services::FeaturesService>();
    service->setMessageQueue(std::make_shared<F2::MVMessageQueueImpl>("bench"));
    core.getServiceManager()->startServiceImpl(std::move(service));
    const std::string_view name = Key;
    const std::size_t before = kestrel::bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(F2::isFeatureEnabled(name));
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(kestrel::bench::allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IsFeatureEnabledFreeFunction);

void BM_UnorderedMapFind(benchmark::State& state)
{
    std::unordered_map<std::string, bool> map;
    for (const auto& row : F2::getDefaultFeatures())
        map[row.name] = row.enabled;
    const std::size_t before = kestrel::bench::allocationCount();
    for (auto _ : state) {
        auto found = map.find(Key);
        benchmark::DoNotOptimize(found != map.end() && found->second);
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(kestrel::bench::allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UnorderedMapFind);

} // namespace
