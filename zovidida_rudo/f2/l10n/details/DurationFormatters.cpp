#include "f2/l10n/details/DurationFormatters.h"

#include <cstdint>
#include <iterator>

#include "f2/l10n/FormatStringContext.h"
#include "f2/l10n/details/FormatterSupport.h"
#include "f2/l10n/details/LocalizationTables.h"

namespace F2::l10n::details {

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr std::int64_t kNanosPerHour = 3600 * kNanosPerSecond;
constexpr std::size_t kTimePatternMax = 252;

struct Parts {
    std::int64_t totalSeconds;
    std::int64_t totalMinutes;
    std::int64_t totalHours;
    std::int64_t minutes; // within the hour
    std::int64_t seconds; // within the minute
    std::int64_t milliseconds; // within the second
};

Parts partsOf(std::chrono::nanoseconds value) noexcept
{
    const std::int64_t ns = value.count();
    const std::int64_t s = ns / kNanosPerSecond;
    return Parts{s, ns / (60 * kNanosPerSecond), ns / kNanosPerHour, (s % 3600) / 60, s % 60,
                 (ns / 1'000'000) % 1000};
}

template <typename... Args>
void append(OutputBuffer& buffer, fmt::string_view format, const Args&... args)
{
    fmt::vformat_to(std::back_inserter(buffer), format, fmt::make_format_args(args...));
}

void writeWords(OutputBuffer& buffer, std::chrono::nanoseconds value, const DurationLocalizationInfo& info)
{
    const Parts p = partsOf(value);
    const std::int64_t withinHour = p.totalSeconds % 3600;
    const bool noWholeMinute = withinHour >= -59 && withinHour <= 59;
    DurationLocalizationInfo::Entry entry;
    if (value.count() >= kNanosPerHour || value.count() <= -kNanosPerHour)
        entry = noWholeMinute ? DurationLocalizationInfo::Hours : DurationLocalizationInfo::HoursMinutes;
    else if (noWholeMinute)
        entry = DurationLocalizationInfo::Seconds;
    else if (p.seconds == 0)
        entry = DurationLocalizationInfo::Minutes;
    else
        entry = DurationLocalizationInfo::MinutesSeconds;

    const MessagePart* message = info.entries[entry];
    if (!message)
        return;
    FormatStringContext words;
    words.addValue(ModelValue(static_cast<long long>(p.totalHours)));
    words.addValue(ModelValue(static_cast<long long>(p.minutes)));
    words.addValue(ModelValue(static_cast<long long>(p.seconds)));
    message->write(buffer, words);
}

} // namespace

void DurationFormatters::DefaultFormat(OutputBuffer& buffer, std::chrono::nanoseconds value)
{
    const Parts p = partsOf(value);
    if (value.count() >= kNanosPerHour)
        append(buffer, "{:02}:", p.totalHours);
    append(buffer, "{:02}:{:02}", p.minutes, p.seconds);
}

void DurationFormatters::ShortFormat(OutputBuffer& buffer, std::chrono::nanoseconds value,
                                     const std::string& localeCode)
{
    writeWords(buffer, value, LocalizationTables::GetShortDurationLocalizationInfo(localeCode));
}

void DurationFormatters::LongFormat(OutputBuffer& buffer, std::chrono::nanoseconds value,
                                    const std::string& localeCode)
{
    writeWords(buffer, value, LocalizationTables::GetLongDurationLocalizationInfo(localeCode));
}

void DurationFormatters::ShortNumericFormat(OutputBuffer& buffer, std::chrono::nanoseconds value)
{
    const Parts p = partsOf(value);
    if (value.count() < kNanosPerHour)
        append(buffer, "{:02}:{:02}", p.totalMinutes, p.seconds);
    else
        append(buffer, "{:02}:{:02}", p.totalHours, p.minutes);
}

void DurationFormatters::LongNumericFormat(OutputBuffer& buffer, std::chrono::nanoseconds value)
{
    const Parts p = partsOf(value);
    if (value.count() >= kNanosPerHour)
        append(buffer, "{:02}:", p.totalHours);
    append(buffer, "{:02}:{:02}.{:03}", p.minutes, p.seconds, p.milliseconds);
}

void DurationFormatters::ExplicitFormat(OutputBuffer& buffer, std::chrono::nanoseconds value, const char* pattern)
{
    if (!pattern)
        pattern = "";
    if (!IsUsableTimePattern(pattern, kTimePatternMax)) {
        DefaultFormat(buffer, value);
        return;
    }
    AppendStrftime(buffer, pattern, BreakDownSeconds(value.count() / kNanosPerSecond));
}

} // namespace F2::l10n::details
