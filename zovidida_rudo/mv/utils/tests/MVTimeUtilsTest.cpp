#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "mv/arch/VSingletonHolder.h"
#include "mv/utils/MVLocalization.h"
#include "mv/utils/MVTimeUtils.h"

namespace F2 {
namespace {

// 2024-05-06 16:19:05 UTC, a Monday.
constexpr long long kMay6 = 1715012345;
// Europe/Berlin switches to summer time at 2024-03-31 01:00 UTC and back at 2024-10-27 01:00 UTC.
constexpr long long kSpringForward = 1711846800;
constexpr long long kFallBack = 1729990800;

// Pins the process time zone for one test and restores the previous one.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* current = std::getenv("TZ"))
            m_saved = current;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_saved)
            setenv("TZ", m_saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_saved;
};

// The zone-sensitive cases run in UTC and in a zone with daylight saving.
class MVTimeUtilsZoneTest : public ::testing::TestWithParam<const char*> {
protected:
    ScopedTimeZone m_zone { GetParam() };
    bool berlin() const { return std::string(GetParam()) != "UTC"; }
};

INSTANTIATE_TEST_SUITE_P(Zones, MVTimeUtilsZoneTest, ::testing::Values("UTC", "Europe/Berlin"));

TEST(MVTimeUtilsTest, ClockTexts)
{
    EXPECT_EQ(MVTimeUtils::toString(90061), "01:01:01");
    EXPECT_EQ(MVTimeUtils::toString(0), "00:00:00");
    EXPECT_EQ(MVTimeUtils::toStringHhMm(3599), "00:59");
    EXPECT_EQ(MVTimeUtils::toStringHhMm(kMay6), "16:19");
    EXPECT_EQ(MVTimeUtils::toStringHHMMSSms(3725042), "01:02:05.042");
    EXPECT_EQ(MVTimeUtils::toStringHHMMSSms(86400000 + 999), "00:00:00.999");

    int d[9] = {};
    MVTimeUtils::setDigits(90061 + 10 * 3600 + 50, d[0], d[1], d[2], d[3], d[4], d[5]);
    EXPECT_EQ((std::vector<int>(d, d + 6)), (std::vector<int> { 1, 1, 0, 1, 5, 1 }));
    MVTimeUtils::setDigitsMs(3725042, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8]);
    EXPECT_EQ((std::vector<int>(d, d + 9)), (std::vector<int> { 0, 1, 0, 2, 0, 5, 0, 4, 2 }));
}

TEST(MVTimeUtilsTest, DurationTexts)
{
    struct Case {
        int seconds;
        const char* text;
    };
    const Case shortCases[] = {
        { 59, "59s" },
        { 60, "1m" },
        { 3599, "59m" },
        { 3600, "1h" },
        { 86399, "23h" },
        { 86400, "1d" },
        { 2591999, "29d" },
        { 2592000, "1M" },
        { -5, "-5s" },
        { 0, "0s" },
    };
    for (const Case& c : shortCases)
        EXPECT_EQ(MVTimeUtils::secondsToStringShort(c.seconds), c.text) << c.seconds;

    const Case compactCases[] = {
        { 0, "0:00" },
        { 5, "0:05" },
        { 65, "1:05" },
        { 725, "12:05" },
        { 3600, "1:00:00" },
        { 3725, "1:02:05" },
    };
    for (const Case& c : compactCases) {
        EXPECT_EQ(MVTimeUtils::secondsToString(c.seconds, true), c.text) << c.seconds;
        EXPECT_EQ(MVTimeUtils::secondsToString(c.seconds, false), MVTimeUtils::toString(c.seconds));
    }
}

