#pragma once

#include <cstdint>
#include <string>

#include "model/ZrOptionType.h"

namespace F2 {

namespace Constants::CFD {
inline constexpr char defaultCFDCategory[] = "Stock";
}

// The translated name of an instrument type as deal and order panels show it; for CFD types
// by the asset's category. "" (without asking the translations) for a type outside the table.
std::string getInstrumentTypeDisplayData(ZrOptionType type, std::int32_t assetId);
// A position number with its per-type prefix ("B12345").
std::string getPositionIdDisplayData(ZrOptionType type, std::uint64_t positionId);

bool isShortTabsSupported();
bool isShortTabsMode();

// What decides the chart-tab count: the platform, the feature and the top bar's widths.
struct TabsBarLayout {
    bool webMobile = false;
    bool shortTabs = false;
    float topScrollWidth = 0;
    float addPlotWidth = 0;
};
// The number of chart tabs that fit the main window's top bar, 1 to 9.
unsigned getMaxTabsCount();
unsigned getMaxTabsCount(const TabsBarLayout& layout);

} // namespace F2
