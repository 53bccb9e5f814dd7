#include <gtest/gtest.h>

#include "mv/system/PlatformStrings.h"

using namespace F2;

TEST(PlatformStrings, SystemStringConversions)
{
    EXPECT_EQ(fromNSSString(static_cast<const SystemString*>(nullptr)), "");
    auto object = stdStringtoUtf8NSString("Gr\u00fc\u00df \U0001F600");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->size(), 7u); // the emoji takes two units
    EXPECT_EQ(fromNSSString(object), "Gr\u00fc\u00df \U0001F600");

    EXPECT_FALSE(stdStringtoUtf8NSString("bad \xff byte"));
    auto latin = stdStringtoNSString("caf\xe9");
    ASSERT_TRUE(latin);
    EXPECT_EQ(fromNSSString(latin), "caf\u00e9");

    const SystemString lone = {u'a', 0xD800, u'b'};
    EXPECT_EQ(fromNSSString(&lone), "a\uFFFDb");
}

TEST(PlatformStrings, Comparisons)
{
    struct Case {
        const char* a;
        const char* b;
        int caseInsensitive;
        int withCase;
    };
    const Case cases[] = {
        {"apple", "Apple", 0, -1},
        {"Apple", "apple", 0, 1},
        {"apple", "banana", -1, -1},
        {"Banana", "apple", 1, 1},
        {"\u00c9cole", "\u00e9cole", 0, 1},
        {"\u041c\u043e\u0441\u043a\u0432\u0430", "\u043c\u043e\u0441\u043a\u0432\u0430", 0, 1},
        {"abc", "abcd", -1, -1},
        {"", "", 0, 0},
        {nullptr, "", 0, 0},
        {"same", "same", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localizedCaseInsensitiveCompare(c.a, c.b), c.caseInsensitive) << (c.a ? c.a : "null") << " " << c.b;
        EXPECT_EQ(localizedCompare(c.a, c.b), c.withCase) << (c.a ? c.a : "null") << " " << c.b;
    }
}

TEST(PlatformStrings, SearchCountsUtf16Units)
{
    EXPECT_EQ(localizedSubstrIndex("App.APP/x", ".app"), 3);
    EXPECT_EQ(localizedSubstrIndex("x", ".app"), -1);
    EXPECT_EQ(localizedSubstrIndex("\U0001F600\U0001F600x.App", ".app"), 5);
    EXPECT_EQ(localizedSubstrIndex("\u00e9t\u00c9", "\u00e9"), 0);
    EXPECT_EQ(localizedSubstrIndex("abc", ""), -1);
    EXPECT_TRUE(localizedContains("Hello \u0421\u0422\u0420\u0410\u041d\u0410", "\u0441\u0442\u0440\u0430"));
    EXPECT_FALSE(localizedContains("Hello", "world"));
    EXPECT_EQ(localizedSubstrIndex("bad \xff .APP", ".app"), 6); // the bad byte counts as one character
}

TEST(PlatformStrings, TailCountsUtf16Units)
{
    EXPECT_EQ(localizedTail("abcdef", 3), "abc");
    EXPECT_EQ(localizedTail("abcdef", 10), "abcdef");
    EXPECT_EQ(localizedTail("abcdef", 0), "");
    EXPECT_EQ(localizedTail("\U0001F600b", 2), "\U0001F600");
    EXPECT_EQ(localizedTail("\U0001F600b", 1), ""); // never half a pair
    EXPECT_EQ(localizedTail("\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9");
}

TEST(PlatformStrings, FoldCaseCoversCommonScripts)
{
    EXPECT_EQ(foldCase(U'A'), U'a');
    EXPECT_EQ(foldCase(U'\u00d7'), U'\u00d7');
    EXPECT_EQ(foldCase(U'\u0141'), U'\u0142');
    EXPECT_EQ(foldCase(U'\u0100'), U'\u0101');
    EXPECT_EQ(foldCase(U'\u03a3'), U'\u03c3');
    EXPECT_EQ(foldCase(U'\u03c2'), U'\u03c3');
    EXPECT_EQ(foldCase(U'\u0401'), U'\u0451');
    EXPECT_EQ(foldCase(U'\uff21'), U'\uff41');
    EXPECT_EQ(foldCase(U'1'), U'1');
}
