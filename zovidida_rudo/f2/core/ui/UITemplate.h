#pragma once

#include <cstddef>

namespace F2::ui {
namespace details {
class VUICommandsList;
}

// A named stretch of layout commands: indexes into a command list the collection keeps alive.
struct UITemplate {
    static constexpr std::size_t kNone = ~std::size_t(0);

    const details::VUICommandsList* commands = nullptr;
    std::size_t bodyIndex = kNone;
    std::size_t paramsIndex = kNone;
    std::size_t contentIndex = kNone;
    std::size_t rootStyleIndex = kNone;
    bool hasInstantiations = false;

    bool hasBody() const noexcept { return bodyIndex != kNone; }
    bool hasParamsPlaceholder() const noexcept { return paramsIndex != kNone; }
    bool hasContentPlaceholder() const noexcept { return contentIndex != kNone; }
    bool hasRootStyle() const noexcept { return rootStyleIndex != kNone; }
};

} // namespace F2::ui
