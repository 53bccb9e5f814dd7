// One message with two arguments through LOC and Format, beside fmt::format_to of the same
// text. Heap allocations are counted with a replaced global operator new.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "f2/l10n/FormatString.h"
#include "f2/l10n/LocalizationSeam.h"

namespace {
std::atomic<std::size_t> g_allocations{0};
}

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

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
        const std::size_t before = g_allocations.load(std::memory_order_relaxed);
        std::string out = body();
        benchmark::DoNotOptimize(out);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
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
