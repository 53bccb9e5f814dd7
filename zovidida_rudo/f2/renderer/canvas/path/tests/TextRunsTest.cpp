#include <string>

#include <gtest/gtest.h>

#include "f2/renderer/canvas/path/TextRuns.h"
#include "f2/renderer/canvas/path/testing/FakeGlyphSource.h"

using namespace F2::renderer::canvas::text;
namespace fake = F2::renderer::canvas::text::testing;
using F2::vec2_t;

TEST(TextRuns, invalidUtf8DecodesAsReplacementCharacters)
{
    struct Case {
        std::string bytes;
        std::u32string text;
    };
    const Case cases[] = {
        {"abc", U"abc"},
        {"\xC3\xA9", U"\u00E9"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\xFFz", U"a\uFFFDz"},
        {"\xC3", U"\uFFFD"},                  // cut short at the end
        {"\xE2\x82x", U"\uFFFDx"},            // cut short inside
        {"\xC0\xAF", U"\uFFFD\uFFFD"},        // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}, // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeUtf8(c.bytes), c.text) << c.bytes;
}

TEST(TextRuns, glyphsFromTwoTexturesGiveTwoRunsInOrder)
{
    fake::FakeGlyphSource font;
    fake::RecordingRunSink sink;
    const auto end = layoutText("ab\xF0\x9F\x98\x80", {10, 20}, -20, font, sink);
    ASSERT_EQ(sink.runs.size(), 2u);
    EXPECT_EQ(sink.runs[0].texture, &font.first);
    EXPECT_TRUE(sink.runs[0].singleChannel);
    EXPECT_EQ(sink.runs[0].quads.size(), 2u);
    EXPECT_EQ(sink.runs[1].texture, &font.second);
    EXPECT_FALSE(sink.runs[1].singleChannel);
    EXPECT_EQ(end.x, 10 + 3 * 10.0f);
    EXPECT_EQ(end.y, 20 + 16.0f);
    // Quads sit on the baseline at the pen position.
    EXPECT_EQ(sink.runs[0].quads[1].destination.left, 20.0f);
    EXPECT_EQ(sink.runs[0].quads[1].destination.bottom, 36.0f + 4.0f);
}

TEST(TextRuns, emptyTextDrawsNothingAndKerningMovesThePen)
{
    fake::FakeGlyphSource font;
    fake::RecordingRunSink sink;
    const auto end = layoutText("", {5, 5}, -10, font, sink);
    EXPECT_TRUE(sink.runs.empty());
    EXPECT_EQ(end.x, 5.0f);
    EXPECT_EQ(end.y, 5 + 8.0f);

    EXPECT_EQ(measureText("AV", -10, font).x, 9.0f);
    EXPECT_EQ(measureText("A V", -10, font).x, 15.0f);
    EXPECT_EQ(measureText("A V", -10, font).y, 12.0f);
    // A space has no texture: no quad, but the pen still moves.
    layoutText("a b", {0, 0}, -10, font, sink);
    ASSERT_EQ(sink.runs.size(), 1u);
    EXPECT_EQ(sink.runs[0].quads.size(), 2u);
    EXPECT_EQ(sink.runs[0].quads[1].destination.left, 10.0f);
}
