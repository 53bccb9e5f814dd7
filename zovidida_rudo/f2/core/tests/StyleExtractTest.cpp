#include "f2/core/StyleExtract.h"

#include <gtest/gtest.h>

namespace F2::extract {
namespace {

TEST(StyleExtractTest, ExtractValue)
{
    struct Case {
        const char* style;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"color=#fff;alpha=0.5", "color=", "#fff"},
        {"alpha=0.5; w=28", "alpha=", "0.5"},
        {"alpha=0.5; w=28", "w=", "28"},
        {"bgcolor=red;color=blue", "color=", "red"}, // found inside "bgcolor="
        {"a= x ;b=1", "a=", " x "},
        {"a=1;b=2", "", "a=1"},
        {"a=1", "b=", ""},
        {"a=", "a=", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extractValue(c.style, c.key), c.value) << c.style << " / " << c.key;
}

TEST(StyleExtractTest, AdjustColorValue)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},          {"#123", "#123"},   {"1a2b3c", "#1a2b3c"}, {"9zz", "#9zz"},
        {"blue", "#blue"}, {"Coral", "#Coral"}, {"red", "red"},        {"white", "white"},
        {"rgb(1,2,3)", "rgb(1,2,3)"},
    };
    for (const auto& [value, adjusted] : cases)
        EXPECT_EQ(adjustColorValue(value), adjusted) << value;
}

TEST(StyleExtractTest, GetColorFromStyle)
{
    struct Case {
        const char* style;
        Color color;
    };
    const Case cases[] = {
        {"", {0, 0, 0, 0}},
        {"w=28", {0, 0, 0, 255}}, // an empty colour text reads as transparent black
        {"color=ff8800", {255, 136, 0, 255}},
        {"color=#ff8800;alpha=0.5", {255, 136, 0, 128}},
        {"color=ff8800;alpha=2", {255, 136, 0, 255}},
        {"color=ff8800;alpha=-1", {255, 136, 0, 0}},
        {"color=ff8800;alpha=abc", {255, 136, 0, 0}},
        {"color=ff8800;alpha=nan", {255, 136, 0, 0}},
        {"color=ff8800;alpha=", {255, 136, 0, 255}},
        {"bgcolor=red;color=blue", {255, 0, 0, 255}}, // the trap: "color=" is found in "bgcolor="
        {"color=white;alpha=0.5; w=28", {255, 255, 255, 128}},
        {"color=rgb(1,2,3)", {1, 2, 3, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getColorFromStyle(c.style), c.color) << c.style;
}

} // namespace
} // namespace F2::extract
