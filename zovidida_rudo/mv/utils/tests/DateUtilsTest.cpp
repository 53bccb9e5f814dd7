#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include <date/date.h>

#include "mv/utils/DateUtils.h"

namespace F2 {
namespace {

using namespace std::chrono;
using DateUtils::TimePoint;

constexpr long long kMay6 = 1715012345; // 2024-05-06 16:19:05 UTC

TimePoint at(long long seconds, long long extraMicroseconds = 0)
{
    return TimePoint(microseconds(seconds * 1'000'000 + extraMicroseconds));
}

// The three HTTP date forms as regular expressions: the reading the scanner must agree with.
struct RegexGroups {
    bool found = false;
    std::string day, month, year, hour, minute, second;
};

RegexGroups regexReference(const std::string& text)
{
    static const std::regex rfc1123(R"(\w+,\s+(\d+)\s+(\w\w\w)\s+(\d\d\d\d)\s+(\d+):(\d+):(\d+)\s+\w+)");
    static const std::regex rfc850(R"(\w+,\s+(\d+)-(\w\w\w)-(\d+)\s+(\d+):(\d+):(\d+)\s+\w+)");
    static const std::regex asctime(R"(\w+\s+(\w\w\w)\s+(\d+)\s+(\d+):(\d+):(\d+)\s+(\d+))");
    RegexGroups g;
    std::smatch m;
    if (std::regex_search(text, m, rfc1123) || std::regex_search(text, m, rfc850)) {
        g = { true, m[1], m[2], m[3], m[4], m[5], m[6] };
    } else if (std::regex_search(text, m, asctime)) {
        g = { true, m[2], m[1], m[6], m[3], m[4], m[5] };
    }
    return g;
}

TEST(DateUtilsTest, HttpDateForms)
{
    struct Case {
        const char* text;
        long long seconds; // -1: fails
    };
    const Case cases[] = {
        { "Sun, 06 Nov 1994 08:49:37 GMT", 784111777 },
        { "Sunday, 06-Nov-94 08:49:37 GMT", 784111777 },
        { "Sun Nov  6 08:49:37 1994", 784111777 },
        { "sun, 06 NOV 1994 08:49:37 GMT", 784111777 },
        { "expires=Sun, 06 Nov 1994 08:49:37 GMT; path=/", 784111777 },
        { "Thursday, 01-Jan-70 00:00:00 GMT", 0 },
        { "Tuesday, 01-Jan-69 00:00:00 GMT", 3124224000 }, // 2069
        { "Mon, 31 Apr 2024 24:00:00 GMT", 1714608000 }, // fields add: 2 May 00:00
        { "Mon, 06 May 2024 16:19:05 UT", kMay6 }, // the zone word is not read
        { "Mon, 06 May 2024 16:19:05 +0300", -1 }, // and must be a word
        { "Sun, 06 Foo 1994 08:49:37 GMT", -1 },
        { "Sun, 06 Nov 94 08:49:37 GMT", -1 }, // the first form wants four year digits
        { "Sun, 06 Nov 1994 08:49:37", -1 }, // nor a missing zone word
        { "06 Nov 1994 08:49:37 GMT", -1 },
        { "Sun, 123456789012345678901234567890 Nov 1994 08:49:37 GMT", -1 }, // too long to read
        { "Sun, 99999999999 Nov 1994 08:49:37 GMT", -1 }, // beyond the time range
        { "", -1 },
    };
    for (const Case& c : cases) {
        bool ok = c.seconds < 0;
        const TimePoint parsed = DateUtils::ParseHTTPDate(c.text, &ok);
        if (c.seconds < 0) {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_EQ(parsed, DateUtils::InvalidTimePoint) << c.text;
        } else {
            EXPECT_TRUE(ok) << c.text;
            EXPECT_EQ(parsed, at(c.seconds)) << c.text;
        }
    }
    EXPECT_EQ(DateUtils::ParseHTTPDate("Sun Nov  6 08:49:37 1994"), at(784111777));
    EXPECT_EQ(DateUtils::ParseHTTPDate("nonsense"), DateUtils::InvalidTimePoint);
}

TEST(DateUtilsTest, HttpDateScannerFindsWhatTheRegexFinds)
{
    const char* texts[] = {
        "Sun, 06 Nov 1994 08:49:37 GMT",
        "a, b, Sun, 06 Nov 1994 08:49:37 GMT",
        "x,1 Nov 1994 1:2:3 Z Sun, 07 Nov 1994 08:49:37 GMT",
        "Sun, 06 Nov 19945 08:49:37 GMT, Mon, 07 Dec 1995 01:02:03 UT",
        "Sun, 06 Nov 1994 08:49:37 GMT Sunday, 06-Nov-94 08:49:37 GMT",
        "Sunday, 06-Nov-94 08:49:37 GMT Sun Nov  6 08:49:37 1994",
        "Sun Nov  6 08:49:37 1994 Sunday, 06-Nov-94 08:49:37 GMT",
        "Sun Nov 6 08:49:37 1994",
        "Nov Nov Nov 6 08:49:37 1994",
        "_, 1\t\tABC\n2000\r1:2:3\v_",
        "w,  12-a_1-123456789 0:0:0 x",
        "w, 12-abcd-1 0:0:0 x",
        "Sun Nov 6 08:49:37 ",
        "Sun Nov 6 08:49:37 1994 extra",
        "Sun, 06 Nov 1994 08:49:37 ,GMT",
        "Sun, 06 Nov 1994 08:49 GMT",
        "Sun,06 Nov 1994 08:49:37 GMT",
        ", 06 Nov 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 08:49:37 \xff GMT",
        "\xc3\xa9t\xc3\xa9, 06 Nov 1994 08:49:37 GMT",
        "12 345 6 7:8:9 10",
        "abc def 1 1:1:1 1 ghi jkl 2 2:2:2 2",
    };
    for (const char* text : texts) {
        const RegexGroups expected = regexReference(text);
        bool ok = false;
        const TimePoint parsed = DateUtils::ParseHTTPDate(text, &ok);
        if (!expected.found) {
            EXPECT_FALSE(ok) << text;
            continue;
        }
        // The same fields written as the one RFC 850 date.
        bool referenceOk = false;
        const TimePoint reference = DateUtils::ParseHTTPDate("x, " + expected.day + "-" + expected.month + "-"
                + expected.year + " " + expected.hour + ":" + expected.minute + ":" + expected.second + " Z",
            &referenceOk);
        EXPECT_EQ(ok, referenceOk) << text;
        EXPECT_EQ(parsed, reference) << text;
    }
}

TEST(DateUtilsTest, JsonDates)
{
    const long long may6Midnight = 1714953600;
    struct Case {
        const char* text;
        long long seconds; // -1: fails
        long long micro;
    };
    const Case cases[] = {
        { "2024-05-06T16:19:05Z", kMay6, 0 },
        { "2024-05-06T19:19:05+03:00", kMay6, 0 },
        { "2024-05-06T12:49:05-03:30", kMay6, 0 },
        { "2024-05-06T19:19:05+03", kMay6, 0 },
        { "2024-05-06T16:19:05.250Z", kMay6, 250000 },
        { "2024-05-06T16:19:05.5Z", kMay6, 500000 },
        { "2024-05-06T16:19:05.125Z", kMay6, 125000 },
        { "2024-05-06T19:19:05.123+03:00", kMay6, 123000 },
        // Digits past the millisecond are dropped, and the zone after them still counts.
        { "2024-05-06T19:19:05.123456+03:00", kMay6, 123000 },
        { "2024-05-06T16:19:05.Z", kMay6, 0 },
        { "2024-05-06T16:19:5Z", kMay6, 0 },
        { "2024-05-06T16:19Z", kMay6 - 5, 0 },
        { "2024-05-06T1619", kMay6 - 5, 0 },
        { "2024-05-06", may6Midnight, 0 },
        { "2024-05-06xyz", may6Midnight, 0 },
        { "2024-05-06 16:19:05", may6Midnight, 0 },
        { "2024", 1704067200, 0 },
        { "+2024", 1704067200, 0 },
        { "2024-05", 1714521600, 0 },
        { "2024-05T16:19:05Z", 1714521600, 0 }, // the month alone ends the text
        { "20240506T161905", kMay6, 0 },
        { "2024-127", may6Midnight, 0 },
        { "2024-127T16:19:05Z", kMay6, 0 },
        { "2024-W19", may6Midnight, 0 },
        { "2024-W19-3", may6Midnight + 2 * 86400, 0 },
        { "2024W193", may6Midnight + 2 * 86400, 0 },
        { "2024-13-01", 1735689600, 0 },
        { "2024-02-30", 1709251200, 0 }, // rolls into March
        { "1970-01-01T05:00:00+01:00", 14400, 0 },
        { "2024-05-06T16", -1, 0 },
        { "2024-05-06T1", -1, 0 },
        { "2024-W1", -1, 0 },
        { "abc", -1, 0 },
        { "12", -1, 0 },
        { "abcd", -1, 0 },
        { "--05-06", -1, 0 },
        { "202", -1, 0 },
    };
    for (const Case& c : cases) {
        bool ok = c.seconds < 0;
        const TimePoint parsed = DateUtils::ParseJSONDate(c.text, &ok);
        if (c.seconds < 0) {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_EQ(parsed, DateUtils::InvalidTimePoint) << c.text;
        } else {
            EXPECT_TRUE(ok) << c.text;
            EXPECT_EQ(parsed, at(c.seconds, c.micro)) << c.text;
        }
    }
}

TEST(DateUtilsTest, FormatWritesBothForms)
{
    EXPECT_EQ(DateUtils::Format(at(0), DateUtils::RFC1123), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(DateUtils::Format(at(0), DateUtils::ISO8601), "1970-01-01T00:00:00Z");
    EXPECT_EQ(DateUtils::Format(at(kMay6, 999999), DateUtils::RFC1123, 0), "Mon, 06 May 2024 16:19:05 GMT");
    EXPECT_EQ(DateUtils::Format(at(kMay6), DateUtils::ISO8601), "2024-05-06T16:19:05Z");
    EXPECT_EQ(DateUtils::Format(at(951782400), DateUtils::ISO8601), "2000-02-29T00:00:00Z");
    EXPECT_EQ(DateUtils::Format(at(kMay6), static_cast<DateUtils::DateFormat>(2)), "");
    for (const TimePoint late : { at(253402257601), DateUtils::InvalidTimePoint }) {
        EXPECT_EQ(DateUtils::Format(late, DateUtils::RFC1123), "Fri, 31 Dec 9999 12:00:00 GMT");
        EXPECT_EQ(DateUtils::Format(late, DateUtils::ISO8601), "9999-12-31T12:00:00Z");
    }
    EXPECT_EQ(DateUtils::Format(at(-1), DateUtils::ISO8601), "1970-01-01T00:00:00Z");
}

TEST(DateUtilsTest, FormattedDatesParseBack)
{
    // Steps of a prime number of seconds visit every time of day, weekday and month.
    for (long long t = 0; t <= 253402257600; t += 7'919'861) {
        for (const long long seconds : { t, t + 86399 }) {
            if (seconds > 253402257600)
                continue;
            const std::string http = DateUtils::Format(at(seconds), DateUtils::RFC1123);
            const std::string iso = DateUtils::Format(at(seconds), DateUtils::ISO8601);
            ASSERT_EQ(DateUtils::ParseHTTPDate(http), at(seconds)) << http;
            ASSERT_EQ(DateUtils::ParseJSONDate(iso), at(seconds)) << iso;
            const auto expected = date::year_month_day { date::floor<date::days>(sys_seconds(seconds * 1s)) };
            ASSERT_EQ(iso.substr(0, 10), date::format("%F", expected)) << seconds;
        }
    }
}

TEST(DateUtilsTest, MonthNames)
{
    EXPECT_EQ(DateUtils::GetMonthNumber("Jan"), 0);
    EXPECT_EQ(DateUtils::GetMonthNumber("dEC"), 11);
    EXPECT_EQ(DateUtils::GetMonthNumber("June"), 12);
    EXPECT_EQ(DateUtils::GetMonthNumber("Ju"), 12);
    EXPECT_EQ(DateUtils::GetMonthNumber(""), 12);
    EXPECT_TRUE(DateUtils::CaseInsensitiveCompare {}("ab", "ABC"));
    EXPECT_FALSE(DateUtils::CaseInsensitiveCompare {}("ABC", "ab"));
    EXPECT_FALSE(DateUtils::CaseInsensitiveCompare {}("Nov", "nOV"));
}

} // namespace
} // namespace F2
