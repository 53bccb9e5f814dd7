#pragma once

#include <chrono>
#include <ctime>
#include <string>

#include <date/date.h>

#include "mv/utils/unicode/UString.h"

namespace F2 {

// A negative Unix time becomes 0, so that no C-library conversion sees a time before 1970.
time_t castToTime_t(long long time);

// Clock and calendar values, their texts, and the month, weekday and number words of the
// client's languages.
//
// Times are Unix times in seconds. Unless an operation says "local", broken-down fields are
// read in UTC: views that show the user's wall clock pass a time already shifted by the
// user's offset. Local operations use the process time zone.
//
// Everything is static and stateless; the name tables are filled during static
// initialisation and only read afterwards, so any thread may call in.
class MVTimeUtils {
public:
    MVTimeUtils() = default;
    virtual ~MVTimeUtils() = default;

    struct DateTime {
        long long day = 0; // 1..31
        long long month = 0; // 0 = January
        long long year = 0; // full year
        long long weekDay = 0; // 0 = Sunday
        long long hour = 0;
        long long minute = 0;
        long long second = 0;

        // Calendar views key ordered maps by DateTime: values order by the moment their
        // fields name (the weekday plays no part).
        bool operator<(const DateTime& other) const;
        bool operator==(const DateTime& other) const;
    };

    // --- Clock and calendar values ---------------------------------------------------
    static long long now();
    static long long addSeconds(long long time, int seconds);
    // The time plus the local zone's offset from UTC in force at that time.
    static long long fixTimeZone(long long time);
    // The wall-clock fields read as UTC (out-of-range fields roll over).
    static long long toTimeT(int second, int minute, int hour, int day, int month, int year);

    static void getDate(long long time, int& day, int& month, int& year, int& weekDay);
    static void getTime(long long time, int& hour, int& minute, int& second);
    static DateTime getDateTime(long long time);
    static int getDayOfWeek(long long time);
    static int getDayOfWeek(int day, int month, int year);
    // Calendar days (UTC) from a to b: negative when b's day comes first.
    static int differenceInCalendarDays(long long a, long long b);
    static int getCountOfDaysInMonth(int month, int year);

    static void setDigits(long long seconds, int& hoursTens, int& hoursUnits, int& minutesTens, int& minutesUnits,
        int& secondsTens, int& secondsUnits);
    static void setDigitsMs(long long milliseconds, int& hoursTens, int& hoursUnits, int& minutesTens,
        int& minutesUnits, int& secondsTens, int& secondsUnits, int& msHundreds, int& msTens, int& msUnits);
    static void setLocalDigits(long long time, int& hoursTens, int& hoursUnits, int& minutesTens, int& minutesUnits,
        int& secondsTens, int& secondsUnits);

    // --- Texts -----------------------------------------------------------------------
    static std::string toString(long long seconds);
    static std::string toStringHhMm(long long seconds);
    static std::string toStringHHMMSSms(long long milliseconds);
    static UString toDateString(long long time);
    static UString toDateString(long long time, const std::string& language);
    static UString toDateString(DateTime dateTime, const std::string& language);
    static UString toDateStringShort(long long time, const std::string& language, bool withYear);
    static UString toDateStringLong(long long time, const std::string& language, bool withYear);
    static UString toDateStringWithTime(long long time, const std::string& language, bool withYear);
    // A strftime pattern applied to the local time; "" when the text needs more than 127 bytes.
    static std::string toCustomDateString(long long time, const std::string& pattern);
    // An fmt pattern such as "{:%Y-%m-%d %H:%M:%S}" applied to the UTC fields; "" (and a log
    // line) for a pattern fmt refuses.
    static std::string toCustomDateTimeString(long long time, const std::string& pattern);
    static UString getWeekDayName(long long time, const std::string& language);
    static std::string secondsToString(long long seconds, bool compact);
    static std::string secondsToStringShort(int seconds);
    static std::string secondsToHumanString(long long seconds, bool hoursAsClock);
    static std::string formatLastSeen(std::chrono::seconds ago, long long now, int zoneOffset);

    // --- Parsers of date texts -------------------------------------------------------
    // News-feed dates ("Mon, 06 May 2024 16:19:05 +0000"), wall clock read as UTC; the zone
    // text is not read. 0 when the text has no such date.
    static long long parseRssDate(const std::string& text);
    // "2024-05-06 16:19:05 UTC" (or GMT); 0 when the text is not of that form.
    static long long fromDateString(const std::string& text);

    // --- Names -----------------------------------------------------------------------
    // The language is a two-letter code ("en", "se", "cn" ...); an unknown one gives English.
    // Indexes out of range are clamped to the first or last entry.
    static UString getMonthName(int month, const std::string& language);
    static UString getMonthNameShort(int month, const std::string& language);
    static std::string getMonthName(const date::month& month, const std::string& language);
    static std::string getMonthNameShort(const date::month& month, const std::string& language);
    static UString getWeekDayName(int weekDay, const std::string& language);
    static UString getWeekDayNameShort(int weekDay, const std::string& language);
    // 0..99 in words; "" for anything else.
    static UString getHourName(int hour, const std::string& language);
    static UString getMinuteName(int minute, const std::string& language);

    static const UString monthsEN[12];
    static const UString monthsRU[12];
    static const UString monthsES[12];
    static const UString monthsSV[12];
    static const UString monthsPL[12];
    static const UString monthsDE[12];
    static const UString monthsNL[12];
    static const UString monthsFR[12];
    static const UString monthsIT[12];
    static const UString monthsKR[12];
    static const UString monthsCN[12];
    static const UString monthsPT[12];
    static const UString monthsNO[12];
    static const UString monthsTR[12];
    static const UString daysEN[7];
    static const UString daysRU[7];
    static const UString daysES[7];
    static const UString daysSV[7];
    static const UString daysPL[7];
    static const UString daysDE[7];
    static const UString daysNL[7];
    static const UString daysFR[7];
    static const UString daysIT[7];
    static const UString daysKR[7];
    static const UString daysCN[7];
    static const UString monthsENShort[12];
    static const UString monthsRUShort[12];
    static const UString monthsESShort[12];
    static const UString monthsSVShort[12];
    static const UString monthsPLShort[12];
    static const UString monthsDEShort[12];
    static const UString monthsNLShort[12];
    static const UString monthsFRShort[12];
    static const UString monthsITShort[12];
    static const UString monthsPTShort[12];
    static const UString monthsNOShort[12];
    static const UString monthsTRShort[12];
    static const UString daysENShort[7];
    static const UString daysRUShort[7];
    static const UString daysESShort[7];
    static const UString daysSVShort[7];
    static const UString daysPLShort[7];
    static const UString daysDEShort[7];
    static const UString daysNLShort[7];
    static const UString daysFRShort[7];
    static const UString daysITShort[7];
    static const UString monthsID[12];
    static const UString daysID[7];
    static const UString monthsIDShort[12];
    static const UString daysIDShort[7];
    static const UString numbersID[28];
    static const UString numbersCN[28];
    static const UString numbersKR[28];
    static const UString numbersEN[28];
    static const UString numbersRU[28];
    static const UString numbersES[28];
    static const UString numbersSV[28];
    static const UString numbersPL[28];
    static const UString numbersDE[28];
    static const UString numbersFR[28];
};

} // namespace F2
