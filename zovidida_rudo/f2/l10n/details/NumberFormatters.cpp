#include "f2/l10n/details/NumberFormatters.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

#include "f2/l10n/details/CurrencyList.h"
#include "f2/l10n/details/FormatterSupport.h"

namespace F2::l10n::details {

namespace {

// Room for "{:" + pattern + "}" and for "{0}{1}{2:" + pattern + "}".
constexpr std::size_t kNumberPatternMax = 60;
constexpr std::size_t kMoneyPatternMax = 117;

bool isIntegerPresentation(char type) noexcept
{
    return type != '\0' && std::strchr("BXbdnox", type) != nullptr;
}

std::string_view signOf(double value) noexcept
{
    return value < 0.0 ? std::string_view("-") : std::string_view();
}

template <typename... Args>
void append(OutputBuffer& buffer, fmt::string_view format, const Args&... args)
{
    fmt::vformat_to(std::back_inserter(buffer), format, fmt::make_format_args(args...));
}

// Formats with a pattern fmt may still refuse; on refusal the buffer is returned to what it
// held before the call and false is returned.
template <typename... Args>
bool tryAppend(OutputBuffer& buffer, fmt::string_view format, const Args&... args) noexcept
{
    const std::size_t before = buffer.size();
    try {
        append(buffer, format, args...);
        return true;
    } catch (...) {
        buffer.resize(before);
        return false;
    }
}

} // namespace

void NumberFormatters::DefaultFormat(OutputBuffer& buffer, double value)
{
    append(buffer, "{}", value);
}

void NumberFormatters::IntegerFormat(OutputBuffer& buffer, double value)
{
    append(buffer, "{}", TruncateToInt64(value));
}

void NumberFormatters::ShortFormat(OutputBuffer& buffer, double value)
{
    append(buffer, "{:g}", value);
}

void NumberFormatters::LongFormat(OutputBuffer& buffer, double value)
{
    append(buffer, "{:f}", value);
}

void NumberFormatters::ExplicitFormat(OutputBuffer& buffer, double value, const char* pattern)
{
    const char* fmtSpec = SkipPercent(pattern);
    std::size_t length = 0;
    if (!IsUsableFormatSpec(fmtSpec, kNumberPatternMax, length)) {
        DefaultFormat(buffer, value);
        return;
    }
    char format[kNumberPatternMax + 4];
    std::memcpy(format, "{:", 2);
    std::memcpy(format + 2, fmtSpec, length);
    format[length + 2] = '}';
    const fmt::string_view text(format, length + 3);

    const char type = length ? fmtSpec[length - 1] : '\0';
    bool written;
    if (isIntegerPresentation(type)) {
        // This fmt has no "n"; under the classic locale it writes what "d" writes.
        if (type == 'n')
            format[length + 1] = 'd';
        written = tryAppend(buffer, text, TruncateToInt64(value));
    } else {
        written = tryAppend(buffer, text, value);
    }
    if (!written)
        DefaultFormat(buffer, value);
}

void MoneyFormatters::DefaultFormat(OutputBuffer& buffer, double value, const std::string& currency)
{
    const CurrencyInfo& info = CurrencyList::getCurrencyInfo(currency);
    const std::string_view sign = signOf(value);
    const double amount = std::fabs(value);
    const int decimals = info.minorUnits;
    append(buffer, info.symbolFirst ? "{0}{1}{2:.{3}f}" : "{0}{2:.{3}f}{1}", sign, info.symbol, amount, decimals);
}

void MoneyFormatters::ShortFormat(OutputBuffer& buffer, double value, const std::string& currency)
{
    struct Tier {
        double limit;
        const char* suffix;
    };
    static constexpr Tier kTiers[] = {{1e12, "MM"}, {1e9, "B"}, {1e6, "M"}, {1e3, "K"}};

    const CurrencyInfo& info = CurrencyList::getCurrencyInfo(currency);
    const std::string_view sign = signOf(value);
    const int decimals = info.minorUnits;
    for (const Tier& tier : kTiers) {
        if (value >= tier.limit) {
            const double scaled = std::floor(value / tier.limit + 0.5);
            const std::string_view suffix = tier.suffix;
            append(buffer, info.symbolFirst ? "{0}{1}{2}{4}" : "{0}{2}{4}{1}", sign, info.symbol, scaled, decimals,
                   suffix);
            return;
        }
    }
    const std::string_view noSuffix;
    const double amount = std::fabs(value);
    append(buffer, info.symbolFirst ? "{0}{1}{2:.{3}f}{4}" : "{0}{2:.{3}f}{4}{1}", sign, info.symbol, amount,
           decimals, noSuffix);
}

void MoneyFormatters::LongFormat(OutputBuffer& buffer, double value, const std::string& currency)
{
    const CurrencyInfo& info = CurrencyList::getCurrencyInfo(currency);
    const std::string_view sign = signOf(value);
    const double amount = std::fabs(value);
    const int decimals = info.minorUnits < 0 ? 0 : info.minorUnits > 18 ? 18 : info.minorUnits;

    buffer.append(sign.data(), sign.data() + sign.size());
    if (info.symbolFirst)
        buffer.append(info.symbol.data(), info.symbol.data() + info.symbol.size());

    // Below 2^63 the integer part fits; the fraction is rounded on its own and a carry
    // moves into the integer part, so rounding acts on the whole amount.
    if (amount < 9223372036854775808.0) {
        std::uint64_t unit = 1;
        for (int i = 0; i < decimals; ++i)
            unit *= 10;
        auto integral = static_cast<std::uint64_t>(amount);
        auto fraction = static_cast<std::uint64_t>(std::llround((amount - static_cast<double>(integral)) * static_cast<double>(unit)));
        if (fraction >= unit) {
            ++integral;
            fraction -= unit;
        }
        if (decimals > 0)
            append(buffer, "{}.{:0{}}", integral, fraction, decimals);
        else
            append(buffer, "{}", integral);
    } else {
        // Huge amounts, infinities and NaN.
        append(buffer, "{:.{}f}", amount, decimals);
    }

    if (!info.symbolFirst)
        buffer.append(info.symbol.data(), info.symbol.data() + info.symbol.size());
}

void MoneyFormatters::ExplicitFormat(OutputBuffer& buffer, double value, const char* pattern,
                                     const std::string& currency)
{
    const CurrencyInfo& info = CurrencyList::getCurrencyInfo(currency);
    const char* fmtSpec = SkipPercent(pattern);
    std::size_t length = 0;
    if (!IsUsableFormatSpec(fmtSpec, kMoneyPatternMax, length)) {
        DefaultFormat(buffer, value, currency);
        return;
    }
    char format[kMoneyPatternMax + 11];
    std::size_t n = 0;
    auto put = [&](const char* text, std::size_t size) {
        std::memcpy(format + n, text, size);
        n += size;
    };
    if (info.symbolFirst) {
        put("{0}{1}{2:", 9);
        put(fmtSpec, length);
        put("}", 1);
    } else {
        put("{0}{2:", 6);
        put(fmtSpec, length);
        put("}{1}", 4);
    }
    const std::string_view sign = signOf(value);
    const double amount = std::fabs(value);
    if (!tryAppend(buffer, fmt::string_view(format, n), sign, info.symbol, amount))
        DefaultFormat(buffer, value, currency);
}

} // namespace F2::l10n::details
