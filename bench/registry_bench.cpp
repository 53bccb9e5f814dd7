// One contract lookup of the registry (its lock and one probe) beside an unlocked
// std::unordered_map::find of the same key in the same run.
// Goal: at most 3x the plain find and under 50 ns uncontended, with no allocation.

#include <memory>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "services/registry/ServiceManager.h"

namespace {

using F2::services::IService;
using F2::services::ServiceContract;
using F2::services::ServiceManager;

template <int N>
class IContract : public IService {};

// A service declaring one of the 20 contracts, as a registry of a running client holds.
template <int N>
class Service : public IContract<N> {
public:
    const std::vector<ServiceContract>& getContracts() const override
    {
        static const std::vector<ServiceContract> contracts{ServiceContract::GetContract<IContract<N>>()};
        return contracts;
    }
    const char* getServiceName() const override { return "Service"; }
    bool start(ServiceManager*) override { return true; }
    void stop() override {}
    void* getContractPointer(const ServiceContract&) override { return static_cast<IContract<N>*>(this); }
};

template <int... Ns>
void fill(ServiceManager& manager, std::integer_sequence<int, Ns...>)
{
    (manager.startService<Service<Ns>>(), ...);
}

void BM_RegistryLookup(benchmark::State& state)
{
    ServiceManager manager;
    fill(manager, std::make_integer_sequence<int, 20>{});
    const ServiceContract wanted = ServiceContract::GetContract<IContract<7>>();
    const auto before = kestrel::bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.getContractPointer(wanted));
    state.counters["allocations"] = static_cast<double>(kestrel::bench::allocationCount() - before);
}
BENCHMARK(BM_RegistryLookup);

void BM_PlainMapFind(benchmark::State& state)
{
    std::unordered_map<ServiceContract, void*, F2::services::ServiceContractHash> table;
    table.max_load_factor(1.0f);
    ServiceManager manager;
    fill(manager, std::make_integer_sequence<int, 20>{});
    int slot = 0;
    auto add = [&](ServiceContract contract) { table.emplace(contract, &slot); };
    [&]<int... Ns>(std::integer_sequence<int, Ns...>) {
        (add(ServiceContract::GetContract<IContract<Ns>>()), ...);
    }(std::make_integer_sequence<int, 20>{});
    const ServiceContract wanted = ServiceContract::GetContract<IContract<7>>();
    for (auto _ : state) {
        auto found = table.find(wanted);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainMapFind);

} // namespace
