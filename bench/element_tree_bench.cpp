// Building and freeing a tree of 10,000 elements (ten levels of fan-out), beside plain new
// and delete of as many objects of the element's size.
#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "f2/core/element/UIElement.h"

namespace {

constexpr int Elements = 10000;

struct SameSize {
    alignas(F2::UIElement) unsigned char bytes[sizeof(F2::UIElement)];
};

void BuildAndFreeTree(benchmark::State& state)
{
    for (auto _ : state) {
        auto* root = new F2::UIElement;
        std::vector<F2::UIElement*> level{root};
        int made = 1;
        while (made < Elements) {
            std::vector<F2::UIElement*> next;
            for (auto* parent : level) {
                for (int i = 0; i < 10 && made < Elements; ++i, ++made) {
                    auto* child = new F2::UIElement;
                    parent->appendChild(child);
                    next.push_back(child);
                }
            }
            level.swap(next);
        }
        root->deleteLater();
        F2::ElementsDeleter deleter;
        while (F2::ElementsDeleter::pendingCount() != 0)
            deleter();
    }
    state.counters["sizeof(UIElement)"] = sizeof(F2::UIElement);
    state.SetItemsProcessed(state.iterations() * Elements);
}

void NewDeleteSameSize(benchmark::State& state)
{
    std::vector<SameSize*> objects(Elements);
    for (auto _ : state) {
        for (auto& o : objects)
            o = new SameSize;
        benchmark::DoNotOptimize(objects.data());
        for (auto* o : objects)
            delete o;
    }
    state.counters["sizeof(UIElement)"] = sizeof(F2::UIElement);
    state.SetItemsProcessed(state.iterations() * Elements);
}

const bool printed = [] {
    std::printf("sizeof(UIElement) = %zu bytes\n", sizeof(F2::UIElement));
    return true;
}();

} // namespace

BENCHMARK(BuildAndFreeTree)->Unit(benchmark::kMillisecond);
BENCHMARK(NewDeleteSameSize)->Unit(benchmark::kMillisecond);
