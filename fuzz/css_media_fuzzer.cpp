// The media query list parser and the media queries made from it over any text: no crash, no
// undefined number conversion, and evaluating twice with one context never reports a change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "f2/core/css/CSSSyntax.h"
#include "f2/core/ui/styles/MediaQuery.h"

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
    F2::ui::styles::MediaQuery query(parsed.media);
    F2::ui::styles::MediaQueryContext context;
    context.width = 800;
    context.height = 600;
    context.windowWidth = 1600;
    context.windowHeight = 1200;
    context.scale = 2.0f;
    query.evaluate(context);
    check(!query.evaluate(context));
    // A zero height makes the ratio infinite, or not a number with a zero width.
    context.height = 0;
    query.evaluate(context);
    context.width = 0;
    query.evaluate(context);
    check(!query.evaluate(context));
    return 0;
}