TEST(MVTimeUtilsTest, DateTexts)
{
    EXPECT_EQ(MVTimeUtils::toDateString(kMay6).toUtf8(), "2024.05.06");
    EXPECT_EQ(MVTimeUtils::toDateString(-5).toUtf8(), "1970.01.01");
    EXPECT_EQ(MVTimeUtils::toDateString(kMay6, "en").toUtf8(), "6 May");
    EXPECT_EQ(MVTimeUtils::toDateStringShort(kMay6, "en", true).toUtf8(), "6 May 2024");
    EXPECT_EQ(MVTimeUtils::toDateStringShort(kMay6, "de", false).toUtf8(), "6 Mai");
    EXPECT_EQ(MVTimeUtils::toDateStringLong(kMay6, "en", true).toUtf8(), "6 May, 2024");
    EXPECT_EQ(MVTimeUtils::toDateStringLong(kMay6, "ru", false).toUtf8(), "6 Май");
    EXPECT_EQ(MVTimeUtils::toDateStringWithTime(kMay6, "en", true).toUtf8(), "6 May 2024, 16:19");
    EXPECT_EQ(MVTimeUtils::toDateStringWithTime(kMay6 - 16 * 3600, "fr", false).toUtf8(), "6 Mai, 00:19");

    MVTimeUtils::DateTime dateTime;
    dateTime.day = 31;
    dateTime.month = 11;
    EXPECT_EQ(MVTimeUtils::toDateString(dateTime, "de").toUtf8(), "31 Dezember");

    EXPECT_EQ(MVTimeUtils::toCustomDateTimeString(kMay6, "{:%Y-%m-%d %H:%M:%S}"), "2024-05-06 16:19:05");
    EXPECT_EQ(MVTimeUtils::toCustomDateTimeString(kMay6, "{:%Y"), "");
}

