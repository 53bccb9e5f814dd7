#pragma once

#include <cstdint>

#include "f2/renderer/fonts/MVFont.h"

namespace F2::testing {

// A font without a file whose every character advances by half the pixel height (rounded up,
// at least 1), so layouts can be checked by hand.
class FixedMetricsFont : public MVFont {
public:
    explicit FixedMetricsFont(std::uint32_t lineHeight);

    const Symbol* getRepresentation(const GlyphId& id) override;
    bool hasGlyph(const GlyphId&) override { return true; }
};

} // namespace F2::testing
