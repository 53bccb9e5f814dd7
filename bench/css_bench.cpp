// The style text parser reading every style sheet of the resource folder, beside RapidJSON
// parsing a JSON text of the same size, so the figure is a ratio. Until the folder holds
// sheets, a generated sheet in the shape of ours (class and type selectors, pseudo-classes,
// media blocks, colours, lengths and gradients) stands in. Counter: allocations per parse.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include "AllocationCounter.h"
#include "f2/core/css/CSSSyntax.h"

namespace {

std::string generatedSheet(std::size_t targetSize)
{
    std::string css = "@import \"styles/palette.css\";\n:root { accent: #1f8fff; gap: 8px; }\n";
    for (int i = 0; css.size() < targetSize; ++i) {
        const std::string n = std::to_string(i);
        css += ".panel_" + n + " > button:hover, #bAction" + n
            + ".primary:down {\n"
              "    color: rgba(255, 255, 255, 0.85); background: linear-gradient(90deg, #20262e 0%, var(accent) "
              "100%);\n"
              "    h: 32; margin: 4px 8px 4px 8px; font-size: 14px; transition: opacity 200ms;\n}\n";
        css += "view_tree_row:nth-child(2n+1):not(.header) .cell_" + n
            + " { opacity: 0.6; border: 1px solid #333a44; }\n";
        if (i % 8 == 0)
            css += "@media (portrait-mode: true) and (max-width: 900), (theme: white) {\n    .panel_" + n
                + " { w: 100%; padding: 2pt 1em; }\n}\n";
    }
    return css;
}

std::vector<std::string> sheets()
{
    std::vector<std::string> texts;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(KESTREL_RESOURCES_DIR, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file() || it->path().extension() != ".css")
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        texts.push_back(text.str());
    }
    if (texts.empty())
        texts.push_back(generatedSheet(64 * 1024));
    return texts;
}

std::size_t totalSize(const std::vector<std::string>& texts)
{
    std::size_t size = 0;
    for (const auto& text : texts)
        size += text.size();
    return size;
}

// Rules as JSON: selectors and their properties, to the given size.
std::string jsonText(std::size_t targetSize)
{
    std::string json = "[";
    for (int i = 0; json.size() + 2 < targetSize; ++i) {
        if (i)
            json += ',';
        const std::string n = std::to_string(i);
        json += "{\"selector\":\".panel_" + n
            + " > button:hover\",\"color\":[255,255,255,0.85],"
              "\"margin\":[4,8,4,8],\"fontSize\":14,\"gradient\":{\"angle\":90,\"stops\":[\"#20262e\",\"#1f8fff\"]}}";
    }
    return json + "]";
}

void BM_StyleSheets_Kestrel(benchmark::State& state)
{
    const auto texts = sheets();
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = kestrel::bench::allocationCount();
        for (const auto& text : texts) {
            auto sheet = F2::core::css::CSSSyntax::ParseStyleSheet(text);
            benchmark::DoNotOptimize(sheet.rules.data());
        }
        allocations += kestrel::bench::allocationCount() - before;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalSize(texts)));
    state.counters["allocs"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.counters["bytes"] = double(totalSize(texts));
    state.counters["sheets"] = double(texts.size());
}

void BM_StyleSheets_RapidJSON(benchmark::State& state)
{
    const std::string json = jsonText(totalSize(sheets()));
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = kestrel::bench::allocationCount();
        rapidjson::Document document;
        document.Parse(json.data(), json.size());
        benchmark::DoNotOptimize(document.IsArray());
        allocations += kestrel::bench::allocationCount() - before;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
    state.counters["allocs"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.counters["bytes"] = double(json.size());
}

} // namespace

BENCHMARK(BM_StyleSheets_Kestrel);
BENCHMARK(BM_StyleSheets_RapidJSON);
