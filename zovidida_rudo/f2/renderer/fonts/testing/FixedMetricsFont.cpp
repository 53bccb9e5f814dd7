#include "f2/renderer/fonts/testing/FixedMetricsFont.h"

#include <algorithm>

namespace F2::testing {

FixedMetricsFont::FixedMetricsFont(std::uint32_t lineHeight) : MVFont(NoLoad{}, nullptr, "fixed")
{
    baseMetrics.lineHeight = static_cast<float>(lineHeight);
    pixelScaleFactor = 1.0f;
}

const MVFont::Symbol* FixedMetricsFont::getRepresentation(const GlyphId& id)
{
    if (const Symbol* cached = findSymbol(id.fontHeight, id.symbol))
        return cached;
    Symbol record;
    record.symbol = static_cast<std::uint32_t>(id.symbol);
    record.fontHeight = static_cast<float>(id.fontHeight);
    record.advance = static_cast<float>(std::max<std::uint64_t>((id.fontHeight + 1) / 2, 1));
    return storeSymbol(id.fontHeight, id.symbol, std::move(record));
}

} // namespace F2::testing
