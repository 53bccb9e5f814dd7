#include <gtest/gtest.h>

#include "utils/platform/PlatformUtils.h"

TEST(PlatformUtilsTest, DesktopIsNotWebMobile)
{
    EXPECT_FALSE(F2::isWebMobile());
}
