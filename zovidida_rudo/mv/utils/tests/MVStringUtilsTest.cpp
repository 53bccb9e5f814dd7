#include "mv/utils/MVStringUtils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

#include <fmt/format.h>

namespace F2 {
namespace {

using S = MVStringUtils;

TEST(MVStringUtilsNumbers, IntegerParsersFollowTheCLibrary)
{
    struct Case {
        std::string_view text;
        int32_t asInt;
        uint32_t asUInt;
        int64_t asLong;
        uint64_t asULong;
    };
    const Case cases[] = {
        {"  42abc", 42, 42, 42, 42},
        {"abc", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"-", 0, 0, 0, 0},
        {"+7", 7, 7, 7, 7},
        {"\v\f\t-12", -12, 4294967284u, -12, 18446744073709551604ull},
        {"3000000000", -1294967296, 3000000000u, 3000000000, 3000000000},
        {"-1", -1, 4294967295u, -1, 18446744073709551615ull},
        {"0x1F", 0, 0, 0, 0},
        {"--5", 0, 0, 0, 0},
        {"99999999999999999999", -1, 4294967295u, std::numeric_limits<int64_t>::max(),
         std::numeric_limits<uint64_t>::max()},
        {"-99999999999999999999", 0, 4294967295u, std::numeric_limits<int64_t>::min(),
         std::numeric_limits<uint64_t>::max()},
        {"-9223372036854775808", 0, 0, std::numeric_limits<int64_t>::min(), 9223372036854775808ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(S::toInt(c.text), c.asInt);
        EXPECT_EQ(S::toUInt(c.text), c.asUInt);
        EXPECT_EQ(S::toLong(c.text), c.asLong);
        EXPECT_EQ(S::toLongLong(c.text), c.asLong);
        EXPECT_EQ(S::toULong(c.text), c.asULong);
        EXPECT_EQ(S::toULongLong(c.text), c.asULong);
    }
}

TEST(MVStringUtilsNumbers, ParsersReadOnlyTheView)
{
    std::string text = "12345";
    EXPECT_EQ(S::toInt(std::string_view(text).substr(0, 2)), 12);
    EXPECT_DOUBLE_EQ(S::toDouble(std::string_view(text).substr(1, 2)), 23.0);
}

TEST(MVStringUtilsNumbers, FloatingParsers)
{
    struct Case {
        std::string_view text;
        double value;
    };
    const Case cases[] = {
        {"1e3", 1000},  {"1,5", 1},   {" -2.5x", -2.5}, {"0x1p4", 16},  {".5", 0.5},
        {"abc", 0},     {"", 0},      {"+.25", 0.25},   {"1e999", HUGE_VAL}, {"-inf", -HUGE_VAL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::toDouble(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isnan(S::toDouble("nan")));
    EXPECT_FLOAT_EQ(S::toFloat("0.1"), 0.1f);
    EXPECT_FLOAT_EQ(S::toPercent("50%"), 50.0f);
}

// A locale with a decimal comma, from the system's locales or built into a temporary
// folder when none is installed.
class CommaLocale {
public:
    CommaLocale()
    {
        const char* previous = std::setlocale(LC_NUMERIC, nullptr);
        m_saved = previous ? previous : "C";
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            return;
        char pattern[] = "/tmp/strings-locale-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        m_folder = pattern;
        std::string command = "localedef -i de_DE -f UTF-8 " + m_folder + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        setenv("LOCPATH", m_folder.c_str(), 1);
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, m_saved.c_str());
        if (!m_folder.empty()) {
            unsetenv("LOCPATH");
            std::string command = "rm -rf " + m_folder;
            if (std::system(command.c_str()) != 0)
                ADD_FAILURE() << "could not remove " << m_folder;
        }
    }
    bool active() const { return std::localeconv()->decimal_point == std::string(","); }

private:
    std::string m_saved;
    std::string m_folder;
};

// A process that switched its C locale to one with a decimal comma must still read and
// write points.
TEST(MVStringUtilsNumbers, IndependentOfTheProcessLocale)
{
    CommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma available";
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0); // the trap is real here
    EXPECT_EQ(S::toDouble("1.5"), 1.5);
    EXPECT_EQ(S::toDouble("1,5"), 1.0);
    EXPECT_FLOAT_EQ(S::toFloat("-0.25"), -0.25f);
    EXPECT_EQ(S::toStringFixed(1.25, 2), "1.25");
    EXPECT_EQ(S::toStringFixedPoint(1234567.5, 1), "1234567.5");
    EXPECT_EQ(S::toInt("1.234"), 1);
}

TEST(MVStringUtilsNumbers, ToBool)
{
    const std::pair<std::string_view, bool> cases[] = {
        {"ON", true},   {"true", true},   {"1", true},    {"On", false},  {"", false},
        {"!", false},   {"!false", true}, {"!ON", false}, {"!!ON", true}, {"!x", true},
        {"!!", true},   {"yes", false},   {"TRUE", false}, {"!!!1", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(S::toBool(text), expected) << text;
}

TEST(MVStringUtilsNumbers, ToStringFixed)
{
    struct Case {
        double value;
        size_t decimals;
        const char* text;
    };
    const Case cases[] = {
        {2.0, 2, "2"},
        {2.5, 2, "2.50"},
        {0.0, 3, "0"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {1.005, 2, "1"}, // 1.00499... rounds to 1.00, whose zeros go
        {1.23456, 3, "1.235"},
        {-0.001, 2, "-0"},
        {1e20, 1, "100000000000000000000"},
        {std::numeric_limits<double>::infinity(), 2, "inf"},
        {-std::numeric_limits<double>::infinity(), 0, "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::toStringFixed(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
    EXPECT_EQ(S::toStringFixed(std::nan(""), 2), "nan");
    EXPECT_EQ(S::toStringFixedPoint(2.0, 3), "2.000");
    EXPECT_EQ(S::toStringFixedPoint(2.0, 0), "2");
    EXPECT_EQ(S::toStringFixedPoint(2.0, -4), "2");
}

// The fast writer must agree with the formatting library's "{:.{}f}" digit for digit.
TEST(MVStringUtilsNumbers, FixedPointAgreesWithTheFormattingLibrary)
{
    std::mt19937_64 random(12345);
    std::uniform_int_distribution<int> exponent(-12, 18);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    for (int i = 0; i < 20000; ++i) {
        double value = mantissa(random) * std::pow(10.0, exponent(random));
        int decimals = static_cast<int>(random() % 12);
        ASSERT_EQ(S::toStringFixedPoint(value, decimals), fmt::format("{:.{}f}", value, decimals))
            << value << " " << decimals;
    }
    EXPECT_EQ(S::toStringFixedPoint(1e308, 2), fmt::format("{:.{}f}", 1e308, 2));
    EXPECT_EQ(S::toStringFixedPoint(5e-324, 400), fmt::format("{:.{}f}", 5e-324, 400));
}

TEST(MVStringUtilsNumbers, MsToString)
{
    const std::pair<double, const char*> cases[] = {
        {59999, "00:59"}, {60000, "01:00"}, {3725000, "62:05"}, {5000, "00:05"}, {0, "00:00"}, {999.9, "00:00"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(S::msToString(ms), text) << ms;
    // Out of the int range: saturated instead of undefined.
    EXPECT_EQ(S::msToString(1e30), "35791394:07");
    EXPECT_EQ(S::msToString(std::nan("")), "00:00");
}

TEST(MVStringUtilsText, Split)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(S::split("a,,b", ','), (V{"a", "", "b"}));
    EXPECT_EQ(S::split("", ','), (V{""}));
    EXPECT_EQ(S::split(",", ','), (V{"", ""}));
    EXPECT_EQ(S::split("abc", ','), (V{"abc"}));
    EXPECT_EQ(S::split("a::b:::c", "::"), (V{"a", "b", ":c"}));
    EXPECT_EQ(S::split("abc", ""), (V{"abc"}));
}

TEST(MVStringUtilsText, SplitInHalf)
{
    std::string left = "x";
    std::string right = "y";
    S::splitInHalf("key=value=more", "=", left, right);
    EXPECT_EQ(left, "key");
    EXPECT_EQ(right, "value=more");
    S::splitInHalf("plain", "=", left, right);
    EXPECT_EQ(left, "plain");
    EXPECT_EQ(right, "");
    S::splitInHalf("abc", "", left, right);
    EXPECT_EQ(left, "");
    EXPECT_EQ(right, "abc");
}

TEST(MVStringUtilsText, JoinAndTrim)
{
    EXPECT_EQ(S::join({}, ','), "");
    EXPECT_EQ(S::join({"a"}, ", "), "a");
    EXPECT_EQ(S::join({"a", "", "c"}, ','), "a,,c");
    EXPECT_EQ(S::join({"a", "b"}, std::string(", ")), "a, b");

    EXPECT_EQ(S::trim("\t\r\n \n"), "");
    EXPECT_EQ(S::trim("  a b \r\n"), "a b");
    EXPECT_EQ(S::trim("\va\v"), "\va\v");
    EXPECT_EQ(S::trim(""), "");
    EXPECT_FALSE(S::symbolToBeTrimmed('\f'));
}

TEST(MVStringUtilsText, CaseFoldsAsciiOnly)
{
    std::string text = "Abc \xD0\x96\xD0\xB6 \xC3\xA9 z";
    EXPECT_EQ(S::toUpperCase(std::as_const(text)), "ABC \xD0\x96\xD0\xB6 \xC3\xA9 Z");
    EXPECT_EQ(S::toLowerCase(std::as_const(text)), "abc \xD0\x96\xD0\xB6 \xC3\xA9 z");
    S::toUpperCase(text);
    EXPECT_EQ(text, "ABC \xD0\x96\xD0\xB6 \xC3\xA9 Z");
}

TEST(MVStringUtilsText, Replace)
{
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* result;
    };
    const Case cases[] = {
        {"aab", "ab", "b", "ab"},   {"aa", "a", "aa", "aaaa"}, {"abc", "", "x", "abc"},
        {"a.b.c", ".", "", "abc"}, {"xyz", "q", "r", "xyz"},  {"%time%time", "%time", "12", "1212"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::replaced(c.text, c.from, c.to), c.result) << c.text;

    std::string text = "a-b_c d";
    S::replace(text, std::string("-_ "), '.');
    EXPECT_EQ(text, "a.b.c.d");
    S::replace(text, '.', '/');
    EXPECT_EQ(text, "a/b/c/d");

    std::string lines = "a\r\nb\nc\r";
    S::cleanLineBreaks(lines);
    EXPECT_EQ(lines, "a b c");
}

TEST(MVStringUtilsText, Affixes)
{
    EXPECT_TRUE(S::startsWith("abc", ""));
    EXPECT_TRUE(S::startsWith("abc", "ab"));
    EXPECT_FALSE(S::startsWith("ab", "abc"));
    EXPECT_TRUE(S::endsWith("abc", ""));
    EXPECT_TRUE(S::endsWith("abc", "bc"));
    EXPECT_FALSE(S::endsWith("bc", "abc"));
}

TEST(MVStringUtilsText, FullNameToInitials)
{
    EXPECT_EQ(S::fullNameToInitials("Alpha"), "Alpha");
    EXPECT_EQ(S::fullNameToInitials("Alpha Beta"), "Alpha B.");
    EXPECT_EQ(S::fullNameToInitials("Alpha Beta Gamma"), "Alpha B. G.");
    EXPECT_EQ(S::fullNameToInitials("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80"),
              "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F.");
    EXPECT_EQ(S::fullNameToInitials("Alpha  Beta"), "Alpha  B.");
    EXPECT_EQ(S::fullNameToInitials(""), "");
}

TEST(MVStringUtilsText, MatchUnicodePattern)
{
    EXPECT_TRUE(S::matchUnicodePattern("\xD0\x96\xD0\xB6", "..")); // two characters, four bytes
    EXPECT_TRUE(S::matchUnicodePattern("12345", "[0-9]+"));
    EXPECT_FALSE(S::matchUnicodePattern("12345x", "[0-9]+"));
    EXPECT_FALSE(S::matchUnicodePattern("x12345", "[0-9]+"));
    EXPECT_FALSE(S::matchUnicodePattern("a", "(")); // logs the compile error
}

} // namespace
} // namespace F2
