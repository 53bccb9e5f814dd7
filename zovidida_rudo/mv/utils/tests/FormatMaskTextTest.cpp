#include "mv/utils/FormatMaskText.h"

#include <gtest/gtest.h>

#include "mv/utils/unicode/UString.h"

namespace F2 {
namespace {

std::string formatted(const std::string& mask, const std::string& text, bool withLiterals)
{
    return UString(FormatMaskText(mask).format(UString(text).toUTF32(), withLiterals)).toUtf8();
}

TEST(FormatMaskTextTest, Format)
{
    struct Case {
        const char* mask;
        const char* text;
        const char* withLiterals;
        const char* withoutLiterals;
    };
    const Case cases[] = {
        {"(999) 999-9999", "5551234567", "(555) 123-4567", "5551234567"},
        {"(999) 999-9999", "555", "(555) ", "555"},
        {"(999) 999-9999", "(555) 123-4567", "(555) 123-4567", "5551234567"},
        {"(999) 999-9999", "", "(", ""},
        {"99", "1a", "1", "1"},
        {"99", "123", "12", "12"},
        {">LL<LL", "abCD", "ABcd", "ABcd"},
        {">L|L<L", "aBC", "ABc", "ABc"},
        {"><|L", "A", "A", "A"},          // | wins at a shared position
        {"<>L", "A", "a", "a"},           // < wins over >
        {"00-99", "12", "00-12", "12"},
        {"##", "x", "", ""},
        {"LL", "\xC3\xA9", "", ""},       // only ASCII letters
        {"CC", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9", "\xC3\xA9"}, // C takes codes 32 to 255
        {"??", "a1", "a", "a"},
        {"AA", "\xF0\x9F\x98\x80z", "\xF0\x9F\x98\x80z", "\xF0\x9F\x98\x80z"},
        {">AA", "\xD0\xB6z", "\xD0\x96Z", "\xD0\x96Z"},
        {"", "anything", "anything", "anything"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatted(c.mask, c.text, true), c.withLiterals) << c.mask << " / " << c.text;
        EXPECT_EQ(formatted(c.mask, c.text, false), c.withoutLiterals) << c.mask << " / " << c.text;
    }
}

TEST(FormatMaskTextTest, ControlSymbols)
{
    FormatMaskText mask;
    for (char c : std::string("#9&CLAa?"))
        EXPECT_TRUE(mask.isControlSymbol(c)) << c;
    for (char c : std::string("0<>|-( b\xFF"))
        EXPECT_FALSE(mask.isControlSymbol(c)) << c;
}

TEST(FormatMaskTextTest, Positions)
{
    FormatMaskText mask("(999)");
    EXPECT_EQ(mask.getFromTextPosition(0), 1u);
    EXPECT_EQ(mask.getFromTextPosition(1), 2u);
    EXPECT_EQ(mask.getFromTextPosition(3), 5u);
    EXPECT_EQ(mask.getFromTextPosition(5), 5u);
    EXPECT_EQ(mask.getFromMaskPosition(0), 0u);
    EXPECT_EQ(mask.getFromMaskPosition(3), 2u);
    EXPECT_EQ(mask.getFromMaskPosition(99), 3u);

    FormatMaskText cased(">LL-<LL");
    EXPECT_EQ(cased.getFromTextPosition(2), 3u); // markers take no position
    EXPECT_EQ(cased.getFromMaskPosition(3), 2u);

    FormatMaskText none;
    EXPECT_EQ(none.getFromTextPosition(7), 7u);
    EXPECT_EQ(none.getFromMaskPosition(7), 0u);
    none.setMaskText("9");
    EXPECT_EQ(none.getFromTextPosition(7), 1u);
}

} // namespace
} // namespace F2
