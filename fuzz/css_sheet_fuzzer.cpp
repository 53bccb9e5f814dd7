// The style sheet parser over any text: no crash, no recursion past the nesting bound, and
// output of the shape readers rely on (every chain non-empty, ending without a relation).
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
    const std::uint64_t specificity = chain.specificity();
    check(specificity <= 0xFFFFFF);
    for (const auto& item : chain.items)
        for (const auto& inner : item.selectorList)
            checkChain(inner, depth + 1);
}

void checkValues(const std::vector<Value>& values, int depth)
{
    check(depth <= MaxNesting);
    for (const auto& value : values) {
        if (value.unit == Value::Unit::Function)
            check(!value.text.empty() && value.text.back() == '(');
        else
            check(value.arguments.empty());
        checkValues(value.arguments, depth + 1);
    }
}

void checkRules(const std::vector<Rule>& rules, int depth)
{
    check(depth <= MaxNesting);
    for (const auto& rule : rules) {
        if (rule.kind == Rule::Kind::Style)
            check(!rule.selectors.empty());
        for (const auto& chain : rule.selectors)
            checkChain(chain, 0);
        for (const auto& declaration : rule.declarations) {
            check(!declaration.property.empty());
            checkValues(declaration.values, 0);
        }
        checkRules(rule.rules, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so reading past the end shows under the sanitizers.
    auto buffer = std::make_unique<char[]>(size ? size : 1);
    std::copy(data, data + size, buffer.get());
    const auto sheet = CSSSyntax::ParseStyleSheet(std::string_view(buffer.get(), size));
    checkRules(sheet.rules, 0);
    if (!sheet.complete)
        check(sheet.rules.empty() && !sheet.errors.empty());
    return 0;
}
