// The selector list parser over any text: no crash, bounded nesting, and chains that are
// non-empty with a relation on every compound but the leftmost.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "f2/core/css/CSSSyntax.h"

namespace {

using namespace F2::core::css;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkChain(const SelectorChain& chain, int depth)
{
    check(depth <= MaxNesting);
    check(!chain.items.empty());
    check(chain.items.back().relation == SelectorRelation::None);
    for (const auto& item : chain.items) {
        if (item.match == SelectorMatch::Tag)
            check(!item.name.empty());
        for (const auto& inner : item.selectorList)
            checkChain(inner, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto buffer = std::make_unique<char[]>(size ? size : 1);
    std::copy(data, data + size, buffer.get());
    const auto parsed = CSSSyntax::ParseSelectors(std::string_view(buffer.get(), size));
    // Either a list or the errors that refused it.
    check(parsed.selectors.empty() || parsed.errors.empty());
    for (const auto& chain : parsed.selectors)
        checkChain(chain, 0);
    return 0;
}
