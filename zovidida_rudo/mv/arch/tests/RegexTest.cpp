#include "mv/arch/Regex.h"

#include <gtest/gtest.h>

#include <mutex>

#include "mv/utils/log/testing/LogCapture.h"

namespace F2 {
namespace {

class RegexTest : public ::testing::Test {
protected:
    F2::testing::LogCapture log;
};

TEST_F(RegexTest, EmptyPatternIsInvalidAndSilent)
{
    regex re("");
    EXPECT_FALSE(re.isValid());
    regex::match_result result;
    EXPECT_FALSE(re.match("", result));
    EXPECT_FALSE(re.search("abc", result));
    EXPECT_FALSE(re.rsearch("abc", result));
    EXPECT_EQ(re.count("abc"), 0u);
    EXPECT_FALSE(result.ready());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(RegexTest, CompileErrorLogsOneLine)
{
    regex re("a(b");
    EXPECT_FALSE(re.isValid());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Error compiling 'a(b' at symbol 3: [", 0), 0u) << log.lines()[0];
    regex::match_result result;
    EXPECT_FALSE(re.search("a(b", result));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(RegexTest, MatchIsAnchoredAtBothEndsSearchIsNot)
{
    regex re("a+");
    regex::match_result result;
    EXPECT_FALSE(re.match("baaa", result));
    EXPECT_FALSE(re.match("aaab", result));
    EXPECT_FALSE(result.ready());
    ASSERT_TRUE(re.search("baaa", result));
    EXPECT_TRUE(result.ready());
    EXPECT_EQ(result.str(0), "aaa");
    EXPECT_EQ(result.position(0), 1);
    EXPECT_EQ(result.prefix().str(), "b");
    EXPECT_TRUE(result.suffix().empty());
    EXPECT_EQ(result.position(5), 4); // past the groups: the end of the match
    ASSERT_TRUE(re.match("aaa", result));
    EXPECT_EQ(result.length(0), 3u);
}

TEST_F(RegexTest, UnsetGroupIsUnmatched)
{
    regex re("(x)?y");
    regex::match_result result;
    ASSERT_TRUE(re.search("y", result));
    EXPECT_EQ(result.size(), 2u);
    EXPECT_FALSE(result[1].matched);
    EXPECT_EQ(result.length(1), 0u);
    EXPECT_TRUE(result.str(1).empty());
    EXPECT_EQ(result.position(1), -1);
    EXPECT_FALSE(result[7].matched);
}

TEST_F(RegexTest, FailedMatchKeepsThePreviousResult)
{
    regex re("b");
    regex::match_result result;
    std::string text = "abc";
    ASSERT_TRUE(re.search(text, result));
    EXPECT_FALSE(re.search("xyz", result));
    EXPECT_EQ(result.str(0), "b");
    EXPECT_EQ(result.position(0), 1);
}

TEST_F(RegexTest, RsearchAndCountWalkNonOverlappingMatches)
{
    regex re("ab");
    regex::match_result result;
    std::string text = "abxab";
    ASSERT_TRUE(re.rsearch(text, result));
    EXPECT_EQ(result.position(0), 3);
    EXPECT_EQ(result.prefix().str(), "abx");
    EXPECT_EQ(re.count(text), 2u);
    EXPECT_EQ(regex("aa").count("aaaaa"), 2u);
    EXPECT_FALSE(re.rsearch("xyz", result));
}

TEST_F(RegexTest, EmptyMatchesStepForwardAndEnd)
{
    struct Case {
        const char* pattern;
        const char* text;
        size_t count;
        std::ptrdiff_t lastPosition;
    };
    const Case cases[] = {
        {"x*", "abc", 3, 2},          // one empty match before each character
        {"x*", "", 1, 0},             // the empty text still matches once
        {"a*", "baab", 3, 3},         // empty, "aa", then empty at "b"
        {"(?=b)", "abab", 2, 3},      // lookahead only
        {"x*", "\xC3\xA9\xC3\xA9", 2, 2}, // steps a whole UTF-8 character, never half of one
    };
    for (const auto& c : cases) {
        regex re(c.pattern);
        ASSERT_TRUE(re.isValid()) << c.pattern;
        EXPECT_EQ(re.count(c.text), c.count) << c.pattern << " on " << c.text;
        regex::match_result result;
        ASSERT_TRUE(re.rsearch(c.text, result)) << c.pattern;
        EXPECT_EQ(result.position(0), c.lastPosition) << c.pattern << " on " << c.text;
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(RegexTest, CatastrophicPatternHitsTheLimitAndLogs)
{
    regex re("(a+)+$");
    regex::match_result result;
    std::string text(40, 'a');
    text += 'b';
    EXPECT_FALSE(re.search(text, result));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Match failed: [", 0), 0u) << log.lines()[0];
}

// Each pattern completes under the library's own limits (the last two even match) and is
// stopped by exactly one of ours.
TEST_F(RegexTest, EachOwnLimitStopsAPatternTheLibraryDefaultsLetThrough)
{
    std::string manyGroups;
    for (int i = 0; i < 300; ++i)
        manyGroups += "()";
    const struct {
        std::string pattern;
        std::string text;
        std::string error;
    } cases[] = {
        // About seven million backtracking steps: over ours, under the library's ten million.
        {"(a+)+$", "x" + std::string(21, 'a') + "b", "match limit"},
        // One backtracking frame per character: deeper than ours, small enough for our heap.
        {"(?:a|b)*c", std::string(260000, 'a') + "c", "depth limit"},
        // Frames made large by many groups: the heap runs out long before the depth limit.
        {manyGroups + "(?:a|b)*c", std::string(60000, 'a') + "c", "heap limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        log.clear();
        regex re(c.pattern);
        ASSERT_TRUE(re.isValid());
        regex::match_result result;
        EXPECT_FALSE(re.search(c.text, result));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.error), std::string::npos) << log.lines()[0];
    }
}

TEST_F(RegexTest, Utf8ModeAndByteMode)
{
    regex utf(".");
    regex::match_result result;
    ASSERT_TRUE(utf.match("\xC3\xA9", result));
    EXPECT_EQ(result.length(0), 2u);
    EXPECT_FALSE(utf.search("\xFF", result)); // invalid UTF-8 is a logged match error
    EXPECT_EQ(log.lines().size(), 1u);

    regex bytes(".", regex::Encoding::Bytes);
    ASSERT_TRUE(bytes.search("\xFF", result));
    EXPECT_EQ(bytes.count("\xC3\xA9"), 2u);
}

TEST_F(RegexTest, CopiesAndMovesKeepWorkingPatterns)
{
    regex original("(\\d+)-(\\d+)");
    regex copy(original);
    regex assigned;
    assigned = original;
    assigned = assigned; // self-assignment keeps the pattern
    regex moved(std::move(copy));
    EXPECT_FALSE(copy.isValid());

    regex other("zzz");
    other = std::move(moved); // swaps
    EXPECT_TRUE(moved.isValid());

    regex::match_result result;
    for (const regex* re : {&original, &assigned, &other}) {
        ASSERT_TRUE(re->search("x12-345y", result));
        EXPECT_EQ(result.str(2), "345");
    }
    EXPECT_TRUE(moved.search("zzz", result));

    original.reset();
    EXPECT_FALSE(original.isValid());
    EXPECT_TRUE(assigned.search("1-2", result));
}

} // namespace
} // namespace F2
