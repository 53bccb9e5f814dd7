#include "f2/l10n/details/ArgumentFormatters.h"

#include <atomic>

#include "f2/l10n/details/DateFormatters.h"
#include "f2/l10n/details/DurationFormatters.h"
#include "f2/l10n/details/NumberFormatters.h"

namespace F2::l10n::details {

namespace {

const StandardArgumentFormatters g_standard;
std::atomic<const IArgumentFormatters*> g_formatters{&g_standard};

const char* patternOf(const char* pattern) noexcept
{
    return pattern ? pattern : "";
}

// Dates and times share one set of forms.
template <typename Formatters>
void writeMoment(const FormatStringContext& context, OutputBuffer& buffer, FormatterEntry entry,
                 std::chrono::nanoseconds time, const char* pattern)
{
    switch (entry) {
    case FormatterEntry::Short:
        Formatters::ShortFormat(context, buffer, time);
        break;
    case FormatterEntry::Long:
        Formatters::LongFormat(context, buffer, time);
        break;
    case FormatterEntry::ShortNumeric:
        Formatters::ShortNumericFormat(context, buffer, time);
        break;
    case FormatterEntry::LongNumeric:
        Formatters::LongNumericFormat(context, buffer, time);
        break;
    case FormatterEntry::Explicit:
        Formatters::ExplicitFormat(context, buffer, time, patternOf(pattern));
        break;
    case FormatterEntry::Default:
    case FormatterEntry::Integer:
        Formatters::DefaultFormat(context, buffer, time);
        break;
    }
}

} // namespace

void StandardArgumentFormatters::writeNumber(OutputBuffer& buffer, FormatterEntry entry, double value,
                                             const char* pattern) const
{
    switch (entry) {
    case FormatterEntry::Integer:
        NumberFormatters::IntegerFormat(buffer, value);
        break;
    case FormatterEntry::Short:
    case FormatterEntry::ShortNumeric:
        NumberFormatters::ShortFormat(buffer, value);
        break;
    case FormatterEntry::Long:
    case FormatterEntry::LongNumeric:
        NumberFormatters::LongFormat(buffer, value);
        break;
    case FormatterEntry::Explicit:
        NumberFormatters::ExplicitFormat(buffer, value, patternOf(pattern));
        break;
    case FormatterEntry::Default:
        NumberFormatters::DefaultFormat(buffer, value);
        break;
    }
}

void StandardArgumentFormatters::writeMoney(OutputBuffer& buffer, FormatterEntry entry, double value,
                                            const char* pattern, const std::string& currency) const
{
    switch (entry) {
    case FormatterEntry::Short:
    case FormatterEntry::ShortNumeric:
        MoneyFormatters::ShortFormat(buffer, value, currency);
        break;
    case FormatterEntry::Long:
    case FormatterEntry::LongNumeric:
        MoneyFormatters::LongFormat(buffer, value, currency);
        break;
    case FormatterEntry::Explicit:
        MoneyFormatters::ExplicitFormat(buffer, value, patternOf(pattern), currency);
        break;
    case FormatterEntry::Default:
    case FormatterEntry::Integer:
        MoneyFormatters::DefaultFormat(buffer, value, currency);
        break;
    }
}

void StandardArgumentFormatters::writeDate(const FormatStringContext& context, OutputBuffer& buffer,
                                           FormatterEntry entry, std::chrono::nanoseconds time,
                                           const char* pattern) const
{
    writeMoment<DateFormatters>(context, buffer, entry, time, pattern);
}

void StandardArgumentFormatters::writeTime(const FormatStringContext& context, OutputBuffer& buffer,
                                           FormatterEntry entry, std::chrono::nanoseconds time,
                                           const char* pattern) const
{
    writeMoment<TimeFormatters>(context, buffer, entry, time, pattern);
}

void StandardArgumentFormatters::writeDuration(OutputBuffer& buffer, FormatterEntry entry,
                                               std::chrono::nanoseconds duration, const char* pattern,
                                               const std::string& localeCode) const
{
    switch (entry) {
    case FormatterEntry::Short:
        DurationFormatters::ShortFormat(buffer, duration, localeCode);
        break;
    case FormatterEntry::Long:
        DurationFormatters::LongFormat(buffer, duration, localeCode);
        break;
    case FormatterEntry::ShortNumeric:
        DurationFormatters::ShortNumericFormat(buffer, duration);
        break;
    case FormatterEntry::LongNumeric:
        DurationFormatters::LongNumericFormat(buffer, duration);
        break;
    case FormatterEntry::Explicit:
        DurationFormatters::ExplicitFormat(buffer, duration, patternOf(pattern));
        break;
    case FormatterEntry::Default:
    case FormatterEntry::Integer:
        DurationFormatters::DefaultFormat(buffer, duration);
        break;
    }
}

void SetArgumentFormatters(const IArgumentFormatters* formatters)
{
    g_formatters.store(formatters ? formatters : &g_standard, std::memory_order_release);
}

const IArgumentFormatters& GetArgumentFormatters()
{
    return *g_formatters.load(std::memory_order_acquire);
}

} // namespace F2::l10n::details
