#include <gtest/gtest.h>

#include "f2/renderer/fonts/testing/FixedMetricsFont.h"

namespace {

// The font metrics the keyboard's tests lay their labels out with.
TEST(KeyboardFontTest, PixelHeightsAndLineWidths)
{
    F2::testing::FixedMetricsFont font(64);
    struct Case {
        float scale;
        std::uint32_t pixels;
        float widthOfThree;
    };
    for (const Case& c : {Case{-23, 23, 36}, Case{-17.5f, 18, 27}, Case{0.5f, 32, 48}, Case{-0.4f, 0, 3},
                          Case{1, 64, 96}}) {
        EXPECT_EQ(font.getPixelHeightForScale(c.scale), c.pixels) << c.scale;
        EXPECT_EQ(font.getLineWidth(F2::UString("abc"), c.scale), c.widthOfThree) << c.scale;
    }
    EXPECT_EQ(font.getLineWidth(F2::UString(), -23), 0.0f);
}

} // namespace
