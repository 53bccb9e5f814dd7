// Explicit patterns of number, money, date, time and duration arguments, as a server's
// translation texts may carry them. Oracles: nothing throws or reads past the pattern; the
// same call writes the same text twice; a pattern that is refused writes the default form;
// output stays bounded.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "f2/l10n/FormatStringContext.h"
#include "f2/l10n/LocalizationSeam.h"
#include "f2/l10n/details/DateFormatters.h"
#include "f2/l10n/details/DurationFormatters.h"
#include "f2/l10n/details/NumberFormatters.h"

namespace {

using namespace F2::l10n;
using namespace F2::l10n::details;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const char* const kCurrencies[] = {"USD", "AED", "ETH", "JPY", "", "XYZ", "GBX", "\xe2\x97\x8e"};

std::string run(unsigned kind, std::int64_t raw, const char* pattern, const FormatStringContext& context)
{
    double number;
    static_assert(sizeof number == sizeof raw);
    std::memcpy(&number, &raw, sizeof number);
    const std::chrono::nanoseconds time(raw);
    const std::string currency = kCurrencies[(kind >> 3) % 8];
    OutputBuffer buffer;
    switch (kind % 5) {
    case 0:
        NumberFormatters::ExplicitFormat(buffer, number, pattern);
        break;
    case 1:
        MoneyFormatters::ExplicitFormat(buffer, number, pattern, currency);
        break;
    case 2:
        DateFormatters::ExplicitFormat(context, buffer, time, pattern);
        break;
    case 3:
        TimeFormatters::ExplicitFormat(context, buffer, time, pattern);
        break;
    default:
        DurationFormatters::ExplicitFormat(buffer, time, pattern);
        break;
    }
    return std::string(buffer.data(), buffer.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool localeSet = [] {
        SetProcessLocaleCode("en_US");
        return true;
    }();
    (void)localeSet;
    if (size < 9)
        return 0;
    const unsigned kind = data[0];
    std::int64_t raw;
    std::memcpy(&raw, data + 1, sizeof raw);

    // The pattern exactly as long as the input, plus its terminator.
    const std::size_t length = size - 9;
    std::unique_ptr<char[]> pattern(new char[length + 1]);
    std::memcpy(pattern.get(), data + 9, length);
    pattern[length] = '\0';

    FormatStringContext context;
    context.setTZOffset(std::chrono::seconds(static_cast<std::int8_t>(data[0]) * 900));
    const std::string first = run(kind, raw, pattern.get(), context);
    check(first == run(kind, raw, pattern.get(), context));
    // Widths are capped and strftime output is limited, so output never balloons.
    check(first.size() <= 64 * 1024 + 512);
    // What the formatters see ends at the first NUL.
    if (std::strchr(pattern.get(), '}') != nullptr || std::strlen(pattern.get()) > 252)
        check(first == run(kind, raw, "}", context));
    return 0;
}