TEST(MVTimeUtilsTest, CalendarFields)
{
    int day = -1, month = -1, year = -1, weekDay = -1, hour = -1, minute = -1, second = -1;
    MVTimeUtils::getDate(kMay6, day, month, year, weekDay);
    MVTimeUtils::getTime(kMay6, hour, minute, second);
    EXPECT_EQ((std::vector<int> { day, month, year, weekDay, hour, minute, second }),
        (std::vector<int> { 6, 4, 2024, 1, 16, 19, 5 }));

    const MVTimeUtils::DateTime epoch = MVTimeUtils::getDateTime(-100);
    EXPECT_EQ(epoch.year, 1970);
    EXPECT_EQ(epoch.day, 1);
    EXPECT_EQ(epoch.weekDay, 4);
    EXPECT_EQ(MVTimeUtils::getDayOfWeek(kMay6), 1);

    // Far beyond the C library's year range the documented zero results come back.
    MVTimeUtils::getDate(std::numeric_limits<long long>::max(), day, month, year, weekDay);
    EXPECT_EQ((std::vector<int> { day, month, year, weekDay }), (std::vector<int> { 0, 0, 0, 0 }));

    EXPECT_EQ(MVTimeUtils::getDayOfWeek(1, 0, 1970), 4);
    EXPECT_EQ(MVTimeUtils::getDayOfWeek(32, 0, 2024), 4); // 1 February 2024
    EXPECT_EQ(MVTimeUtils::getDayOfWeek(1, 12, 2023), 1); // month 12 is January 2024
    EXPECT_EQ(MVTimeUtils::getDayOfWeek(0, 0, 2024), 0); // 31 December 2023
    EXPECT_EQ(MVTimeUtils::getDayOfWeek(6, 4, 2024), 1);

    struct MonthCase {
        int month, year, days;
    };
    const MonthCase months[] = {
        { 1, 2000, 29 },
        { 1, 1900, 28 },
        { 1, 0, 28 },
        { 1, 2024, 29 },
        { 1, 2023, 28 },
        { 0, 2023, 31 },
        { 3, 2023, 30 },
        { 11, 2023, 31 },
        { 12, 2024, 0 },
        { -1, 2024, 0 },
    };
    for (const MonthCase& c : months)
        EXPECT_EQ(MVTimeUtils::getCountOfDaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

TEST(MVTimeUtilsTest, DifferenceInCalendarDaysCountsAcrossYearEnds)
{
    const long long dec31Noon2024 = 1735646400;
    const long long jan1Noon2025 = dec31Noon2024 + 86400;
    struct Case {
        long long a, b;
        int days;
    };
    const Case cases[] = {
        { dec31Noon2024, jan1Noon2025, 1 },
        { jan1Noon2025, dec31Noon2024, -1 },
        { dec31Noon2024 + 11 * 3600 + 59 * 60, jan1Noon2025 - 12 * 3600, 1 }, // 23:59 to 00:00
        { kMay6 - 16 * 3600, kMay6 + 7 * 3600, 0 }, // both on 6 May
        { 1709078400, 1709251200, 2 }, // 28 Feb to 1 Mar 2024
        { 1704067200, 1735689600, 366 }, // 1 Jan 2024 to 1 Jan 2025
        { -50, 10, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MVTimeUtils::differenceInCalendarDays(c.a, c.b), c.days) << c.a << " -> " << c.b;
}

TEST(MVTimeUtilsTest, DateTimeOrdersByTheMomentItNames)
{
    auto make = [](long long year, long long month, long long day, long long hour) {
        MVTimeUtils::DateTime d;
        d.year = year;
        d.month = month;
        d.day = day;
        d.hour = hour;
        d.weekDay = 6 - month % 7; // plays no part
        return d;
    };
    std::map<MVTimeUtils::DateTime, int> byDate;
    byDate[make(2024, 4, 6, 10)] = 3;
    byDate[make(2023, 11, 31, 23)] = 1;
    byDate[make(2024, 0, 1, 0)] = 2;
    byDate[make(2023, 12, 1, 0)] = 4; // month 12 of 2023 names 1 January 2024
    ASSERT_EQ(byDate.size(), 3u);
    EXPECT_EQ(byDate.begin()->second, 1);
    EXPECT_EQ(byDate.rbegin()->second, 3);
    EXPECT_EQ(byDate[make(2024, 0, 1, 0)], 4);
}

TEST_P(MVTimeUtilsZoneTest, FixTimeZoneAddsTheOffsetInForce)
{
    const long long winter = 1705320000; // 2024-01-15 12:00 UTC
    struct Case {
        long long time;
        long long berlinOffset;
    };
    const Case cases[] = {
        { winter, 3600 },
        { kMay6, 7200 },
        { kSpringForward - 1, 3600 },
        { kSpringForward, 7200 },
        { kFallBack - 1, 7200 },
        { kFallBack, 3600 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MVTimeUtils::fixTimeZone(c.time), c.time + (berlin() ? c.berlinOffset : 0)) << c.time;
    EXPECT_EQ(MVTimeUtils::fixTimeZone(-10), berlin() ? 3600 : 0);
}

TEST_P(MVTimeUtilsZoneTest, WallClockFieldsReadAsUtcWhateverTheZone)
{
    EXPECT_EQ(MVTimeUtils::toTimeT(5, 19, 16, 6, 4, 2024), kMay6);
    EXPECT_EQ(MVTimeUtils::toTimeT(0, 0, 12, 15, 0, 2024), 1705320000);
    // Berlin's skipped spring hour and repeated autumn hour.
    EXPECT_EQ(MVTimeUtils::toTimeT(0, 30, 2, 31, 2, 2024), kSpringForward + 5400);
    EXPECT_EQ(MVTimeUtils::toTimeT(0, 30, 2, 27, 9, 2024), kFallBack + 5400);
    EXPECT_EQ(MVTimeUtils::toTimeT(0, 0, 0, 1, 0, 1970), 0);
    EXPECT_EQ(MVTimeUtils::toTimeT(0, 0, 0, 1, 0, 1960), 0);
    EXPECT_EQ(MVTimeUtils::toTimeT(65, 59, 23, 31, 11, 2023), 1704067205); // seconds roll into 2024
}

TEST_P(MVTimeUtilsZoneTest, LocalTexts)
{
    int d[6] = {};
    MVTimeUtils::setLocalDigits(kMay6, d[0], d[1], d[2], d[3], d[4], d[5]);
    EXPECT_EQ((std::vector<int>(d, d + 6)),
        berlin() ? (std::vector<int> { 1, 8, 1, 9, 0, 5 }) : (std::vector<int> { 1, 6, 1, 9, 0, 5 }));

    EXPECT_EQ(MVTimeUtils::toCustomDateString(kMay6, "%Y-%m-%d %H:%M %a %b"),
        berlin() ? "2024-05-06 18:19 Mon May" : "2024-05-06 16:19 Mon May");
    EXPECT_EQ(
        MVTimeUtils::toCustomDateString(kFallBack - 1, "%H:%M:%S %Z"), berlin() ? "02:59:59 CEST" : "00:59:59 UTC");
    EXPECT_EQ(MVTimeUtils::toCustomDateString(kFallBack, "%H:%M:%S %Z"), berlin() ? "02:00:00 CET" : "01:00:00 UTC");
    // 127 characters fit with the terminator, 128 do not.
    EXPECT_EQ(MVTimeUtils::toCustomDateString(kMay6, std::string(123, 'x') + "%Y").size(), 127u);
    EXPECT_EQ(MVTimeUtils::toCustomDateString(kMay6, std::string(124, 'x') + "%Y"), "");

    // Sunday 23:30 UTC is already Monday in Berlin.
    const long long sundayLate = kMay6 - 16 * 3600 - 30 * 60;
    EXPECT_EQ(MVTimeUtils::getWeekDayName(sundayLate, std::string("en")).toUtf8(), berlin() ? "monday" : "sunday");
}

TEST_P(MVTimeUtilsZoneTest, RssDatesAcrossDaylightSavingChanges)
{
    struct Case {
        const char* text;
        long long time;
    };
    const Case cases[] = {
        { "Mon, 06 May 2024 16:19:05 +0000", kMay6 }, { "Mon, 06 May 2024 16:19:05", kMay6 },
        { "Mon, 15 Jan 2024 12:00:00 GMT", 1705320000 }, { "Sun, 31 Mar 2024 00:59:59 GMT", kSpringForward - 1 },
        { "Sun, 31 Mar 2024 01:00:00 GMT", kSpringForward },
        { "Sun, 31 Mar 2024 02:30:00 GMT", kSpringForward + 5400 }, // skipped in Berlin
        { "Sun, 27 Oct 2024 00:59:59 GMT", kFallBack - 1 },
        { "Sun, 27 Oct 2024 02:30:00 GMT", kFallBack + 5400 }, // repeated in Berlin
        { "Mon,   6 May 2024 16:19:05 GMT", kMay6 },
        { "Mon, 6 XYZ 2024 10:00:00 GMT", 1704535200 }, // unknown month: January
        { "Mon, 6 Jan 2024 10:00:00 GMT", 1704535200 }, { "06 May 2024 16:19:05 GMT", 0 }, // no comma
        { "Mon, 06 May 16:19:05 GMT", 0 }, // two date pieces
        { "Mon, 06 May 2024 16:19 GMT", 0 }, // two clock pieces
        { "Mon, 06 May 2024 16:19:05:00", 0 }, // four clock pieces
        { "Mon, 06 May 2024", 0 }, // no colon
        { ":00:00", 0 }, // no blank before the time
        { " 16:19:05", 0 }, // blank at the start
        { "x, 1 Feb 1950 10:00:00", 0 }, // before 1970
        { "Mon, 06 May 2024 aa:19:05 GMT", kMay6 - 16 * 3600 }, // bad numbers read as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(MVTimeUtils::parseRssDate(c.text), c.time) << c.text;
}

TEST_P(MVTimeUtilsZoneTest, UtcDateTexts)
{
    struct Case {
        const char* text;
        long long time;
    };
    const Case cases[] = {
        { "2024-05-06 16:19:05 UTC", kMay6 },
        { "2024-05-06 16:19:05 GMT", kMay6 },
        { "2024-03-31 02:30:00 UTC", kSpringForward + 5400 },
        { "2024-10-27 02:30:00 GMT", kFallBack + 5400 },
        { "2024-01-15 12:00:00 UTC", 1705320000 },
        { "2024-05-06 16:19:05 CET", 0 },
        { "2024-05-06T16:19:05 UTC", 0 },
        { "2024-05-06", 0 },
        { "", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MVTimeUtils::fromDateString(c.text), c.time) << c.text;
}

// Texts that read through the process translation store.
class MVTimeUtilsTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedLocale = MVLocalization::currentLocaleCode();
        MVLocalization::setCurrentLanguage("en");
        auto& store = VSingletonHolder<MVLocalization>::Instance();
        store.setLocalizedString("desktop.platform.timescale_3h-short", "%s h");
        store.setLocalizedString("desktop.platform.timescale_30d-short", "%s d");
        store.setLocalizedString("desktop.platform.profile.lastseen1minute", "a minute ago");
        store.setLocalizedString("desktop.platform.profile.lastseen3minutes_form1", "%s minute ago");
        store.setLocalizedString("desktop.platform.profile.lastseen3minutes_form2", "%s minutes ago (few)");
        store.setLocalizedString("desktop.platform.profile.lastseen3minutes_form3", "%s minutes ago");
        store.setLocalizedString("desktop.platform.profile.lastseen1hour", "an hour ago");
        // No plural forms for hours: the plain key serves.
        store.setLocalizedString("desktop.platform.profile.lastseen3hours", "%s hours ago");
        store.setLocalizedString("desktop.platform.profile.lastseen_a_long_time_ago", "long ago");
        store.setLocalizedString("desktop.platform.profile.lastseen_on_at", "on %date at %time");
        store.setLocalizedString("desktop.platform.profile.lastseen_at", "at %time");
    }
    void TearDown() override { MVLocalization::setCurrentLanguage({}, m_savedLocale); }

    std::string m_savedLocale;
};

TEST_F(MVTimeUtilsTextsTest, HumanDurations)
{
    struct Case {
        long long seconds;
        bool clock;
        const char* text;
    };
    const Case cases[] = {
        { 125, true, "02:05" },
        { 125, false, "02:05" },
        { 3725, true, "01:02:05" },
        { 3725, false, "01 h 02:05" },
        { 90061, true, "1 d 01:01:01" },
        { 86405, true, "1 d 00:00:05" },
        { 86405, false, "1 d 00 h 00:05" },
        { 3 * 86400 + 3600, false, "3 d 01 h 00:00" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MVTimeUtils::secondsToHumanString(c.seconds, c.clock), c.text) << c.seconds << " " << c.clock;
}

TEST_F(MVTimeUtilsTextsTest, LastSeen)
{
    using std::chrono::seconds;
    const long long now = kMay6;
    struct Case {
        long long ago;
        long long now;
        int zoneOffset;
        const char* text;
    };
    const Case cases[] = {
        { 0, now, 0, "a minute ago" },
        { 119, now, 0, "a minute ago" },
        { 120, now, 0, "2 minutes ago (few)" },
        { 21 * 60, now, 0, "21 minute ago" },
        { 3599, now, 0, "59 minutes ago" },
        { 3600, now, 0, "an hour ago" },
        { 7199, now, 0, "an hour ago" },
        { 7200, now, 0, "2 hours ago" },
        { 14399, now, 0, "3 hours ago" },
        { 14400, 14400, 0, "long ago" },
        { 5 * 3600, now, 0, "at 11:19" },
        { 17 * 3600, now, 0, "on 5 May at 23:19" },
        { 5 * 3600, now, 3 * 3600, "at 14:19" },
        { 16 * 3600, now, 6 * 3600, "at 06:19" },
        // 20:00 UTC is 02:00 on the 7th in UTC+6: 21:00 local on the 6th was yesterday.
        { 5 * 3600, 1715025600, 6 * 3600, "on 6 May at 21:00" },
        // 21:00 on 6 May in UTC-5 is 02:00 UTC on the 7th: 15:00 local is still today.
        { 6 * 3600, 1715047200, -5 * 3600, "at 15:00" },
        // In January the day before is 31 December.
        { 14 * 3600, 1735725600, 0, "on 31 Dec at 20:00" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MVTimeUtils::formatLastSeen(seconds(c.ago), c.now, c.zoneOffset), c.text) << c.ago;
}

} // namespace
} // namespace F2
