#include <gtest/gtest.h>

#include "controllers/grid/ChartTabs.h"

using namespace F2;

TEST(ChartTabsTest, TabWidths)
{
    EXPECT_EQ(getShortTabsWidth(false, true), 115.0f);
    EXPECT_EQ(getShortTabsWidth(true, true), 115.0f);
    EXPECT_EQ(getShortTabsWidth(true, false), 149.0f);
    EXPECT_EQ(getShortTabsWidth(false, false), 48.0f);
    EXPECT_EQ(getTabMargin(true), 6.0f);
    EXPECT_EQ(getTabMargin(false), 12.0f);
    EXPECT_EQ(getTabWidth(), 134.0f);
}
