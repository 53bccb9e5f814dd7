#include "f2/l10n/details/DateFormatters.h"

#include <cstdint>
#include <iterator>

#include "f2/l10n/details/FormatterSupport.h"
#include "f2/l10n/details/LocalizationTables.h"

namespace F2::l10n::details {

namespace {

// "{:" + pattern + "}" had to fit 256 bytes; patterns keep that limit.
constexpr std::size_t kTimePatternMax = 252;

std::tm wallTime(const FormatStringContext& context, std::chrono::nanoseconds value) noexcept
{
    std::int64_t seconds = value.count() / 1'000'000'000;
    const std::int64_t offset = context.getTZOffset().count();
    if (__builtin_add_overflow(seconds, offset, &seconds))
        seconds = offset > 0 ? INT64_MAX : INT64_MIN;
    return BreakDownSeconds(seconds);
}

void writeWords(OutputBuffer& buffer, const MessagePart* message, int first, int second, int third)
{
    if (!message)
        return;
    // The table message reads only these three values; the caller's context chose the
    // record and the offset, nothing more.
    FormatStringContext words;
    words.addValue(ModelValue(first));
    words.addValue(ModelValue(second));
    words.addValue(ModelValue(third));
    message->write(buffer, words);
}

void writeDateWords(OutputBuffer& buffer, const DateLocalizationInfo& info, const std::tm& tm)
{
    const int month = tm.tm_mon >= 0 && tm.tm_mon < 12 ? tm.tm_mon : 0;
    writeWords(buffer, info.months[static_cast<std::size_t>(month)], tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

void writeExplicit(OutputBuffer& buffer, const char* pattern, const char* fallback, const std::tm& tm)
{
    if (!pattern)
        pattern = "";
    AppendStrftime(buffer, IsUsableTimePattern(pattern, kTimePatternMax) ? pattern : fallback, tm);
}

template <typename... Args>
void append(OutputBuffer& buffer, fmt::string_view format, const Args&... args)
{
    fmt::vformat_to(std::back_inserter(buffer), format, fmt::make_format_args(args...));
}

} // namespace

std::tm DateFormatters::GetTime(const FormatStringContext& context, std::chrono::nanoseconds value)
{
    return wallTime(context, value);
}

void DateFormatters::DefaultFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                   std::chrono::nanoseconds value)
{
    AppendStrftime(buffer, "%x", GetTime(context, value));
}

void DateFormatters::ShortFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                 std::chrono::nanoseconds value)
{
    writeDateWords(buffer, LocalizationTables::GetShortDateLocalizationInfo(context.getLocaleCode()),
                   GetTime(context, value));
}

void DateFormatters::LongFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                std::chrono::nanoseconds value)
{
    writeDateWords(buffer, LocalizationTables::GetLongDateLocalizationInfo(context.getLocaleCode()),
                   GetTime(context, value));
}

void DateFormatters::ShortNumericFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                        std::chrono::nanoseconds value)
{
    const std::tm tm = GetTime(context, value);
    append(buffer, "{:02}.{:02}", tm.tm_mday, tm.tm_mon + 1);
}

void DateFormatters::LongNumericFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                       std::chrono::nanoseconds value)
{
    const std::tm tm = GetTime(context, value);
    append(buffer, "{:02}.{:02}.{:04}", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
}

void DateFormatters::ExplicitFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                    std::chrono::nanoseconds value, const char* pattern)
{
    writeExplicit(buffer, pattern, "%x", GetTime(context, value));
}

std::tm TimeFormatters::GetTime(const FormatStringContext& context, std::chrono::nanoseconds value)
{
    return wallTime(context, value);
}

void TimeFormatters::DefaultFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                   std::chrono::nanoseconds value)
{
    AppendStrftime(buffer, "%X", GetTime(context, value));
}

void TimeFormatters::ShortFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                 std::chrono::nanoseconds value)
{
    const std::tm tm = GetTime(context, value);
    const auto& info = LocalizationTables::GetShortDurationLocalizationInfo(context.getLocaleCode());
    writeWords(buffer, info.entries[DurationLocalizationInfo::HoursMinutes], tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void TimeFormatters::LongFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                std::chrono::nanoseconds value)
{
    const std::tm tm = GetTime(context, value);
    const auto& info = LocalizationTables::GetLongDurationLocalizationInfo(context.getLocaleCode());
    writeWords(buffer, info.entries[DurationLocalizationInfo::HoursMinutesSeconds], tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void TimeFormatters::ShortNumericFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                        std::chrono::nanoseconds value)
{
    const std::tm tm = GetTime(context, value);
    append(buffer, "{:02}:{:02}", tm.tm_hour, tm.tm_min);
}

void TimeFormatters::LongNumericFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                       std::chrono::nanoseconds value)
{
    const std::tm tm = GetTime(context, value);
    append(buffer, "{:02}:{:02}:{:02}", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void TimeFormatters::ExplicitFormat(const FormatStringContext& context, OutputBuffer& buffer,
                                    std::chrono::nanoseconds value, const char* pattern)
{
    writeExplicit(buffer, pattern, "%X", GetTime(context, value));
}

} // namespace F2::l10n::details
