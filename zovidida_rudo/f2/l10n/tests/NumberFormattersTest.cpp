#include "f2/l10n/details/NumberFormatters.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "f2/l10n/FormatString.h"

namespace F2::l10n::details {
namespace {

template <typename Write>
std::string written(Write write)
{
    OutputBuffer buffer;
    write(buffer);
    return std::string(buffer.data(), buffer.size());
}

TEST(NumberFormattersTest, FixedStyles)
{
    struct Case {
        void (*format)(OutputBuffer&, double);
        double value;
        const char* out;
    };
    const Case cases[] = {
        {NumberFormatters::DefaultFormat, 3.0, "3"},
        {NumberFormatters::DefaultFormat, 0.1, "0.1"},
        {NumberFormatters::DefaultFormat, -2.5, "-2.5"},
        {NumberFormatters::DefaultFormat, 1e16, "1e+16"},
        {NumberFormatters::DefaultFormat, 0.00001, "1e-05"},
        {NumberFormatters::DefaultFormat, 123456.789, "123456.789"},
        {NumberFormatters::IntegerFormat, 3.99, "3"},
        {NumberFormatters::IntegerFormat, -3.99, "-3"},
        {NumberFormatters::IntegerFormat, 1e300, "9223372036854775807"},
        {NumberFormatters::IntegerFormat, std::nan(""), "0"},
        {NumberFormatters::ShortFormat, 1234567, "1.23457e+06"},
        {NumberFormatters::ShortFormat, 100, "100"},
        {NumberFormatters::ShortFormat, 0.5, "0.5"},
        {NumberFormatters::LongFormat, 3, "3.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written([&](OutputBuffer& b) { c.format(b, c.value); }), c.out) << c.value;
}

TEST(NumberFormattersTest, ExplicitPatterns)
{
    struct Case {
        double value;
        const char* pattern;
        const char* out;
    };
    const Case cases[] = {
        {255, "x", "ff"},
        {255.9, "x", "ff"},
        {3.14159, ".2f", "3.14"},
        {3.14159, "%.2f", "3.14"},
        {7, "05d", "00007"},
        {1234, ">8", "    1234"},
        {1234, "n", "1234"},
        {5, "B", "101"},
        {2.5, "", "2.5"},
        // Refused by fmt or by the checks: the plain value.
        {2.5, ".2d", "2.5"},
        {2.5, "z", "2.5"},
        {2.5, "}", "2.5"},
        {2.5, "{}", "2.5"},
        {2.5, ">2000000000", "2.5"},
        {2.5, ".9999", "2.5"},
        {2.5, "0123456789012345678901234567890123456789012345678901234567890", "2.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written([&](OutputBuffer& b) { NumberFormatters::ExplicitFormat(b, c.value, c.pattern); }), c.out)
            << c.pattern;
    EXPECT_EQ(written([](OutputBuffer& b) { NumberFormatters::ExplicitFormat(b, 1.5, ">256"); }).size(), 256u);
}

TEST(MoneyFormattersTest, DefaultAndShortStyles)
{
    struct Case {
        void (*format)(OutputBuffer&, double, const std::string&);
        double value;
        const char* currency;
        const char* out;
    };
    const auto D = MoneyFormatters::DefaultFormat;
    const auto S = MoneyFormatters::ShortFormat;
    const Case cases[] = {
        {D, 1234.5, "USD", "$1234.50"},
        {D, -1234.5, "USD", "-$1234.50"},
        {D, 1234.5, "AED", "1234.50 AED"},
        {D, -3, "RUB", "-3.00 \xe2\x82\xbd"},
        {D, 1000, "JPY", "\xc2\xa5" "1000"},
        {D, 0.1234567, "BTC", "\xe2\x82\xbf" "0.12345670"},
        {D, 2.5, "GBX", "p2.500000"},
        {D, 1, "ETH", "1.000000000000000000 ETH"},
        {D, 5, "", "5.00"},
        {D, 5, "XYZ", "5.00"},
        {D, -0.0, "USD", "$0.00"},
        {D, -0.001, "USD", "-$0.00"},
        {D, 0, "USD", "$0.00"},
        {S, 999.5, "USD", "$999.50"},
        {S, 1234, "USD", "$1K"},
        {S, 1500, "USD", "$2K"},
        {S, 2500000, "EUR", "\xe2\x82\xac" "3M"},
        {S, 1.5e9, "AED", "2B AED"},
        {S, 2e12, "USD", "$2MM"},
        {S, 999999, "USD", "$1000K"},
        {S, -5000, "USD", "-$5000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written([&](OutputBuffer& b) { c.format(b, c.value, c.currency); }), c.out)
            << c.value << " " << c.currency;
}

TEST(MoneyFormattersTest, LongStyleRoundsTheWholeAmount)
{
    struct Case {
        double value;
        const char* currency;
        const char* out;
    };
    const Case cases[] = {
        {1234.56, "USD", "$1234.56"},
        {1234.05, "USD", "$1234.05"},
        {-7.5, "AED", "-7.50 AED"},
        {1.999, "USD", "$2.00"},
        {-0.996, "USD", "-$1.00"},
        {1000.4, "JPY", "\xc2\xa5" "1000"},
        {999.5, "JPY", "\xc2\xa5" "1000"},
        {1.25, "ETH", "1.250000000000000000 ETH"},
        {1e19, "USD", "$10000000000000000000.00"},
        {-std::numeric_limits<double>::infinity(), "USD", "-$inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written([&](OutputBuffer& b) { MoneyFormatters::LongFormat(b, c.value, c.currency); }), c.out)
            << c.value;
}

TEST(MoneyFormattersTest, ExplicitPatternAppliesToTheNumber)
{
    struct Case {
        double value;
        const char* pattern;
        const char* currency;
        const char* out;
    };
    const Case cases[] = {
        {-1234.5, ".1f", "USD", "-$1234.5"},
        {-1234.5, "%.1f", "USD", "-$1234.5"},
        {1234.5, ".0f", "AED", "1234 AED"},
        {12, ">6", "USD", "$    12"},
        // Integer presentations, braces and overlong patterns fall back to the default style.
        {12, "d", "USD", "$12.00"},
        {12, "}{1", "AED", "12.00 AED"},
        {12, "{0}", "USD", "$12.00"},
        {12, ".1f                                                                                                                      ", "USD", "$12.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written([&](OutputBuffer& b) { MoneyFormatters::ExplicitFormat(b, c.value, c.pattern, c.currency); }),
                  c.out)
            << c.pattern;
}

TEST(MoneyFormattersTest, MessagesReachTheFormattersThroughTheirStyles)
{
    const std::string out = Format("{0,money} {0,money,short} {0,money,long} {0,money,`.1f`} {1,number,`02`}")
                                .arg(1234.5)
                                .arg(5)
                                .currency("EUR")
                                .str();
    EXPECT_EQ(out, "\xe2\x82\xac" "1234.50 \xe2\x82\xac" "1K \xe2\x82\xac" "1234.50 \xe2\x82\xac" "1234.5 05");
    // A server pattern that would break the composed format text formats the plain value.
    EXPECT_EQ(l10n::format("{0,number,`}{`}|{0,number,`%0300d`}", 7), "7|7");
}

} // namespace
} // namespace F2::l10n::details
