#pragma once

namespace F2 {

// Widths of the chart tabs in the top bar, in layout units.
float getShortTabsWidth(bool first, bool second);
float getTabMargin(bool shortTabs);
float getTabWidth();

} // namespace F2
