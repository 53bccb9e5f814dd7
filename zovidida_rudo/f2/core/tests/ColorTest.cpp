#include "f2/core/Color.h"

#include <gtest/gtest.h>

namespace F2 {
namespace {

TEST(ColorTest, PackedLayout)
{
    Color c(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(c.packed(), 0x44332211u);
    EXPECT_EQ(Color::FromPacked(0x44332211u), c);
    static_assert(sizeof(Color) == 4);
}

TEST(ColorTest, FromCSSString)
{
    struct Case {
        const char* text;
        Color color;
        bool ok;
    };
    const Case cases[] = {
        {"rgb(300, 0, 12)", {255, 0, 12, 255}, true},
        {"rgb ( 1,2 ,3 )", {1, 2, 3, 255}, true},
        {"RGB(1,2,3)", {0, 0, 0, 0}, false},
        {"rgb(1,2,3) ", {0, 0, 0, 0}, false},
        {"rgb(1,2,1234)", {0, 0, 0, 0}, false},
        {"rgba(10,20,30,0.5)", {10, 20, 30, 128}, true},
        {"rgba(10,20,30, 0.5 )", {10, 20, 30, 128}, true},
        {"rgba(10,20,30,0.25)", {10, 20, 30, 64}, true},
        {"rgba(10,20,30,1.5)", {10, 20, 30, 255}, true},
        {"rgba(10,20,30,1)", {10, 20, 30, 255}, true},
        {"rgba(10,20,30,2)", {0, 0, 0, 0}, false},
        {"rgba(10,20,30,0.)", {0, 0, 0, 0}, false},
        {"border: 1px solid #00ff00;", {0, 255, 0, 255}, true},
        {"#abc", {170, 187, 204, 255}, true},
        {"#1234", {17, 34, 51, 68}, true},
        {"#11223344", {17, 34, 51, 68}, true},
        {"#12345", {0, 0, 0, 0}, false},
        {"#1234567", {0, 0, 0, 0}, false},
        {"#abcx", {0, 0, 0, 0}, false},
        {"#abc_", {0, 0, 0, 0}, false},
        {"#112233 #445566", {0x44, 0x55, 0x66, 255}, true}, // the last one counts
        {"#445566 #zz", {0x44, 0x55, 0x66, 255}, true},
        {"#445566\n", {0, 0, 0, 0}, false},                 // one line only; no name either
        {"darkblue", {0, 0, 0x8B, 255}, true},
        {"lightgoldenrodyellow", {0xFA, 0xFA, 0xD2, 255}, true},
        {"indianred", {0xCD, 0x5C, 0x5C, 255}, true},
        {"Red", {255, 0, 0, 255}, true},
        {"#blue", {0, 0, 255, 255}, true},
        {"a darkslategrey line", {0x2F, 0x4F, 0x4F, 255}, true}, // the longest name wins
        {"transparent", {0, 0, 0, 0}, false},
        {"", {0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(Color::FromCSSString(c.text, &ok), c.color) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
        Color::FromCSSString(c.text, nullptr);
    }
}

} // namespace
} // namespace F2
