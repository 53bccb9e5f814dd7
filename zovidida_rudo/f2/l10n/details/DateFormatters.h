#pragma once

#include <chrono>
#include <ctime>

#include "f2/l10n/FormatStringContext.h"
#include "f2/l10n/details/MessagePart.h"

namespace F2::l10n::details {

// The date arguments of messages. Values count nanoseconds since 1970-01-01 UTC and are
// shown as the wall time at the context's offset (whole seconds, no zone rules). Word forms
// use the built-in month words of the context's locale code; strftime always runs under the
// "C" locale. Nothing here throws.
class DateFormatters {
public:
    // strftime "%x": 01/05/24.
    static void DefaultFormat(const FormatStringContext& context, OutputBuffer& buffer, std::chrono::nanoseconds value);
    // 05 Jan
    static void ShortFormat(const FormatStringContext& context, OutputBuffer& buffer, std::chrono::nanoseconds value);
    // 05 January 2024
    static void LongFormat(const FormatStringContext& context, OutputBuffer& buffer, std::chrono::nanoseconds value);
    // 05.01
    static void ShortNumericFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                   std::chrono::nanoseconds value);
    // 05.01.2024
    static void LongNumericFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                  std::chrono::nanoseconds value);
    // A strftime pattern of at most 252 bytes; one holding "}" or an oversized field width
    // writes the default form instead.
    static void ExplicitFormat(const FormatStringContext& context, OutputBuffer& buffer, std::chrono::nanoseconds value,
                               const char* pattern);
    // The broken-down wall time every form starts from.
    static std::tm GetTime(const FormatStringContext& context, std::chrono::nanoseconds value);
};

// The time-of-day arguments of messages, on the same footing as DateFormatters.
class TimeFormatters {
public:
    // strftime "%X": 14:05:09.
    static void DefaultFormat(const FormatStringContext& context, OutputBuffer& buffer, std::chrono::nanoseconds value);
    // The short duration words of hours and minutes: 14 h 5 m.
    static void ShortFormat(const FormatStringContext& context, OutputBuffer& buffer, std::chrono::nanoseconds value);
    // The long duration words of all three: 14 hours 5 minutes 9 seconds.
    static void LongFormat(const FormatStringContext& context, OutputBuffer& buffer, std::chrono::nanoseconds value);
    // 14:05
    static void ShortNumericFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                   std::chrono::nanoseconds value);
    // 14:05:09
    static void LongNumericFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                  std::chrono::nanoseconds value);
    static void ExplicitFormat(const FormatStringContext& context, OutputBuffer& buffer, std::chrono::nanoseconds value,
                               const char* pattern);
    static std::tm GetTime(const FormatStringContext& context, std::chrono::nanoseconds value);
};

} // namespace F2::l10n::details
