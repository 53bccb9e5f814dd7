#pragma once

#include <chrono>
#include <string>

#include "f2/l10n/details/MessagePart.h"

namespace F2::l10n::details {

// The duration arguments of messages: how long something lasts, never shifted by a time
// zone. Parts are truncated toward zero, so a negative duration has negative parts; hours
// are never folded into days. Nothing here throws.
class DurationFormatters {
public:
    // [hours:]mm:ss, hours only from one hour up: 01:02:05, 01:05.
    static void DefaultFormat(OutputBuffer& buffer, std::chrono::nanoseconds value);
    // Words of the locale's short record: 1 h 2 m, 1 m 5 s.
    static void ShortFormat(OutputBuffer& buffer, std::chrono::nanoseconds value, const std::string& localeCode);
    // Words of the locale's long record: 1 hour 2 minutes.
    static void LongFormat(OutputBuffer& buffer, std::chrono::nanoseconds value, const std::string& localeCode);
    // mm:ss below an hour, hh:mm from one hour up.
    static void ShortNumericFormat(OutputBuffer& buffer, std::chrono::nanoseconds value);
    // [hours:]mm:ss.mmm
    static void LongNumericFormat(OutputBuffer& buffer, std::chrono::nanoseconds value);
    // strftime over the duration read as a moment after the epoch (%H of 25 hours is 01); a
    // refused pattern writes the default form.
    static void ExplicitFormat(OutputBuffer& buffer, std::chrono::nanoseconds value, const char* pattern);
};

} // namespace F2::l10n::details
