#include <gtest/gtest.h>

#include <vector>

#include "f2/core/html/Css.h"
#include "f2/core/html/Cursor.h"
#include "f2/core/html/ListSettings.h"
#include "f2/core/html/WordSettings.h"
#include "f2/core/html/testing/LogRecorder.h"

namespace F2::html {
namespace {

TEST(ListSettingsTest, Markers)
{
    struct Case {
        const char* name;
        const char* declared; // null: no declaration
        ListSettings::Type parentType;
        int parentTag;
        const char* marker;
    };
    const Case cases[] = {
        {"third item of a decimal ol", nullptr, ListSettings::DECIMAL, OL, "3. "},
        {"disc ul", nullptr, ListSettings::DISC, UL, "\xE2\x80\xA2 "},
        {"inherit from a square li", "inherit", ListSettings::SQUARE, LI, "\xE2\x96\xAA "},
        {"default under an li builds no word", "default", ListSettings::SQUARE, LI, ""},
        {"li in a div", nullptr, ListSettings::DISC, DIV, ""},
        {"none", "none", ListSettings::DISC, UL, ""},
        {"circle reads as default", "circle", ListSettings::SQUARE, UL, "\xE2\x96\xAA "},
        {"own square", "square", ListSettings::DECIMAL, OL, "\xE2\x96\xAA "},
    };
    for (const auto& c : cases) {
        ListSettings list;
        list.setItemIndex(3);
        if (c.declared)
            list.readStyleType(c.declared);
        list.assign(c.parentType, c.parentTag);
        EXPECT_EQ(list.getIndexWord()->getString(), c.marker) << c.name;
    }
}

TEST(ListSettingsTest, BackToDefaultShowsTheDiscAndUnknownKeywordsReset)
{
    ListSettings list;
    EXPECT_EQ(list.readStyleType("square"), ListSettings::SQUARE);
    list.assign(ListSettings::DISC, DIV);
    EXPECT_EQ(list.getType(), ListSettings::SQUARE);
    const auto squareWord = list.getIndexWord();
    list.assign(ListSettings::DISC, DIV); // no change: the same word
    EXPECT_EQ(list.getIndexWord(), squareWord);
    EXPECT_EQ(list.readStyleType("circle"), ListSettings::DEFAULT);
    list.assign(ListSettings::DISC, DIV);
    EXPECT_EQ(list.getType(), ListSettings::DEFAULT);
    EXPECT_EQ(list.getIndexWord()->getString(), "\xE2\x80\xA2 ");

    list.initialize(ListSettings::DECIMAL);
    EXPECT_EQ(list.getIndexWord()->getString(), "0. ");
}

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Cursor::setSystemCursorHandler([this](SystemCursor c) { shown.push_back(c); });
        Cursor::resetCursor();
        shown.clear();
    }
    void TearDown() override { Cursor::setSystemCursorHandler(nullptr); }

    std::vector<SystemCursor> shown;
};

TEST_F(CursorTest, KeywordsToPlatformCursors)
{
    struct Case {
        const char* keyword;
        Cursor::Type type;
        std::vector<SystemCursor> shown;
    };
    const Case cases[] = {
        {"auto", Cursor::AUTO, {}},          {"default", Cursor::DEFAULT, {0}},
        {"pointer", Cursor::POINTER, {3}},   {"grab", Cursor::GRAB, {1}},
        {"grabbing", Cursor::GRABBING, {2}}, {"col-resize", Cursor::COL_RESIZE, {4}},
        {"row-resize", Cursor::ROW_RESIZE, {5}}, {"all-scroll", Cursor::ALL_SCROLL, {6}},
        {"text", Cursor::GRAB, {1}}, // not in the table: the earlier keyword stays
    };
    for (const auto& c : cases) {
        shown.clear();
        Cursor cursor;
        cursor.readStyle("grab");
        cursor.readStyle(c.keyword);
        cursor.assign(Cursor::POINTER);
        EXPECT_EQ(cursor.getCurrent(), c.type) << c.keyword;
        cursor.applyCursor();
        EXPECT_EQ(shown, c.shown) << c.keyword;
    }
}

TEST_F(CursorTest, InheritRestoreAndUnknown)
{
    Cursor parent;
    parent.readStyle("pointer");
    parent.assign(Cursor::AUTO);
    Cursor child;
    child.readStyle("inherit");
    child.assign(parent.getCurrent());
    child.applyCursor();
    EXPECT_EQ(shown, std::vector<SystemCursor>{3});
    EXPECT_EQ(prevSystemCursor, 3u);

    Cursor::restoreCursor();
    Cursor::restoreCursor();
    EXPECT_EQ(shown, (std::vector<SystemCursor>{3, 3, 3}));

    testing::LogRecorder log;
    shown.clear();
    Cursor::applyCursor(Cursor::INHERIT);
    EXPECT_EQ(shown, std::vector<SystemCursor>{0});
    EXPECT_EQ(prevSystemCursor, 0u);
    EXPECT_EQ(log.count("Unknown system cursor: 8"), 1u);
}

TEST(WordSettingsTest, AlignAndWrapKeywords)
{
    struct AlignCase {
        const char* text;
        VerticalAlign::Type current;
    };
    const AlignCase aligns[] = {{"top", VerticalAlign::TOP},         {"middle", VerticalAlign::MIDDLE},
                                {"baseline", VerticalAlign::BOTTOM}, {"inherit", VerticalAlign::MIDDLE},
                                {"sub", VerticalAlign::BOTTOM}};
    for (const auto& c : aligns) {
        VerticalAlign align;
        align.readStyleAlign(c.text);
        align.assign(VerticalAlign::MIDDLE);
        EXPECT_EQ(align.getCurrent(), c.current) << c.text;
    }
    WordSettings words;
    words.assignWordWrap(WordSettings::BREAK_WORD);
    EXPECT_EQ(words.getWrap(), WordSettings::BREAK_WORD);
    words.readWordWrap("normal");
    words.assignWordWrap(WordSettings::BREAK_WORD);
    EXPECT_EQ(words.getWrap(), WordSettings::NORMAL);
}

} // namespace
} // namespace F2::html
