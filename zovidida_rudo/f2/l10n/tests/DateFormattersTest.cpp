#include "f2/l10n/details/DateFormatters.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "f2/l10n/FormatString.h"
#include "f2/l10n/LocalizationSeam.h"
#include "zrplot/ZrClock.h"

namespace F2::l10n::details {
namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

using Form = void (*)(const FormatStringContext&, OutputBuffer&, nanoseconds);

// 2024-01-05 14:05:09 UTC.
constexpr nanoseconds kSample = seconds(1704463509);

class DateFormattersTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedLocale = GetProcessLocaleCode();
        SetProcessLocaleCode("en_US");
    }
    void TearDown() override { SetProcessLocaleCode(m_savedLocale); }

    static std::string run(Form form, nanoseconds value, const std::string& locale = "en_US",
                           seconds offset = seconds(0))
    {
        FormatStringContext context;
        context.setLocaleCode(locale);
        context.setTZOffset(offset);
        OutputBuffer buffer;
        form(context, buffer, value);
        return std::string(buffer.data(), buffer.size());
    }
    static std::string runExplicit(bool date, nanoseconds value, const char* pattern)
    {
        FormatStringContext context;
        OutputBuffer buffer;
        if (date)
            DateFormatters::ExplicitFormat(context, buffer, value, pattern);
        else
            TimeFormatters::ExplicitFormat(context, buffer, value, pattern);
        return std::string(buffer.data(), buffer.size());
    }

    std::string m_savedLocale;
};

TEST_F(DateFormattersTest, EveryFormOfOneMoment)
{
    struct Case {
        Form form;
        nanoseconds value;
        const char* out;
    };
    const Case cases[] = {
        {DateFormatters::DefaultFormat, kSample, "01/05/24"},
        {DateFormatters::ShortFormat, kSample, "05 Jan"},
        {DateFormatters::LongFormat, kSample, "05 January 2024"},
        {DateFormatters::ShortNumericFormat, kSample, "05.01"},
        {DateFormatters::LongNumericFormat, kSample, "05.01.2024"},
        {TimeFormatters::DefaultFormat, kSample, "14:05:09"},
        {TimeFormatters::ShortFormat, kSample, "14 h 5 m"},
        {TimeFormatters::LongFormat, kSample, "14 hours 5 minutes 9 seconds"},
        {TimeFormatters::ShortNumericFormat, kSample, "14:05"},
        {TimeFormatters::LongNumericFormat, kSample, "14:05:09"},
        // The epoch.
        {DateFormatters::ShortFormat, nanoseconds(0), "01 Jan"},
        {DateFormatters::LongFormat, nanoseconds(0), "01 January 1970"},
        {DateFormatters::ShortNumericFormat, nanoseconds(0), "01.01"},
        {DateFormatters::LongNumericFormat, nanoseconds(0), "01.01.1970"},
        {TimeFormatters::ShortNumericFormat, nanoseconds(0), "00:00"},
        {TimeFormatters::LongNumericFormat, nanoseconds(0), "00:00:00"},
        {TimeFormatters::ShortFormat, nanoseconds(0), "0 h 0 m"},
        {TimeFormatters::LongFormat, nanoseconds(0), "0 hours 0 minutes 0 seconds"},
        // Half a second before the epoch truncates toward zero.
        {DateFormatters::LongNumericFormat, nanoseconds(-500'000'000), "01.01.1970"},
        {TimeFormatters::LongNumericFormat, nanoseconds(-500'000'000), "00:00:00"},
        // The word forms always use the same entries and plain numbers.
        {TimeFormatters::ShortFormat, seconds(9 * 3600 + 5 * 60), "9 h 5 m"},
        {TimeFormatters::ShortFormat, seconds(9 * 3600), "9 h 0 m"},
        {TimeFormatters::LongFormat, seconds(9 * 3600), "9 hours 0 minutes 0 seconds"},
        {TimeFormatters::LongFormat, seconds(3661), "1 hour 1 minute 1 second"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.form, c.value), c.out) << c.value.count();
}

