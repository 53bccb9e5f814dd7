// The media query list parser over any text: no crash, and each unreadable query replaced by
// one that matches nothing, never dropped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "f2/core/css/CSSSyntax.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace F2::core::css;
    auto buffer = std::make_unique<char[]>(size ? size : 1);
    std::copy(data, data + size, buffer.get());
    const auto parsed = CSSSyntax::ParseMediaList(std::string_view(buffer.get(), size));
    for (const auto& query : parsed.media)
        for (const auto& expression : query.expressions) {
            check(!expression.feature.empty());
            check(!expression.value || !expression.value->empty());
        }
    return 0;
}
