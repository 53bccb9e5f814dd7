#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "f2/l10n/details/MessagePart.h"

namespace F2::l10n::details {

// Shared by the number, money, date, time and duration formatters. Explicit patterns arrive
// inside translation texts, which the server sends, so each one is checked here before any
// formatter acts on it.

// Width and precision fields above this are refused: "{:>2000000000}" would otherwise ask
// for gigabytes of padding.
inline constexpr unsigned kMaxPatternField = 256;

// The value with its fraction dropped, clamped to the 64-bit range; NaN gives 0.
std::int64_t TruncateToInt64(double value) noexcept;

// The pattern with one leading "%" skipped (so "%.2f" and ".2f" mean the same); null gives "".
const char* SkipPercent(const char* pattern) noexcept;

// Whether an fmt format field of at most maxLength bytes may be placed between "{:"
// and "}": no braces (they would open or close replacement fields) and no number above
// kMaxPatternField. The length is returned through `length` when the answer is yes.
bool IsUsableFormatSpec(const char* fmtSpec, std::size_t maxLength, std::size_t& length) noexcept;

// Whether a strftime pattern of at most maxLength bytes may be used: no "}" and no field
// width above kMaxPatternField.
bool IsUsableTimePattern(const char* pattern, std::size_t maxLength) noexcept;

// Appends what strftime writes for the pattern under the "C" locale, whatever the process's
// locale is; nothing when strftime writes nothing.
void AppendStrftime(OutputBuffer& buffer, const char* pattern, const std::tm& time);

// gmtime_r of the seconds; a value the C library cannot break down gives the epoch.
std::tm BreakDownSeconds(std::int64_t seconds) noexcept;

} // namespace F2::l10n::details
