// One frame of an asset list: 300 assets by 5 instrument types, each asked for its buyable
// expirations and whether the type is ignored, and each asset for its merged binary and turbo
// schedule. Beside it in the same run, a baseline over plain sorted bounds that finds the
// interval by binary search and computes the first expiration arithmetically. Goal: at most
// 3x the baseline and under 1 ms a frame.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "model/ZrActive.h"
#include "model/testing/ActiveFixtures.h"

using namespace F2;

namespace {

constexpr std::int64_t Day = 1767225600;
constexpr int Assets = 300;
const ZrOptionType Types[] = {ZrOptionType::BINARY, ZrOptionType::TURBO, ZrOptionType::DIGITAL, ZrOptionType::CFD,
                              ZrOptionType::FOREX};

// A week of trading days, 09:00 to 18:00, plus a night session for half the assets.
std::vector<std::pair<std::int64_t, std::int64_t>> week(int asset)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (int d = -3; d <= 3; ++d) {
        out.emplace_back(Day + d * 86400 + 9 * 3600, Day + d * 86400 + 18 * 3600);
        if (asset % 2)
            out.emplace_back(Day + d * 86400 + 19 * 3600, Day + d * 86400 + 23 * 3600);
    }
    return out;
}

struct Fixture {
    std::vector<ZrActiveDataPtr> assets;
    testing::FakeActiveServices services;
    ZrTimePoint now = zrplot::ZrClock::fromSeconds(Day + 12 * 3600 + 40);

    Fixture()
    {
        services.now = now;
        for (int a = 0; a < Assets; ++a) {
            ZrOptionList options;
            for (const auto type : Types) {
                testing::OptionTerms terms;
                terms.type = type;
                terms.schedule = week(a);
                terms.expTime = type == ZrOptionType::TURBO ? 60 : 900;
                terms.count = 5;
                terms.deadtime = 30;
                terms.specials = {{Day + 18 * 3600, "desktop.End of day"}};
                options.push_back(testing::makeOption(terms));
            }
            assets.push_back(testing::makeActive(a, std::move(options)));
        }
    }
};

// The same data as plain sorted bounds, in nanoseconds.
struct PlainOption {
    std::vector<std::int64_t> opens;
    std::vector<std::int64_t> closes;
    std::int64_t step;
    std::int32_t count;
    std::int64_t dead;
    std::vector<std::pair<std::int64_t, std::string>> specials;
};

std::vector<std::vector<PlainOption>> plain(const Fixture& f)
{
    std::vector<std::vector<PlainOption>> out;
    for (const auto& asset : f.assets) {
        std::vector<PlainOption> options;
        for (const auto& option : asset->options) {
            PlainOption p;
            for (const auto& item : option->schedule) {
                p.opens.push_back(item->open * 1'000'000'000);
                p.closes.push_back(item->close * 1'000'000'000);
            }
            std::vector<std::size_t> order(p.opens.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(), [&](auto x, auto y) { return p.opens[x] < p.opens[y]; });
            std::vector<std::int64_t> o, c;
            for (auto i : order) {
                o.push_back(p.opens[i]);
                c.push_back(p.closes[i]);
            }
            p.opens = std::move(o);
            p.closes = std::move(c);
            p.step = std::int64_t(option->expTime) * 1'000'000'000;
            p.count = option->count;
            p.dead = option->deadtime * 1'000'000'000;
            for (const auto& [s, title] : option->specialExpirations)
                p.specials.emplace_back(s * 1'000'000'000, title);
            options.push_back(std::move(p));
        }
        out.push_back(std::move(options));
    }
    return out;
}

bool plainBuyable(const PlainOption& p, std::int64_t t)
{
    // The last interval opening before t.
    const auto it = std::lower_bound(p.opens.begin(), p.opens.end(), t);
    if (it == p.opens.begin())
        return false;
    const auto i = static_cast<std::size_t>(it - p.opens.begin() - 1);
    return t <= p.closes[i];
}

void BM_AssetListFrame_Kestrel(benchmark::State& state)
{
    const Fixture f;
    const std::size_t before = kestrel::bench::allocationCount();
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& asset : f.assets) {
            for (const auto type : Types) {
                const auto option = asset->findOption(type);
                total += option->getExpirationTimes(f.now).size();
                total += asset->isIgnore(type, ZrExpTimeType::T1M, f.services) ? 1 : 0;
            }
            total += asset->getBinaryTurboSchedule().size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(kestrel::bench::allocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AssetListFrame_Kestrel)->Unit(benchmark::kMicrosecond);

void BM_AssetListFrame_Baseline(benchmark::State& state)
{
    const Fixture f;
    const auto options = plain(f);
    const std::int64_t now = f.now.time_since_epoch().count();
    const std::size_t before = kestrel::bench::allocationCount();
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& asset : options) {
            for (const auto& p : asset) {
                std::map<std::int64_t, std::string> times;
                if (plainBuyable(p, now)) {
                    const std::int64_t base = now - now % p.step;
                    const std::int64_t k = now + p.dead > base ? (now + p.dead - base + p.step - 1) / p.step : 0;
                    for (std::int32_t i = 0; i < p.count; ++i) {
                        const std::int64_t t = base + (k + i) * p.step;
                        if (plainBuyable(p, t))
                            times[t] = std::string();
                    }
                    for (const auto& [t, title] : p.specials)
                        if (plainBuyable(p, t))
                            times[t] = title;
                }
                total += times.size();
                // Ignored: closed now and nothing opens later, or the step does not match.
                const bool open = plainBuyable(p, now) || p.opens.back() >= now;
                total += !open || p.step != 60'000'000'000 ? 1 : 0;
            }
            // Binary and turbo bounds merged.
            std::vector<std::pair<std::int64_t, std::int64_t>> all;
            for (std::size_t s = 0; s < 2; ++s)
                for (std::size_t i = 0; i < asset[s].opens.size(); ++i)
                    all.emplace_back(asset[s].opens[i], asset[s].closes[i]);
            std::sort(all.begin(), all.end());
            std::vector<std::pair<std::int64_t, std::int64_t>> merged;
            for (const auto& item : all) {
                if (merged.empty() || item.first > merged.back().second)
                    merged.push_back(item);
                else
                    merged.back().second = std::max(merged.back().second, item.second);
            }
            total += merged.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(kestrel::bench::allocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AssetListFrame_Baseline)->Unit(benchmark::kMicrosecond);

} // namespace
