// The CSS value parser and what reads its values (pens and linear gradients) over any text:
// no crash, no unbounded recursion, and values of the shapes the types promise.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "f2/core/css/CSSParser.h"
#include "f2/renderer/CanvasPaint.h"
#include "mv/utils/log/Logger.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void walk(const F2::core::css::CSSValue& value, int depth)
{
    using namespace F2::core::css;
    // The parser nests at most 32 functions; each adds at most three levels here (the
    // function, its argument list and an array argument).
    check(depth <= 3 * 32 + 1);
    switch (value.getType()) {
    case CSSValueType::Number:
        check(std::isfinite(static_cast<const CSSNumber&>(value).getValue()));
        break;
    case CSSValueType::Array:
        for (const auto& element : static_cast<const CSSArray&>(value).getValue()) {
            check(element != nullptr);
            walk(*element, depth + 1);
        }
        break;
    case CSSValueType::Function: {
        const auto& arguments = static_cast<const CSSFunction&>(value).getArguments();
        check(arguments != nullptr);
        walk(*arguments, depth + 1);
        break;
    }
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    F2::SetLogLevel(spdlog::level::off); // every refused pen logs a line
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so reading past the end shows under the sanitizers.
    auto buffer = std::make_unique<char[]>(size ? size : 1);
    std::copy(data, data + size, buffer.get());
    if (auto value = F2::core::css::CSSParser::ParseValue(buffer.get(), size))
        walk(*value, 0);
    if (size != 0) {
        F2::renderer::canvas::Pen::FromCSSString(buffer.get(), static_cast<unsigned long>(size));
        if (auto gradient = F2::renderer::canvas::Gradient::FromCSSGradient(buffer.get(), size)) {
            check(gradient->stops.size() >= 2);
            const F2::rect_t<float> rect{0, 0, 100, 50};
            for (float y : {-10.0f, 0.0f, 25.0f, 50.0f, 60.0f})
                gradient->getColor(nullptr, rect, {50.0f, y});
            gradient->getColor(nullptr, F2::rect_t<float>{}, {0.0f, 0.0f});
        }
    }
    return 0;
}
