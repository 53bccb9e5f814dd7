#include "f2/l10n/details/DurationFormatters.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "f2/l10n/FormatString.h"
#include "f2/l10n/LocalizationSeam.h"

namespace F2::l10n::details {
namespace {

using namespace std::chrono;

enum class Style { Default, Short, Long, ShortNumeric, LongNumeric };

std::string run(Style style, nanoseconds value, const std::string& locale = "en_US")
{
    OutputBuffer buffer;
    switch (style) {
    case Style::Default:
        DurationFormatters::DefaultFormat(buffer, value);
        break;
    case Style::Short:
        DurationFormatters::ShortFormat(buffer, value, locale);
        break;
    case Style::Long:
        DurationFormatters::LongFormat(buffer, value, locale);
        break;
    case Style::ShortNumeric:
        DurationFormatters::ShortNumericFormat(buffer, value);
        break;
    case Style::LongNumeric:
        DurationFormatters::LongNumericFormat(buffer, value);
        break;
    }
    return std::string(buffer.data(), buffer.size());
}

std::string runExplicit(nanoseconds value, const char* pattern)
{
    OutputBuffer buffer;
    DurationFormatters::ExplicitFormat(buffer, value, pattern);
    return std::string(buffer.data(), buffer.size());
}

class DurationFormattersTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedLocale = GetProcessLocaleCode();
        SetProcessLocaleCode("en_US");
    }
    void TearDown() override { SetProcessLocaleCode(m_savedLocale); }

    std::string m_savedLocale;
};

TEST_F(DurationFormattersTest, FormsByValue)
{
    const nanoseconds hourTwoFive = hours(1) + minutes(2) + milliseconds(5500);
    struct Case {
        Style style;
        nanoseconds value;
        const char* out;
    };
    const Case cases[] = {
        {Style::Default, hourTwoFive, "01:02:05"},
        {Style::Short, hourTwoFive, "1 h 2 m"},
        {Style::Long, hourTwoFive, "1 hour 2 minutes"},
        {Style::ShortNumeric, hourTwoFive, "01:02"},
        {Style::LongNumeric, hourTwoFive, "01:02:05.500"},
        {Style::Default, seconds(65), "01:05"},
        {Style::Short, seconds(65), "1 m 5 s"},
        {Style::Long, seconds(65), "1 minute 5 seconds"},
        {Style::ShortNumeric, seconds(65), "01:05"},
        {Style::LongNumeric, seconds(65), "01:05.000"},
        {Style::Default, nanoseconds(0), "00:00"},
        {Style::Short, nanoseconds(0), "0 s"},
        {Style::Long, nanoseconds(0), "0 seconds"},
        {Style::ShortNumeric, nanoseconds(0), "00:00"},
        {Style::LongNumeric, nanoseconds(0), "00:00.000"},
        // Parts are truncated, never rounded.
        {Style::Default, milliseconds(59999), "00:59"},
        {Style::LongNumeric, milliseconds(59999), "00:59.999"},
        {Style::Short, milliseconds(59999), "59 s"},
        {Style::Short, seconds(60), "1 m"},
        {Style::Long, seconds(60), "1 minute"},
        {Style::Short, seconds(61), "1 m 1 s"},
        {Style::Default, seconds(3600), "01:00:00"},
        {Style::Short, seconds(3600), "1 h"},
        {Style::ShortNumeric, seconds(3600), "01:00"},
        {Style::Short, seconds(3659), "1 h"},
        {Style::Short, seconds(3660), "1 h 1 m"},
        {Style::Default, hours(100), "100:00:00"},
        {Style::ShortNumeric, hours(100), "100:00"},
        {Style::Short, hours(100), "100 h"},
        // Negative durations: digit forms add hours only from +1 h, words look at the size.
        {Style::Default, seconds(-65), "-1:-5"},
        {Style::Short, seconds(-65), "-1 m -5 s"},
        {Style::Default, hours(-2), "00:00"},
        {Style::ShortNumeric, hours(-2), "-120:00"},
        {Style::Short, hours(-2), "-2 h"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.style, c.value), c.out) << static_cast<int>(c.style) << " " << c.value.count();
}

TEST_F(DurationFormattersTest, WordsByLocale)
{
    const nanoseconds value = hours(1) + minutes(2);
    EXPECT_EQ(run(Style::Short, value, "de_DE"), "1 h 2 m") << "no short German record";
    EXPECT_EQ(run(Style::Long, value, "de_DE"), "1 Stunde 2 Minuten");
    EXPECT_EQ(run(Style::Short, value, "ru_RU"), "1 \xd1\x87 2 \xd0\xbc");

    SetProcessLocaleCode("ru_RU");
    struct Case {
        int hours;
        const char* out;
    };
    const Case russian[] = {
        {1, "1 \xd1\x87\xd0\xb0\xd1\x81"},
        {2, "2 \xd1\x87\xd0\xb0\xd1\x81\xd0\xb0"},
        {5, "5 \xd1\x87\xd0\xb0\xd1\x81\xd0\xbe\xd0\xb2"},
        {21, "21 \xd1\x87\xd0\xb0\xd1\x81"},
    };
    for (const Case& c : russian)
        EXPECT_EQ(run(Style::Long, hours(c.hours), "ru_RU"), c.out) << c.hours;
}

TEST_F(DurationFormattersTest, ExplicitPatterns)
{
    const nanoseconds hourTwoFive = hours(1) + minutes(2) + milliseconds(5500);
    EXPECT_EQ(runExplicit(hourTwoFive, "%H:%M:%S"), "01:02:05");
    EXPECT_EQ(runExplicit(seconds(65), "%H:%M:%S"), "00:01:05");
    EXPECT_EQ(runExplicit(hours(25), "%H:%M"), "01:00");
    EXPECT_EQ(runExplicit(hours(25), "%d"), "02");
    EXPECT_EQ(runExplicit(seconds(65), ""), "");
    EXPECT_EQ(runExplicit(seconds(65), "%M}"), "01:05") << "refused: the default form";
    EXPECT_EQ(runExplicit(seconds(65), std::string(300, '%').c_str()), "01:05");
}

TEST_F(DurationFormattersTest, MessagesConvertSecondsAndChronoValues)
{
    EXPECT_EQ(l10n::format("{0,duration} {0,duration,short} {1,duration,numeric_long}", 65, milliseconds(1500)),
              "01:05 1 m 5 s 00:01.500");
    EXPECT_EQ(l10n::format("{0,duration,`%M`}", minutes(7)), "07");
}

} // namespace
} // namespace F2::l10n::details
