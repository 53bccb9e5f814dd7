// Price cells format every frame: toStringFixed against the bare std::to_chars it builds
// on (the ratio is the cost of the string and the zero trimming) and against fmt.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <random>
#include <vector>

#include <fmt/format.h>

#include "mv/utils/MVStringUtils.h"

namespace {

// Prices of a quote screen: a few digits before the point, 2 to 6 after.
const std::vector<double>& prices()
{
    static const std::vector<double> values = [] {
        std::mt19937_64 random(42);
        std::uniform_real_distribution<double> price(0.5, 60000.0);
        std::vector<double> v(4096);
        for (double& x : v)
            x = price(random);
        return v;
    }();
    return values;
}

void BM_toStringFixed(benchmark::State& state)
{
    const auto& values = prices();
    const auto decimals = static_cast<size_t>(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        std::string text = F2::MVStringUtils::toStringFixed(values[i++ & 4095], decimals);
        benchmark::DoNotOptimize(text);
    }
}

void BM_toChars(benchmark::State& state)
{
    const auto& values = prices();
    const auto decimals = static_cast<int>(state.range(0));
    size_t i = 0;
    std::array<char, 64> buffer;
    for (auto _ : state) {
        auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), values[i++ & 4095],
                                    std::chars_format::fixed, decimals);
        benchmark::DoNotOptimize(result.ptr);
        benchmark::ClobberMemory();
    }
}

void BM_toCharsIntoString(benchmark::State& state)
{
    const auto& values = prices();
    const auto decimals = static_cast<int>(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        std::array<char, 64> buffer;
        auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), values[i++ & 4095],
                                    std::chars_format::fixed, decimals);
        std::string text(buffer.data(), result.ptr);
        benchmark::DoNotOptimize(text);
    }
}

void BM_fmtFixed(benchmark::State& state)
{
    const auto& values = prices();
    const auto decimals = static_cast<int>(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        std::string text = fmt::format("{:.{}f}", values[i++ & 4095], decimals);
        benchmark::DoNotOptimize(text);
    }
}

} // namespace

BENCHMARK(BM_toStringFixed)->Arg(2)->Arg(5);
BENCHMARK(BM_toChars)->Arg(2)->Arg(5);
BENCHMARK(BM_toCharsIntoString)->Arg(2)->Arg(5);
BENCHMARK(BM_fmtFixed)->Arg(2)->Arg(5);
