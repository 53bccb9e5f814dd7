#include "mv/utils/unicode/Utf8Reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace F2 {
namespace {

std::vector<std::uint32_t> readAll(const std::string& text)
{
    Utf8Reader reader(text);
    std::vector<std::uint32_t> out;
    while (reader.isReading()) {
        out.push_back(reader.readSymbol());
    }
    return out;
}

TEST(Utf8Reader, OffsetsOfOneThreeByteSequence)
{
    const std::string euro = "\xE2\x82\xAC";
    Utf8Reader reader(euro);
    std::uint32_t start = 99;
    std::uint32_t end = 99;
    ASSERT_TRUE(reader.isReading());
    EXPECT_EQ(reader.readSymbol(start, end), 0x20ACu);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
    EXPECT_FALSE(reader.isReading());
}

TEST(Utf8Reader, OffsetsAcrossMixedText)
{
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z";
    Utf8Reader reader(text);
    struct Expected {
        std::uint32_t codePoint, start, end;
    } expected[] = {{'a', 0, 1}, {0xE9, 1, 3}, {0x1F600, 3, 7}, {'z', 7, 8}};
    for (const Expected& e : expected) {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        ASSERT_TRUE(reader.isReading());
        EXPECT_EQ(reader.readSymbol(start, end), e.codePoint);
        EXPECT_EQ(start, e.start);
        EXPECT_EQ(end, e.end);
    }
    EXPECT_FALSE(reader.isReading());
}

TEST(Utf8Reader, InvalidInputBecomesReplacementCharacters)
{
    constexpr std::uint32_t R = Utf8Reader::kReplacementCharacter;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::uint32_t> out;
    } cases[] = {
        {"empty", "", {}},
        {"cut three-byte", "\xE2\x82", {R}},
        {"cut four-byte then ASCII", "\xF0\x9F\x98" "a", {R, 'a'}},
        {"lone continuation", "\x80" "b", {R, 'b'}},
        {"overlong two-byte", "\xC0\xAF", {R, R}},
        {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
        {"encoded surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"bad lead", "\xFF\xFE", {R, R}},
        {"highest", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"NUL is a character", std::string("\0", 1), {0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readAll(c.bytes), c.out) << c.name;
    }
}

TEST(Utf8Reader, NothingPastTheEndIsRead)
{
    // The view stops inside a sequence that continues in memory beyond it.
    const std::string backing = "\xE2\x82\xAC";
    Utf8Reader reader(std::string_view(backing.data(), 2));
    EXPECT_EQ(reader.readSymbol(), Utf8Reader::kReplacementCharacter);
    EXPECT_FALSE(reader.isReading());
}

} // namespace
} // namespace F2
