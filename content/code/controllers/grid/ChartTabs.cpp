#include "controllers/grid/ChartTabs.h"

namespace F2 {

float getShortTabsWidth(bool first, bool second)
{
    if (second)
        return 115.0f;
    return first ? 149.0f : 48.0f;
}

float getTabMargin(bool shortTabs)
{
    return shortTabs ? 6.0f : 12.0f;
}

float getTabWidth()
{
    return 134.0f;
}

} // namespace F2
