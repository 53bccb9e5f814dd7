#include <gtest/gtest.h>

#include <limits>

#include "zrplot/ZrClock.h"

using zrplot::ZrClock;

TEST(ZrClockTest, SecondsConvertBothWaysAndSaturate)
{
    EXPECT_EQ(ZrClock::fromSeconds(1).time_since_epoch().count(), 1'000'000'000);
    EXPECT_EQ(ZrClock::fromSeconds(-2).time_since_epoch().count(), -2'000'000'000);
    EXPECT_EQ(ZrClock::toSeconds(ZrClock::time_point(ZrClock::duration(-1'500'000'000))), -1);
    EXPECT_EQ(ZrClock::toSeconds(ZrClock::fromSeconds(9'223'372'036)), 9'223'372'036);
    EXPECT_EQ(ZrClock::fromSeconds(9'223'372'037).time_since_epoch().count(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ZrClock::fromSeconds(-9'223'372'037).time_since_epoch().count(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(ZrClock::fromSeconds(std::numeric_limits<std::int64_t>::min()).time_since_epoch().count(),
              std::numeric_limits<std::int64_t>::min());
}
