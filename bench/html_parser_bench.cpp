// The rich-text parser building its tag tree for news-like documents of about 5 KB and 50 KB,
// beside Gumbo's own parse of the same texts (which our parser runs inside it), so the figure
// is a ratio. Counters: the C++ allocations our tree makes per document ("allocs"), and the
// allocations Gumbo makes per parse, counted through its allocator hook ("gumbo_allocs").
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include <gumbo.h>

#include "f2/core/html/Parser.h"

namespace {

std::atomic<long> g_gumboAllocations{0};

void* countingAllocator(void*, size_t size)
{
    g_gumboAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

void countingDeallocator(void*, void* pointer) { std::free(pointer); }

// A chat or news text: headings, paragraphs with inline styles, links, lists and images.
std::string document(size_t targetSize)
{
    std::string html = "<html><head><title>News</title></head><body>";
    for (int i = 0; html.size() < targetSize; ++i) {
        html += "<h3>Market update " + std::to_string(i) + "</h3>";
        html += "<p style=\"color: #336699; font-size: 14px\">Shares of <b>ACME</b> rose "
                "<span style=\"color:green\">2.5%</span> after the <a href=\"https://example.com/n/" +
                std::to_string(i) + "\">report</a>.\nAnalysts&nbsp;expect more &amp; better.</p>";
        html += "<ul><li>First point</li><li>Second <i>point</i></li><li><code>code</code></li></ul>";
        html += "<div><img src=\"img" + std::to_string(i) + ".png\" width=\"120\" height=\"80\"><br></div>";
    }
    html += "</body></html>";
    return html;
}

void BM_ParserTagTree(benchmark::State& state)
{
    const std::string html = document(static_cast<size_t>(state.range(0)));
    long allocations = 0;
    for (auto _ : state) {
        const long before = static_cast<long>(kestrel::bench::allocationCount());
        F2::html::Parser parser(html, true);
        benchmark::DoNotOptimize(parser.getTags().get());
        allocations += static_cast<long>(kestrel::bench::allocationCount()) - before;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
    state.counters["allocs"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.counters["bytes"] = double(html.size());
}

void BM_GumboParse(benchmark::State& state)
{
    const std::string html = document(static_cast<size_t>(state.range(0)));
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    options.allocator = countingAllocator;
    options.deallocator = countingDeallocator;
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_gumboAllocations.load(std::memory_order_relaxed);
        GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
        benchmark::DoNotOptimize(output);
        gumbo_destroy_output(&options, output);
        allocations += g_gumboAllocations.load(std::memory_order_relaxed) - before;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
    state.counters["gumbo_allocs"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.counters["bytes"] = double(html.size());
}

BENCHMARK(BM_GumboParse)->Arg(5 * 1024)->Arg(50 * 1024);
BENCHMARK(BM_ParserTagTree)->Arg(5 * 1024)->Arg(50 * 1024);

} // namespace

