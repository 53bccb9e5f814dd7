#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// Dates exchanged with HTTP and JSON peers: cookie expiry and cache index dates (RFC 1123,
// RFC 850 and asctime forms) and ISO 8601 dates of JSON answers. Every date is UTC.
namespace F2::DateUtils {

using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

// What both parsers return for a text they cannot read.
inline constexpr TimePoint InvalidTimePoint { std::chrono::microseconds(std::numeric_limits<std::int64_t>::max()) };

enum DateFormat : int { RFC1123 = 0, ISO8601 = 1 };

// Orders texts by their lower-cased bytes.
struct CaseInsensitiveCompare {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// 0..11 for "Jan".."Dec" in any letter case, 12 for anything else.
int GetMonthNumber(std::string_view name);

// The first of the RFC 1123, RFC 850 and asctime forms found anywhere in the text, in that
// order of preference. *ok (when given) tells whether one was found.
TimePoint ParseHTTPDate(const std::string& text, bool* ok = nullptr);

// An ISO 8601 date, optionally with a time and a zone offset ("2024-05-06T19:19:05.25+03:00",
// "20240506T161905", "2024-W19-3", "2024-127", "2024-05", "2024"). Text after the last part
// read is ignored.
TimePoint ParseJSONDate(const std::string& text, bool* ok = nullptr);

// "Mon, 06 May 2024 16:19:05 GMT" or "2024-05-06T16:19:05Z" in whole seconds. Times before
// 1970 are written as 1970, times after 9999-12-31 12:00:00 as that moment. An unknown format
// gives "". The last argument has no effect.
std::string Format(const TimePoint& timePoint, DateFormat format, int extra = 0);

} // namespace F2::DateUtils