TEST_F(DateFormattersTest, OffsetShiftsTheWallTime)
{
    const nanoseconds lateEvening = seconds(22 * 3600 + 30 * 60);
    EXPECT_EQ(run(DateFormatters::ShortNumericFormat, lateEvening, "en_US", seconds(10800)), "02.01");
    EXPECT_EQ(run(TimeFormatters::ShortNumericFormat, lateEvening, "en_US", seconds(10800)), "01:30");
    EXPECT_EQ(run(TimeFormatters::ShortNumericFormat, lateEvening, "en_US", seconds(-23 * 3600)), "23:30");
    // An offset that would overflow the seconds does not wrap into another moment.
    EXPECT_EQ(run(DateFormatters::LongNumericFormat, nanoseconds(INT64_MAX), "en_US", seconds(INT64_MAX)),
              "01.01.1970");
}

TEST_F(DateFormattersTest, WordsFollowTheLocaleCode)
{
    const nanoseconds march8 = seconds(1709856000); // 2024-03-08 00:00:00 UTC
    EXPECT_EQ(run(DateFormatters::LongFormat, march8, "ru_RU"), "08 \xd0\xbc\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0 2024");
    EXPECT_EQ(run(DateFormatters::ShortFormat, kSample, "vi_VN"), "05 Thg 1");
    EXPECT_EQ(run(DateFormatters::ShortFormat, kSample, "xx_XX"), "05 Jan");
    // Thai has month words but no duration words.
    EXPECT_EQ(run(TimeFormatters::LongFormat, kSample, "th_TH"), "14 hours 5 minutes 9 seconds");
    const nanoseconds december = seconds(1703980800); // 2023-12-31
    EXPECT_EQ(run(DateFormatters::LongFormat, december, "th_TH"),
              "31 \xe0\xb8\x98\xe0\xb8\xb1\xe0\xb8\x99\xe0\xb8\xa7\xe0\xb8\xb2\xe0\xb8\x84\xe0\xb8\xa1  2023");
}

TEST_F(DateFormattersTest, ExplicitPatterns)
{
    EXPECT_EQ(runExplicit(true, kSample, "%Y-%m-%d %H:%M"), "2024-01-05 14:05");
    EXPECT_EQ(runExplicit(false, kSample, "%H{%M"), "14{05") << "an opening brace is plain text to strftime";
    EXPECT_EQ(runExplicit(true, kSample, ""), "");
    EXPECT_EQ(runExplicit(true, kSample, "%A %B"), "Friday January") << "the C locale's names";
    // Patterns that are refused write the default form.
    EXPECT_EQ(runExplicit(true, kSample, "%Y}"), "01/05/24");
    EXPECT_EQ(runExplicit(true, kSample, "D%}"), "01/05/24");
    EXPECT_EQ(runExplicit(false, kSample, "%H}%M"), "14:05:09");
    EXPECT_EQ(runExplicit(true, kSample, "%2000000000Y"), "01/05/24");
    EXPECT_EQ(runExplicit(true, kSample, "%_10Y"), "      2024");
    const std::string longest(252, 'a');
    EXPECT_EQ(runExplicit(true, kSample, longest.c_str()), longest);
    EXPECT_EQ(runExplicit(true, kSample, (longest + "a").c_str()), "01/05/24");
    // Output longer than the first attempt's buffer is still written whole.
    std::string many;
    for (int i = 0; i < 120; ++i)
        many += "%c";
    EXPECT_EQ(runExplicit(true, kSample, many.c_str()).size(), 120u * 24u);
}

TEST_F(DateFormattersTest, MessagesTakeChartTimePoints)
{
    const zrplot::ZrClock::time_point point{kSample};
    EXPECT_EQ(l10n::format("{0,date,numeric_long} {0,time,numeric_short} {0,date,`%Y`}", point), "05.01.2024 14:05 2024");
    EXPECT_EQ(l10n::format("{0,date,short}", 86400), "02 Jan") << "integers count seconds";
    Format shifted("{0,time}");
    shifted.arg(point).context().setTZOffset(seconds(-3600));
    EXPECT_EQ(shifted.str(), "13:05:09");
}

} // namespace
} // namespace F2::l10n::details
