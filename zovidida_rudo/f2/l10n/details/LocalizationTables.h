#pragma once

#include <array>
#include <string>

#include "f2/l10n/details/MessagePart.h"

namespace F2::l10n::details {

// Month messages of one language, January first. Arguments: {0} year, {1} month (1 to 12),
// {2} day of the month.
struct DateLocalizationInfo {
    std::array<const MessagePart*, 12> months{};
};

// Duration messages of one language. Arguments: {0} hours, {1} minutes, {2} seconds.
struct DurationLocalizationInfo {
    enum Entry : int {
        Hours = 0,
        Minutes = 1,
        Seconds = 2,
        HoursMinutes = 3,
        MinutesSeconds = 4,
        HoursMinutesSeconds = 5,
    };
    std::array<const MessagePart*, 6> entries{};
};

// Parses a built-in table text into the pool shared by all tables; the message lives until
// exit. Not thread-safe: called only while the tables are being built.
const MessagePart* msg(const char* text);

// The built-in words of dates and durations by locale code ("ru_RU", compared byte for
// byte). A code without a record gets the "en_US" record. The tables are parsed once, on
// the first lookup from any thread, and only read afterwards; records stay valid until exit.
class LocalizationTables {
public:
    static const DateLocalizationInfo& GetShortDateLocalizationInfo(const std::string& localeCode);
    static const DateLocalizationInfo& GetLongDateLocalizationInfo(const std::string& localeCode);
    static const DurationLocalizationInfo& GetShortDurationLocalizationInfo(const std::string& localeCode);
    static const DurationLocalizationInfo& GetLongDurationLocalizationInfo(const std::string& localeCode);
};

} // namespace F2::l10n::details
