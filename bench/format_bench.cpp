// One message with two arguments through LOC and Format, beside fmt::format_to of the same
// text. Heap allocations are counted by the shared counter (support/AllocationCounter.h).
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "AllocationCounter.h"

#include "f2/l10n/FormatString.h"
#include "f2/l10n/LocalizationSeam.h"

namespace {

const F2::l10n::FormatString& translations(std::string_view key)
{
    static const F2::l10n::FormatString message("You have {0} new messages from {1}");
    static const F2::l10n::FormatString empty;
    return key == "desktop.messages" ? message : empty;
}

// Runs `body` per iteration and reports the heap allocations it made on average.
template <typename Body>
void measure(benchmark::State& state, Body&& body)
{
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = kestrel::bench::allocationCount();
        std::string out = body();
        benchmark::DoNotOptimize(out);
        allocations += kestrel::bench::allocationCount() - before;
    }
    state.counters["allocs/call"] = benchmark::Counter(static_cast<double>(allocations),
                                                       benchmark::Counter::kAvgIterations);
}

const std::string kSender = "Alice";

void BM_Loc(benchmark::State& state)
{
    F2::l10n::SetProcessLocaleCode("en_US");
    F2::l10n::SetTranslationLookup(&translations);
    measure(state, [] { return F2::LOC("desktop.messages", 5, kSender); });
}
BENCHMARK(BM_Loc);

void BM_Format(benchmark::State& state)
{
    F2::l10n::SetProcessLocaleCode("en_US");
    const F2::l10n::FormatString message("You have {0} new messages from {1}");
    measure(state, [&] { return std::string(F2::l10n::Format(message).arg(5).arg(kSender)); });
}
BENCHMARK(BM_Format);

void BM_FmtFormatTo(benchmark::State& state)
{
    measure(state, [] {
        fmt::basic_memory_buffer<char, 500> buffer;
        fmt::format_to(std::back_inserter(buffer), "You have {} new messages from {}", 5, kSender);
        return std::string(buffer.data(), buffer.size());
    });
}
BENCHMARK(BM_FmtFormatTo);

} // namespace
