#include <gtest/gtest.h>

#include "AllocationCount.h"
#include "f2/renderer/fonts/ThaiCutter.h"
#include "f2/renderer/fonts/testing/FakeFontPlatform.h"

namespace F2 {
namespace {

// A small dictionary: "ไป" go, "ไปรษณีย์" post office, "กิน" eat, "ข้าว" rice, "มา" come.
const char* const kDictionary = "ไป\r\nไปรษณีย์\nกิน\n\nข้าว\nมา\nabc\nกขx\n";
constexpr unsigned ZWSP = 0x200B;

class ThaiCutterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform.resources["thaidictionary.txt"] = kDictionary;
        ASSERT_TRUE(cutter.addWordsFromFile("thaidictionary.txt"));
    }
    testing::FakeFontPlatform platform;
    testing::ScopedFontPlatform installed{&platform};
    ThaiCutter cutter;
};

TEST_F(ThaiCutterTest, WordBreaksTable)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"hello world", "hello world"},
        {"กินข้าว", "กิน\u200Bข้าว"},
        {"ฉันกินข้าว", "ฉัน\u200Bกิน\u200Bข้าว"},
        {"aกินb", "a\u200Bกิน\u200Bb"},
        // Longest match, no backtracking.
        {"ไปรษณีย์มา", "ไปรษณีย์\u200Bมา"},
        {"ไปมา", "ไป\u200Bมา"},
        {"", ""},
        // Invalid UTF-8 is read as "?" and cutting goes on.
        {"\xff\xfeกิน", "??\u200Bกิน"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutter.addWordBreaksUtf8(c.text, ZWSP), c.expected) << c.text;
}

TEST_F(ThaiCutterTest, BadWordsAreRejectedAndGroupsKeepTheirLengths)
{
    EXPECT_EQ(cutter.cut(std::string("abc")), std::vector<std::u32string>{U"abc"});
    // "กขx" had a Latin letter: the group of "ก" holds only "กิน".
    bool isWord = false;
    EXPECT_EQ(cutter.getNextWord(U"กข", 0, isWord), U"ก");
    EXPECT_FALSE(isWord);
    EXPECT_EQ(cutter.getNextWord(U"xxกิน", 2, isWord), U"กิน");
    EXPECT_TRUE(isWord);
    EXPECT_EQ(cutter.getNextThaiSymbolIndex(U"abc", 0), 3u);
    EXPECT_EQ(cutter.getNextThaiSymbolIndex(U"abc", 7), 7u);
    EXPECT_EQ(cutter.getNonThaiSymbolIndex(U"กกa", 0, 10), 2u);
    EXPECT_EQ(cutter.getNonThaiSymbolIndex(U"กก", 0, 1), 1u);
}

TEST_F(ThaiCutterTest, TextWithoutThaiAllocatesOnlyTheResult)
{
    const std::u32string latin = U"A long line of Latin text with no Thai in it at all";
    testing::AllocationScope scope;
    const std::u32string result = cutter.addWordBreaks(latin, ZWSP);
    EXPECT_LE(scope.count(), 1u);
    EXPECT_EQ(result, latin);
}

TEST(ThaiCutterEmpty, EmptyDictionaryAndMissingFiles)
{
    testing::FakeFontPlatform platform;
    testing::ScopedFontPlatform installed{&platform};
    ThaiCutter cutter;
    EXPECT_TRUE(cutter.isDictionaryEmpty());
    EXPECT_TRUE(cutter.cut(std::string("กินข้าว")).empty());
    EXPECT_EQ(cutter.addWordBreaks(std::u32string(U"กินข้าว"), ZWSP), U"กินข้าว");
    EXPECT_FALSE(cutter.addWordsFromFile("thaidictionary.txt"));
    platform.resources["empty.txt"] = "";
    EXPECT_FALSE(cutter.addWordsFromFile("empty.txt"));
    // A group whose words share one length still matches.
    cutter.addWord(std::string("กิน"));
    cutter.addWord(std::string("กัน"));
    EXPECT_EQ(cutter.convertParts(cutter.cut(std::string("กันกิน"))), (std::vector<std::string>{"กัน", "กิน"}));
}

} // namespace
} // namespace F2
