#include "f2/l10n/details/FormatterSupport.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <locale.h>
#include <memory>

namespace F2::l10n::details {

namespace {

// Largest output strftime may produce for one pattern; longer output is dropped.
constexpr std::size_t kMaxTimeText = 64 * 1024;

locale_t cLocale() noexcept
{
    // Never freed: formatting may run until the very end of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// Reads a run of digits starting at `text`, returning false when its value exceeds the cap.
bool fieldWithinCap(const char*& text) noexcept
{
    unsigned value = 0;
    for (; isDigit(*text); ++text) {
        value = value * 10 + static_cast<unsigned>(*text - '0');
        if (value > kMaxPatternField)
            return false;
    }
    return true;
}

} // namespace

std::int64_t TruncateToInt64(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<std::int64_t>(value);
}

const char* SkipPercent(const char* pattern) noexcept
{
    if (!pattern)
        return "";
    return *pattern == '%' ? pattern + 1 : pattern;
}

bool IsUsableFormatSpec(const char* fmtSpec, std::size_t maxLength, std::size_t& length) noexcept
{
    const std::size_t n = strnlen(fmtSpec, maxLength + 1);
    if (n > maxLength)
        return false;
    for (const char* p = fmtSpec; *p;) {
        if (*p == '{' || *p == '}')
            return false;
        if (isDigit(*p)) {
            if (!fieldWithinCap(p))
                return false;
        } else {
            ++p;
        }
    }
    length = n;
    return true;
}

bool IsUsableTimePattern(const char* pattern, std::size_t maxLength) noexcept
{
    if (strnlen(pattern, maxLength + 1) > maxLength)
        return false;
    for (const char* p = pattern; *p;) {
        if (*p == '}')
            return false;
        if (*p != '%') {
            ++p;
            continue;
        }
        ++p;
        // glibc's flags, then the optional width that pads the field.
        while (*p == '_' || *p == '-' || *p == '0' || *p == '^' || *p == '#')
            ++p;
        if (!fieldWithinCap(p))
            return false;
        // The conversion character is looked at by the loop too: "%}" still holds a "}".
    }
    return true;
}

void AppendStrftime(OutputBuffer& buffer, const char* pattern, const std::tm& time)
{
    if (!pattern || !*pattern)
        return;
    const locale_t locale = cLocale();
    if (locale == static_cast<locale_t>(nullptr))
        return;
    char text[256];
    std::size_t n = strftime_l(text, sizeof text, pattern, &time, locale);
    if (n > 0) {
        buffer.append(text, text + n);
        return;
    }
    // strftime answers 0 both for empty output and for output that did not fit.
    for (std::size_t size = 4096; size <= kMaxTimeText; size *= 4) {
        const auto larger = std::make_unique<char[]>(size);
        n = strftime_l(larger.get(), size, pattern, &time, locale);
        if (n > 0) {
            buffer.append(larger.get(), larger.get() + n);
            return;
        }
    }
}

std::tm BreakDownSeconds(std::int64_t seconds) noexcept
{
    std::tm out{};
    const std::time_t t = static_cast<std::time_t>(seconds);
    if (!gmtime_r(&t, &out)) {
        out = std::tm{};
        out.tm_year = 70;
        out.tm_mday = 1;
        out.tm_wday = 4;
    }
    return out;
}

} // namespace F2::l10n::details
