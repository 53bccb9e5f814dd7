#include "mv/utils/unicode/Unicode.h"

#include <gtest/gtest.h>

namespace F2::unicode {
namespace {

struct Expect {
    std::uint32_t codePoint;
    bool value;
};

void check(const char* name, bool (*fn)(std::uint32_t), std::initializer_list<Expect> cases)
{
    for (const Expect& e : cases) {
        EXPECT_EQ(fn(e.codePoint), e.value) << name << " U+" << std::hex << e.codePoint;
    }
}

TEST(UnicodeClasses, Tables)
{
    check("is_space", is_space,
          {{0x00A0, false}, {0x200B, true}, {0x3000, true}, {0x0009, true}, {0x000B, false},
           {0x205F, true}, {0x202F, false}, {0x1680, false}});
    check("is_valid_input", is_valid_input,
          {{0x0009, false}, {0x000A, false}, {0x0080, false}, {0x0E00, false}, {0x0020, true},
           {0x007F, true}, {0x0E01, true}, {0x1F600, true}, {0xFE0F, true}, {0x1F650, false},
           {0x1F700, false}, {0x05D0, false}, {0xFFFF, true}, {0x10000, false}});
    check("is_emoji", [](std::uint32_t c) { return is_emoji(c); },
          {{0x2700, true}, {0x27BF, true}, {0x27C0, false}, {0x1F650, false}, {0x1F9FF, true}});
    check("is_line_break", is_line_break, {{0x000A, true}, {0x000D, true}, {0x2028, false}});
    check("is_minus_or_hyphen", is_minus_or_hyphen,
          {{0x002D, true}, {0x2212, true}, {0xFE63, true}, {0x2011, false}});
    check("is_word_break", is_word_break,
          {{0x0020, true}, {0x002D, true}, {0x005F, true}, {0x0000, true}, {0x0041, false},
           {0x007A, false}, {0x0035, false}, {0x00E9, false}, {0x3000, false}});
    check("is_combining_diacritical_marks", is_combining_diacritical_marks,
          {{0x20F0, true}, {0x20F1, false}, {0x1ABF, false}, {0x0300, true}, {0xFE2F, true}});
    check("cjk::is_fullwidth_punctuation", cjk::is_fullwidth_punctuation,
          {{0x3002, true}, {0xFF1F, true}, {0xFF1E, false}});
    check("cjk::is_leading", cjk::is_leading,
          {{0x0028, true}, {0x300C, true}, {0xFFE6, true}, {0x0029, false}});
    check("cjk::is_following", cjk::is_following,
          {{0x0029, true}, {0x3002, true}, {0x31F5, true}, {0xFF64, true}, {0x0028, false}});
    EXPECT_FALSE(cjk::is_overflow(0x3002));
    EXPECT_EQ(get_zerowidth_space(), 0x200Bu);
}

TEST(UnicodeClasses, Scripts)
{
    struct Case {
        std::uint32_t codePoint;
        int script;
    } cases[] = {
        {0x0020, script::Common}, {0x0041, script::Latin},   {0x4E00, script::Han},
        {0x3041, script::Hiragana}, {0x30A1, script::Katakana}, {0xAC00, script::Hangul},
        {0x30FC, script::Common}, {0x3000, script::Common},  {0x1F923, script::None},
        {0x10FFFF, script::None}, {0x0E01, script::Thai},    {0x0301, script::Inherited},
        {0x0378, script::None},   // unassigned
        {0x08B6, script::None},   // Arabic, but added after 8.0
        {0x9FD5, script::Han},    {0x9FD6, script::None},    // the end of Han in 8.0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get_character_script(c.codePoint), c.script) << std::hex << c.codePoint;
    }

    const auto rows = char_to_script_map();
    EXPECT_EQ(rows.size(), 823u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // Touching rows of one script would have been joined.
        ASSERT_LT(rows[i - 1].last, rows[i].first);
        ASSERT_FALSE(rows[i - 1].last + 1 == rows[i].first && rows[i - 1].script == rows[i].script);
    }
}

} // namespace
} // namespace F2::unicode
