#include <ctime>
#include <locale.h>
#include <string_view>

#include "mv/utils/MVStringUtils.h"
#include "mv/utils/MVTimeUtils.h"

namespace F2 {

namespace {

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// "Jan" and unknown names both give January: feeds only ever carry the English names.
int rssMonth(const std::string& name)
{
    for (int month = 1; month < 12; ++month) {
        if (MVTimeUtils::monthsENShort[month] == name)
            return month;
    }
    return 0;
}

} // namespace

// The date is found around the first ':': the time is the word holding it, the date the text
// before that word, read from its first ','.
long long MVTimeUtils::parseRssDate(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return 0;
    const size_t blank = text.rfind(' ', colon);
    if (blank == std::string::npos || blank == 0)
        return 0;
    const size_t timeEnd = text.find(' ', colon);
    const std::string_view timePart = std::string_view(text).substr(
        blank + 1, timeEnd == std::string::npos ? std::string::npos : timeEnd - blank - 1);
    const std::vector<std::string> clock = MVStringUtils::split(timePart, ':');
    if (clock.size() != 3)
        return 0;

    const std::string_view datePart = std::string_view(text).substr(0, blank);
    const size_t comma = datePart.find(',');
    if (comma == std::string_view::npos)
        return 0;
    const std::vector<std::string> date = MVStringUtils::split(MVStringUtils::trim(datePart.substr(comma + 1)), ' ');
    if (date.size() != 3)
        return 0;

    // The zone text after the time is not read: the wall clock is taken as UTC, whatever
    // daylight-saving state the local zone has now or had then.
    return toTimeT(MVStringUtils::toInt(clock[2]), MVStringUtils::toInt(clock[1]), MVStringUtils::toInt(clock[0]),
        MVStringUtils::toInt(date[0]), rssMonth(date[1]), MVStringUtils::toInt(date[2]));
}

long long MVTimeUtils::fromDateString(const std::string& text)
{
    for (const char* pattern : { "%Y-%m-%d %H:%M:%S UTC", "%Y-%m-%d %H:%M:%S GMT" }) {
        std::tm fields {};
        if (strptime_l(text.c_str(), pattern, &fields, cLocale()) != nullptr) {
            return toTimeT(
                fields.tm_sec, fields.tm_min, fields.tm_hour, fields.tm_mday, fields.tm_mon, fields.tm_year + 1900);
        }
    }
    return 0;
}

} // namespace F2
