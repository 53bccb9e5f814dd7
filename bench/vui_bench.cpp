// Layout language: parsing every layout of the resource folder (bytes per second) beside
// RapidJSON parsing a JSON text of the same size; and building a 1,000-element layout made
// of nested templates from its cached commands (elements per second, allocations per element).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include "AllocationCounter.h"
#include "f2/core/ResourceLoader.h"
#include "f2/core/element/UIElement.h"
#include "f2/core/ui/VUIParser.h"
#include "f2/core/ui/details/Parser.h"
#include "f2/parsing/Allocator.h"
#include "mv/data/MVMemoryDataSource.h"

namespace {

// The layouts of the resource folder, repeated until there is at least 64 KiB to parse.
const std::vector<std::string>& layouts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(KESTREL_RESOURCES_DIR)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".vui")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            // The user-style file is not a layout: its blocks are parsed one by one.
            if (entry.path().filename() != "layout_styles.vui")
                found.push_back(text.str());
        }
        std::vector<std::string> repeated;
        std::size_t total = 0;
        while (!found.empty() && total < 64 * 1024)
            for (const std::string& text : found) {
                repeated.push_back(text);
                total += text.size();
            }
        return repeated;
    }();
    return texts;
}

std::size_t layoutBytes()
{
    std::size_t total = 0;
    for (const std::string& text : layouts())
        total += text.size();
    return total;
}

// A JSON text of about the same size: objects of short strings and numbers, like layout attributes.
const std::string& jsonText()
{
    static const std::string text = [] {
        const std::size_t target = layoutBytes();
        std::string out = "[";
        for (int i = 0; out.size() < target; ++i) {
            if (i)
                out += ",";
            out += "{\"type\":\"panel\",\"name\":\"pItem" + std::to_string(i) +
                   "\",\"w\":\"fill\",\"h\":\"auto\",\"margin\":[0,29,0,30],\"children\":[]}";
        }
        out += "]";
        return out;
    }();
    return text;
}

void BM_ParseLayouts_VUI(benchmark::State& state)
{
    for (auto _ : state) {
        for (const std::string& text : layouts()) {
            F2::parsing::Allocator allocator;
            F2::ui::details::Parser parser(&allocator, text.data(), text.size());
            benchmark::DoNotOptimize(parser.getCommandsList().size());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * layoutBytes()));
}
BENCHMARK(BM_ParseLayouts_VUI);

void BM_ParseLayouts_RapidJSON(benchmark::State& state)
{
    const std::string& text = jsonText();
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.IsArray());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLayouts_RapidJSON);

class Resolver : public F2::IResourceResolver {
public:
    std::map<std::string, std::string> files;
    bool supportsResourceType(F2::ResourceType) const override { return true; }
    int getPriority(F2::ResourceType) const override { return 1; }
    bool hasResource(F2::ResourceType, const std::string& name) const override { return files.count(name) != 0; }
    std::shared_ptr<F2::MVDataSource> loadResourceData(F2::ResourceType, const std::string& name) const override
    {
        const auto found = files.find(name);
        return found == files.end()
                   ? nullptr
                   : std::make_shared<F2::MVMemoryDataSource>(found->second.data(), found->second.size(), true);
    }
};

// 100 rows, each a row template holding a title template and two cell templates with
// content: ten elements per row, and the layout's own root panel.
constexpr int kRows = 100;
constexpr int kElements = kRows * 10 + 1;

void BM_BuildNestedTemplates(benchmark::State& state)
{
    Resolver resolver;
    resolver.files["t.vui"] =
        "#template title() { panel(%0) text=%1; w=fill; h=20; {} }\n"
        "#template cell() { panel(%0) w=%1; h=fill; { panel(pIcon) w=16; h=16; {} %content } }\n"
        "#template row() { panel(%0) w=fill; h=auto; contentalign=stack|horizontal; {\n"
        "    ~title(bTitle|desktop.row.title) {}\n"
        "    ~cell(pLeft|50) { panel(pA) {} panel(pB) {} }\n"
        "    panel(pGap) w=4; {}\n"
        "    ~cell(pRight|50) { panel(pC) {} }\n"
        "} }\n";
    resolver.files["layouts/templates_list.json"] = R"({"collections": ["t.vui"]})";
    std::string layout = "panel(pRoot) w=fill; h=fill; {\n";
    for (int i = 0; i < kRows - 1; ++i)
        layout += "~row(pRow" + std::to_string(i) + "|desktop.row." + std::to_string(i) + ") {}\n";
    layout += "~row(pLast|desktop.last) { }\n}\n";
    resolver.files["layouts/rows.vui"] = layout;
    F2::ResourceLoader* previous = F2::GetResourceLoader();
    F2::ResourceLoader loader(nullptr);
    loader.registerResolver(&resolver);
    F2::SetResourceLoader(&loader);
    {
        F2::ui::VUIParser parser;
        if (!parser.loadLayoutFromResource("layouts/rows.vui"))
            state.SkipWithError("the layout does not parse");
        std::size_t allocations = 0;
        std::size_t built = 0;
        for (auto _ : state) {
            auto* root = new F2::UIElement;
            const std::size_t before = kestrel::bench::allocationCount();
            parser.createLayoutFromResource(root, "layouts/rows.vui");
            allocations += kestrel::bench::allocationCount() - before;
            state.PauseTiming();
            std::vector<F2::UIElement*> pending{root};
            while (!pending.empty()) {
                F2::UIElement* element = pending.back();
                pending.pop_back();
                ++built;
                for (F2::UIElement* child : element->getChildren())
                    pending.push_back(child);
            }
            delete root;
            while (F2::ElementsDeleter::pendingCount() != 0)
                F2::ElementsDeleter{}();
            state.ResumeTiming();
        }
        // The extra element is the container the layout is built into.
        const double perIteration = static_cast<double>(built) / static_cast<double>(state.iterations()) - 1;
        if (perIteration != kElements)
            state.SkipWithError("the layout did not build all its elements");
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kElements);
        state.counters["allocations_per_element"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations() * kElements);
    }
    F2::SetResourceLoader(previous);
}
BENCHMARK(BM_BuildNestedTemplates)->Unit(benchmark::kMillisecond);

} // namespace
