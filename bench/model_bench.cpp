// Item models: reading and comparing cell values beside std::any holding the same values,
// sorting 5,000 text rows of a value list beside std::stable_sort over the bare keys, and bulk
// row inserts while 1,000 persistent indexes are registered. Heap allocations are counted by the
// shared counter (AllocationCounter.h).
#include <any>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "f2/core/model/ModelItemsList.h"

namespace {

constexpr int kValues = 1024;

// Ints, doubles, long longs and texts, in a fixed mix.
template <typename Holder>
std::vector<Holder> mixedValues()
{
    std::vector<Holder> out;
    std::mt19937 random(5);
    for (int i = 0; i < kValues; ++i) {
        const int v = static_cast<int>(random() % 100000);
        switch (i % 4) {
        case 0: out.emplace_back(v); break;
        case 1: out.emplace_back(v / 7.0); break;
        case 2: out.emplace_back(static_cast<long long>(v) - 50000); break;
        default: out.emplace_back(std::string("item ") + std::to_string(v)); break;
        }
    }
    return out;
}

double anyToDouble(const std::any& value)
{
    if (const auto* i = std::any_cast<int>(&value))
        return *i;
    if (const auto* d = std::any_cast<double>(&value))
        return *d;
    if (const auto* l = std::any_cast<long long>(&value))
        return static_cast<double>(*l);
    return 0.0;
}

int anyCompare(const std::any& a, const std::any& b)
{
    const auto* sa = std::any_cast<std::string>(&a);
    const auto* sb = std::any_cast<std::string>(&b);
    if (sa && sb)
        return sa->compare(*sb) < 0 ? -1 : (sa->compare(*sb) > 0 ? 1 : 0);
    if (sa || sb)
        return 0;
    const double x = anyToDouble(a);
    const double y = anyToDouble(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void BM_ModelValueRead(benchmark::State& state)
{
    const auto values = mixedValues<F2::ModelValue>();
    for (auto _ : state) {
        double sum = 0;
        for (const auto& value : values)
            sum += value.getDouble(0.0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_ModelValueRead);

void BM_AnyRead(benchmark::State& state)
{
    const auto values = mixedValues<std::any>();
    for (auto _ : state) {
        double sum = 0;
        for (const auto& value : values)
            sum += anyToDouble(value);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_AnyRead);

void BM_ModelValueCompare(benchmark::State& state)
{
    const auto values = mixedValues<F2::ModelValue>();
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i + 4 < kValues; ++i)
            sum += values[static_cast<std::size_t>(i)].compare(values[static_cast<std::size_t>(i + 4)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kValues - 4));
}
BENCHMARK(BM_ModelValueCompare);

void BM_AnyCompare(benchmark::State& state)
{
    const auto values = mixedValues<std::any>();
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i + 4 < kValues; ++i)
            sum += anyCompare(values[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i + 4)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kValues - 4));
}
BENCHMARK(BM_AnyCompare);

std::vector<std::string> textKeys(int count)
{
    std::vector<std::string> keys;
    std::mt19937 random(11);
    for (int i = 0; i < count; ++i)
        keys.push_back("row " + std::to_string(random() % 1000000));
    return keys;
}

void BM_ItemsListSort5000(benchmark::State& state)
{
    const auto keys = textKeys(5000);
    F2::ModelItemsList list;
    for (auto _ : state) {
        state.PauseTiming();
        list.setStringList(keys, F2::Role::Display);
        state.ResumeTiming();
        list.sort(0, F2::ModelBase::Ascending);
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_ItemsListSort5000)->Unit(benchmark::kMillisecond);

void BM_StdStableSort5000(benchmark::State& state)
{
    const auto keys = textKeys(5000);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> copy = keys;
        state.ResumeTiming();
        std::stable_sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_StdStableSort5000)->Unit(benchmark::kMillisecond);

// 100 single-row inserts at the top of a 2,000-row list holding 1,000 persistent indexes: each
// insert shifts every one of them.
void BM_BulkInsertWithPersistentIndexes(benchmark::State& state)
{
    std::size_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        F2::ModelItemsList list;
        list.insertRows(0, 2000, {});
        std::vector<F2::ModelIndexPersistent> held;
        held.reserve(1000);
        for (int r = 0; r < 2000; r += 2)
            held.emplace_back(list.getIndex(r, 0, {}));
        const std::size_t before = kestrel::bench::allocationCount();
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i)
            list.insertRows(0, 1, {});
        state.PauseTiming();
        allocations += kestrel::bench::allocationCount() - before;
        benchmark::DoNotOptimize(held.back().getRow());
        held.clear();
        state.ResumeTiming();
    }
    state.counters["allocs_per_insert"] =
        benchmark::Counter(static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * 100));
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_BulkInsertWithPersistentIndexes)->Unit(benchmark::kMillisecond);

} // namespace
