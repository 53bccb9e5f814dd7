#include "f2/l10n/details/ArgumentFormatters.h"

#include <atomic>
#include <iterator>

namespace F2::l10n::details {

namespace {

const PlainArgumentFormatters g_plain;
std::atomic<const IArgumentFormatters*> g_formatters{&g_plain};

void writePlainNumber(OutputBuffer& buffer, FormatterEntry entry, double value)
{
    if (entry == FormatterEntry::Integer)
        fmt::format_to(std::back_inserter(buffer), "{:.0f}", value);
    else
        fmt::format_to(std::back_inserter(buffer), "{}", value);
}

} // namespace

void PlainArgumentFormatters::writeNumber(OutputBuffer& buffer, FormatterEntry entry, double value,
                                          const char*) const
{
    writePlainNumber(buffer, entry, value);
}

void PlainArgumentFormatters::writeMoney(OutputBuffer& buffer, FormatterEntry entry, double value, const char*,
                                         const std::string&) const
{
    writePlainNumber(buffer, entry, value);
}

void PlainArgumentFormatters::writeDate(const FormatStringContext&, OutputBuffer&, FormatterEntry,
                                        std::chrono::nanoseconds, const char*) const
{
}

void PlainArgumentFormatters::writeTime(const FormatStringContext&, OutputBuffer&, FormatterEntry,
                                        std::chrono::nanoseconds, const char*) const
{
}

void PlainArgumentFormatters::writeDuration(OutputBuffer&, FormatterEntry, std::chrono::nanoseconds, const char*,
                                            const std::string&) const
{
}

void SetArgumentFormatters(const IArgumentFormatters* formatters)
{
    g_formatters.store(formatters ? formatters : &g_plain, std::memory_order_release);
}

const IArgumentFormatters& GetArgumentFormatters()
{
    return *g_formatters.load(std::memory_order_acquire);
}

} // namespace F2::l10n::details
