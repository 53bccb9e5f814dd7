// Models that follow other models. A 5,000-row source sorted by a double column through the
// sort-filter proxy takes 100 single-row value changes per frame, beside filter plus
// std::stable_sort recomputed from scratch over the same source after the same changes (the
// proxy's layout changes per frame are counted). And isSelected over a selection of 500
// disjoint ranges beside a lookup in a grid of flags.
#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "f2/core/model/ModelFixedShape.h"
#include "f2/core/model/ModelItemsTree.h"
#include "f2/core/model/ModelSelection.h"
#include "f2/core/model/ModelSortFilterProxy.h"

namespace {

constexpr int kRows = 5000;
constexpr int kTicksPerFrame = 100;

// Prices: one double per row in one column; odd cents are filtered out by the proxy.
class Prices : public F2::ModelList {
public:
    Prices()
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> price(1.0, 1000.0);
        for (int i = 0; i < kRows; ++i)
            m_values.push_back(price(random));
    }
    F2::ModelValue getData(const F2::ModelIndex& index, std::string_view role) const override
    {
        if (!index.isValid() || role != F2::Role::Display)
            return {};
        return m_values[static_cast<std::size_t>(index.getRow())];
    }
    std::int32_t getRowCount(const F2::ModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<std::int32_t>(m_values.size());
    }
    void tick(int row, double value)
    {
        m_values[static_cast<std::size_t>(row)] = value;
        const F2::ModelIndex at = getIndex(row, 0, {});
        onDataChanged(at, at);
    }

private:
    std::vector<double> m_values;
};

bool shownPrice(double value)
{
    return static_cast<long long>(value * 100.0) % 7 != 0;
}

class PriceProxy : public F2::ModelSortFilterProxy {
public:
    explicit PriceProxy(F2::ModelBase* source)
        : ModelSortFilterProxy(source)
    {
    }
    bool filterAcceptsRow(int row, const F2::ModelIndex& parent) const override
    {
        const F2::ModelBase* src = getSourceModel();
        return shownPrice(src->getData(src->getIndex(row, 0, parent), F2::Role::Display).getDouble(0.0));
    }
};

// The same ticks for both paths: (row, new price).
std::vector<std::pair<int, double>> ticks(std::size_t count)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> row(0, kRows - 1);
    std::uniform_real_distribution<double> price(1.0, 1000.0);
    std::vector<std::pair<int, double>> out;
    for (std::size_t i = 0; i < count; ++i)
        out.emplace_back(row(random), price(random));
    return out;
}

void BM_ProxyIncrementalFrame(benchmark::State& state)
{
    Prices prices;
    PriceProxy proxy(&prices);
    proxy.sort(0, F2::ModelBase::Descending);
    std::int64_t layouts = 0;
    F2::connection_manager connections;
    connections.connect(proxy.afterLayoutChangedSignal, [&](const F2::ModelBase::PersistentList&) { ++layouts; });
    const auto changes = ticks(kTicksPerFrame * 64);
    std::size_t next = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < kTicksPerFrame; ++i) {
            const auto& [row, value] = changes[next];
            next = (next + 1) % changes.size();
            prices.tick(row, value);
        }
        ++frames;
        benchmark::DoNotOptimize(proxy.getRowCount({}));
    }
    state.counters["layout_changes_per_frame"]
        = benchmark::Counter(frames ? static_cast<double>(layouts) / static_cast<double>(frames) : 0.0);
}
BENCHMARK(BM_ProxyIncrementalFrame)->Unit(benchmark::kMicrosecond);

void BM_ProxyFromScratchFrame(benchmark::State& state)
{
    Prices prices;
    const auto changes = ticks(kTicksPerFrame * 64);
    std::size_t next = 0;
    std::vector<std::pair<F2::ModelValue, int>> rows;
    rows.reserve(kRows);
    for (auto _ : state) {
        for (int i = 0; i < kTicksPerFrame; ++i) {
            const auto& [row, value] = changes[next];
            next = (next + 1) % changes.size();
            prices.tick(row, value);
        }
        // Filter, then a stable sort by the same values the proxy compares.
        rows.clear();
        for (int r = 0; r < kRows; ++r) {
            F2::ModelValue value = prices.getData(prices.getIndex(r, 0, {}), F2::Role::Display);
            if (shownPrice(value.getDouble(0.0)))
                rows.emplace_back(std::move(value), r);
        }
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_ProxyFromScratchFrame)->Unit(benchmark::kMicrosecond);

constexpr int kRanges = 500;

void BM_SelectionIsSelected(benchmark::State& state)
{
    F2::ModelItemsTree table(2 * kRanges, 2);
    F2::ModelSelection selection(&table);
    for (int i = 0; i < kRanges; ++i)
        selection.select(table.getIndex(2 * i, i % 2, {}));
    std::mt19937 random(3);
    std::vector<F2::ModelIndex> queries;
    for (int i = 0; i < 256; ++i)
        queries.push_back(
            table.getIndex(static_cast<int>(random() % (2 * kRanges)), static_cast<int>(random() % 2), {}));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(selection.isSelected(queries[next]));
        next = (next + 1) % queries.size();
    }
    state.counters["ranges"] = static_cast<double>(selection.getRanges().size());
}
BENCHMARK(BM_SelectionIsSelected);

void BM_CellGridLookup(benchmark::State& state)
{
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(2 * kRanges * 2), 0);
    for (int i = 0; i < kRanges; ++i)
        cells[static_cast<std::size_t>(2 * i * 2 + i % 2)] = 1;
    std::mt19937 random(3);
    std::vector<std::pair<int, int>> queries;
    for (int i = 0; i < 256; ++i)
        queries.emplace_back(static_cast<int>(random() % (2 * kRanges)), static_cast<int>(random() % 2));
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& [row, column] = queries[next];
        benchmark::DoNotOptimize(cells[static_cast<std::size_t>(row * 2 + column)] != 0);
        next = (next + 1) % queries.size();
    }
}
BENCHMARK(BM_CellGridLookup);

} // namespace
