#include "mv/utils/MVTimeUtils.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <locale.h>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "mv/utils/MVLocalization.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

constexpr long long kSecondsPerDay = 86400;

long long floorDiv(long long a, long long b)
{
    long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

long long floorMod(long long a, long long b)
{
    return a - floorDiv(a, b) * b;
}

// Days from 1970-01-01 to the given proleptic Gregorian date (month 1..12, day 1..31).
long long daysFromCivil(long long year, long long month, long long day)
{
    year -= month <= 2 ? 1 : 0;
    const long long era = floorDiv(year, 400);
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The moment that wall-clock fields name when read as UTC, with out-of-range fields rolling
// over. Reading them through the local zone and adding its offset back gives the same value
// except where the zone's daylight-saving state at that moment differs from the one assumed
// (summer fields with a winter flag, the hour skipped in spring); this never depends on it.
long long fieldsAsUtc(
    long long year, long long month, long long day, long long hour, long long minute, long long second)
{
    const long long days = daysFromCivil(year + floorDiv(month, 12), floorMod(month, 12) + 1, 1) + day - 1;
    return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

bool utcFields(long long time, std::tm& fields)
{
    const time_t t = castToTime_t(time);
    return gmtime_r(&t, &fields) != nullptr;
}

bool localFields(long long time, std::tm& fields)
{
    const time_t t = castToTime_t(time);
    return localtime_r(&t, &fields) != nullptr;
}

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Tens then units, so 0..99 always takes two characters.
std::string twoDigits(long long value)
{
    return fmt::format("{}{}", value / 10, value % 10);
}

std::string leadingZero(long long value)
{
    std::string text = fmt::format("{}", value);
    if (text.size() == 1)
        text.insert(text.begin(), '0');
    return text;
}

// The values come from peers; wrapping keeps an absurd pair from being undefined behaviour.
long long wrappingAdd(long long a, unsigned long long b)
{
    return static_cast<long long>(static_cast<unsigned long long>(a) + b);
}

// A count-dependent text with "%s" standing for the count; the plain key serves when the
// translation has no plural forms.
std::string countText(const std::string& key, long long n)
{
    const std::string number = fmt::format("{}", n);
    std::string text = LOC_FOR_NUM(key, static_cast<int>(n));
    MVStringUtils::replace(text, "%s", number);
    if (text.empty()) {
        text = LOC(key);
        MVStringUtils::replace(text, "%s", number);
    }
    return text;
}

} // namespace

time_t castToTime_t(long long time)
{
    return static_cast<time_t>(time < 0 ? 0 : time);
}

bool MVTimeUtils::DateTime::operator<(const DateTime& other) const
{
    auto key = [](const DateTime& d) {
        // Calendar values are small; the clamp only keeps absurd ones from overflowing.
        auto c = [](long long v) { return std::clamp(v, -1'000'000'000LL, 1'000'000'000LL); };
        return fieldsAsUtc(c(d.year), c(d.month), c(d.day), c(d.hour), c(d.minute), c(d.second));
    };
    return key(*this) < key(other);
}

bool MVTimeUtils::DateTime::operator==(const DateTime& other) const
{
    return !(*this < other) && !(other < *this);
}

long long MVTimeUtils::now()
{
    return static_cast<long long>(std::time(nullptr));
}

long long MVTimeUtils::addSeconds(long long time, int seconds)
{
    return time + seconds;
}

long long MVTimeUtils::fixTimeZone(long long time)
{
    const time_t t = castToTime_t(time);
    std::tm fields {};
    if (!localtime_r(&t, &fields))
        return static_cast<long long>(t);
    return static_cast<long long>(t) + fields.tm_gmtoff;
}

long long MVTimeUtils::toTimeT(int second, int minute, int hour, int day, int month, int year)
{
    const long long time = fieldsAsUtc(year, month, day, hour, minute, second);
    return time < 0 ? 0 : time;
}

void MVTimeUtils::getDate(long long time, int& day, int& month, int& year, int& weekDay)
{
    std::tm fields {};
    if (!utcFields(time, fields)) {
        day = month = year = weekDay = 0;
        return;
    }
    day = fields.tm_mday;
    month = fields.tm_mon;
    year = fields.tm_year + 1900;
    weekDay = fields.tm_wday;
}

void MVTimeUtils::getTime(long long time, int& hour, int& minute, int& second)
{
    std::tm fields {};
    if (!utcFields(time, fields)) {
        hour = minute = second = 0;
        return;
    }
    hour = fields.tm_hour;
    minute = fields.tm_min;
    second = fields.tm_sec;
}

MVTimeUtils::DateTime MVTimeUtils::getDateTime(long long time)
{
    std::tm fields {};
    if (!utcFields(time, fields))
        return {};
    return DateTime { fields.tm_mday, fields.tm_mon, static_cast<long long>(fields.tm_year) + 1900, fields.tm_wday,
        fields.tm_hour, fields.tm_min, fields.tm_sec };
}

int MVTimeUtils::getDayOfWeek(long long time)
{
    std::tm fields {};
    return utcFields(time, fields) ? fields.tm_wday : 0;
}

int MVTimeUtils::getDayOfWeek(int day, int month, int year)
{
    // 1970-01-01 was a Thursday.
    return static_cast<int>(floorMod(floorDiv(fieldsAsUtc(year, month, day, 0, 0, 0), kSecondsPerDay) + 4, 7));
}

int MVTimeUtils::differenceInCalendarDays(long long a, long long b)
{
    // Whole UTC days between the two dates, so 31 December to 1 January is one day in any year.
    const date::sys_days dayA = date::floor<date::days>(date::sys_seconds(std::chrono::seconds(castToTime_t(a))));
    const date::sys_days dayB = date::floor<date::days>(date::sys_seconds(std::chrono::seconds(castToTime_t(b))));
    const long long difference = (dayB - dayA).count();
    return static_cast<int>(
        std::clamp<long long>(difference, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int MVTimeUtils::getCountOfDaysInMonth(int month, int year)
{
    static constexpr int kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 0 || month > 11)
        return 0;
    const bool leap = year > 0 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 1 && leap ? 29 : kDays[month];
}

void MVTimeUtils::setDigits(long long seconds, int& hoursTens, int& hoursUnits, int& minutesTens, int& minutesUnits,
    int& secondsTens, int& secondsUnits)
{
    const auto hours = static_cast<int>((seconds / 3600) % 24);
    const auto minutes = static_cast<int>((seconds / 60) % 60);
    const auto secs = static_cast<int>(seconds % 60);
    hoursTens = hours / 10;
    hoursUnits = hours % 10;
    minutesTens = minutes / 10;
    minutesUnits = minutes % 10;
    secondsTens = secs / 10;
    secondsUnits = secs % 10;
}

void MVTimeUtils::setDigitsMs(long long milliseconds, int& hoursTens, int& hoursUnits, int& minutesTens,
    int& minutesUnits, int& secondsTens, int& secondsUnits, int& msHundreds, int& msTens, int& msUnits)
{
    setDigits(milliseconds / 1000, hoursTens, hoursUnits, minutesTens, minutesUnits, secondsTens, secondsUnits);
    const auto ms = static_cast<int>(milliseconds % 1000);
    msHundreds = ms / 100;
    msTens = (ms / 10) % 10;
    msUnits = ms % 10;
}

void MVTimeUtils::setLocalDigits(long long time, int& hoursTens, int& hoursUnits, int& minutesTens, int& minutesUnits,
    int& secondsTens, int& secondsUnits)
{
    std::tm fields {};
    if (!localFields(time, fields))
        fields = std::tm {};
    hoursTens = fields.tm_hour / 10;
    hoursUnits = fields.tm_hour % 10;
    minutesTens = fields.tm_min / 10;
    minutesUnits = fields.tm_min % 10;
    secondsTens = fields.tm_sec / 10;
    secondsUnits = fields.tm_sec % 10;
}

std::string MVTimeUtils::toString(long long seconds)
{
    return twoDigits((seconds / 3600) % 24) + ":" + twoDigits((seconds / 60) % 60) + ":" + twoDigits(seconds % 60);
}

std::string MVTimeUtils::toStringHhMm(long long seconds)
{
    return twoDigits((seconds / 3600) % 24) + ":" + twoDigits((seconds / 60) % 60);
}

std::string MVTimeUtils::toStringHHMMSSms(long long milliseconds)
{
    const long long ms = milliseconds % 1000;
    return toString(milliseconds / 1000) + "." + fmt::format("{}{}{}", ms / 100, (ms / 10) % 10, ms % 10);
}

UString MVTimeUtils::toDateString(long long time)
{
    const DateTime d = getDateTime(time);
    return UString(fmt::format("{}.{:02}.{:02}", d.year, d.month + 1, d.day));
}

UString MVTimeUtils::toDateString(long long time, const std::string& language)
{
    return toDateString(getDateTime(time), language);
}

UString MVTimeUtils::toDateString(DateTime dateTime, const std::string& language)
{
    return UString(fmt::format("{} ", dateTime.day)) + getMonthName(static_cast<int>(dateTime.month), language);
}

UString MVTimeUtils::toDateStringShort(long long time, const std::string& language, bool withYear)
{
    const DateTime d = getDateTime(time);
    UString text = UString(fmt::format("{} ", d.day)) + getMonthNameShort(static_cast<int>(d.month), language);
    if (withYear)
        text.append(UString(fmt::format(" {}", d.year)));
    return text;
}

UString MVTimeUtils::toDateStringLong(long long time, const std::string& language, bool withYear)
{
    const DateTime d = getDateTime(time);
    UString text = UString(fmt::format("{} ", d.day)) + getMonthName(static_cast<int>(d.month), language);
    if (withYear)
        text.append(UString(fmt::format(", {}", d.year)));
    return text;
}

UString MVTimeUtils::toDateStringWithTime(long long time, const std::string& language, bool withYear)
{
    const DateTime d = getDateTime(time);
    UString text = toDateStringShort(time, language, withYear);
    text.append(UString(", " + twoDigits(d.hour) + ":" + twoDigits(d.minute)));
    return text;
}

std::string MVTimeUtils::toCustomDateString(long long time, const std::string& pattern)
{
    std::tm fields {};
    if (!localFields(time, fields))
        return {};
    // Texts that do not fit this buffer with their terminator come out empty.
    std::string text(128, '\0');
    const size_t written = strftime_l(text.data(), text.size(), pattern.c_str(), &fields, cLocale());
    text.resize(written);
    return text;
}

std::string MVTimeUtils::toCustomDateTimeString(long long time, const std::string& pattern)
{
    std::tm fields {};
    utcFields(time, fields);
    try {
        return fmt::format(fmt::runtime(pattern), fields);
    } catch (const std::exception& error) {
        GetLogger()->error("Can't format time with pattern '{}': {}", pattern, error.what());
        return {};
    }
}

UString MVTimeUtils::getWeekDayName(long long time, const std::string& language)
{
    std::tm fields {};
    if (!localFields(time, fields))
        fields = std::tm {};
    return getWeekDayName(fields.tm_wday, language);
}

std::string MVTimeUtils::secondsToString(long long seconds, bool compact)
{
    if (!compact)
        return toString(seconds);
    // Video lengths: "0:05", "12:05", "1:02:05" - no leading zeros before the first field.
    const long long hours = seconds / 3600;
    const long long minutes = (seconds / 60) % 60;
    const long long secs = seconds % 60;
    if (hours > 0)
        return fmt::format("{}:{}:{}", hours, twoDigits(minutes), twoDigits(secs));
    return fmt::format("{}:{}", minutes, twoDigits(secs));
}

std::string MVTimeUtils::secondsToStringShort(int seconds)
{
    struct Step {
        long long below;
        long long unit;
        const char* letter;
    };
    static constexpr Step kSteps[] = {
        { 60, 1, "s" },
        { 3600, 60, "m" },
        { 86400, 3600, "h" },
        { 2592000, 86400, "d" },
    };
    for (const Step& step : kSteps) {
        if (seconds < step.below)
            return fmt::format("{}{}", seconds / step.unit, step.letter);
    }
    // Months of 30 days.
    return fmt::format("{}M", seconds / 2592000);
}

std::string MVTimeUtils::secondsToHumanString(long long seconds, bool hoursAsClock)
{
    const std::string ss = leadingZero(seconds % 60);
    const std::string mm = leadingZero((seconds / 60) % 60);
    const std::string hh = leadingZero((seconds / 3600) % 24);
    const int days = static_cast<int>(seconds / 86400);

    std::string hourPart;
    if (hoursAsClock) {
        hourPart = hh + ":";
    } else {
        hourPart = LOC("desktop.platform.timescale_3h-short");
        MVStringUtils::replace(hourPart, "%s", hh);
        hourPart += " ";
    }

    if (days < 1)
        return (hh == "00" ? std::string() : hourPart) + mm + ":" + ss;

    std::string text = LOC("desktop.platform.timescale_30d-short");
    MVStringUtils::replace(text, "%s", fmt::format("{}", days));
    return text + " " + hourPart + mm + ":" + ss;
}

std::string MVTimeUtils::formatLastSeen(std::chrono::seconds ago, long long now, int zoneOffset)
{
    const long long seconds = ago.count();
    if (seconds < 120)
        return LOC("desktop.platform.profile.lastseen1minute");
    if (seconds < 3600)
        return countText("desktop.platform.profile.lastseen3minutes", seconds / 60);
    if (seconds < 7200)
        return LOC("desktop.platform.profile.lastseen1hour");
    if (seconds < 14400)
        return countText("desktop.platform.profile.lastseen3hours", seconds / 3600);

    // A moment of 0 was never recorded.
    const long long moment = wrappingAdd(now, -static_cast<unsigned long long>(seconds));
    if (moment == 0)
        return LOC("desktop.platform.profile.lastseen_a_long_time_ago");

    // Both ends on the user's wall clock: comparing a shifted moment with an unshifted "now"
    // would put the day boundary at UTC midnight instead of the user's.
    const long long seen = wrappingAdd(moment, static_cast<unsigned long long>(static_cast<long long>(zoneOffset)));
    std::string text;
    if (differenceInCalendarDays(seen, now + zoneOffset) != 0) {
        text = LOC("desktop.platform.profile.lastseen_on_at");
        MVStringUtils::replace(text, "%date", toDateStringShort(seen, MVLocalization::currentLanguage(), false).toUtf8());
    } else {
        text = LOC("desktop.platform.profile.lastseen_at");
    }
    MVStringUtils::replace(text, "%time", toStringHhMm(seen));
    return text;
}

} // namespace F2
