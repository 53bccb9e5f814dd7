#include "mv/utils/MVStringUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <memory>

#include <fmt/format.h>

#include "mv/arch/Regex.h"

namespace F2 {

namespace {

// The C library's white space, which its number conversions skip.
bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The base-10 integer at the start of the text as strtol reads it in the C locale:
// optional white space, an optional sign, then digits.
struct ParsedInteger {
    bool negative = false;
    bool overflow = false;
    bool any = false;
    unsigned long long magnitude = 0;
};

ParsedInteger parseInteger(std::string_view text)
{
    ParsedInteger parsed;
    size_t i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        parsed.negative = text[i] == '-';
        ++i;
    }
    constexpr auto max = std::numeric_limits<unsigned long long>::max();
    for (; i < text.size() && isDigit(text[i]); ++i) {
        parsed.any = true;
        unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (parsed.overflow)
            continue;
        if (parsed.magnitude > (max - digit) / 10)
            parsed.overflow = true;
        else
            parsed.magnitude = parsed.magnitude * 10 + digit;
    }
    return parsed;
}

long long toSigned(std::string_view text)
{
    ParsedInteger p = parseInteger(text);
    if (!p.any)
        return 0;
    constexpr auto max = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    if (p.negative) {
        if (p.overflow || p.magnitude > max + 1)
            return std::numeric_limits<long long>::min();
        return p.magnitude == max + 1 ? std::numeric_limits<long long>::min()
                                      : -static_cast<long long>(p.magnitude);
    }
    if (p.overflow || p.magnitude > max)
        return std::numeric_limits<long long>::max();
    return static_cast<long long>(p.magnitude);
}

unsigned long long toUnsigned(std::string_view text)
{
    ParsedInteger p = parseInteger(text);
    if (!p.any)
        return 0;
    if (p.overflow)
        return std::numeric_limits<unsigned long long>::max();
    // strtoul negates in the unsigned type: "-1" is the largest value.
    return p.negative ? 0ull - p.magnitude : p.magnitude;
}

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Doubles beyond this many fractional digits carry no further information (the longest
// exact binary fraction of a double has 1,074 digits).
constexpr size_t kMaxDecimals = 1100;

// Fixed notation with the given digits after the point, as "{:.{}f}" writes it; the
// conversion is exact and locale-free. Prices fit the small buffer; huge values and long
// fractions take the large one.
std::string fixedText(double value, size_t decimals, bool trimZeroFraction)
{
    int precision = static_cast<int>(std::min(decimals, kMaxDecimals));
    char small[64];
    auto [end, ec] = std::to_chars(small, small + sizeof(small), value, std::chars_format::fixed, precision);
    std::unique_ptr<char[]> large;
    char* begin = small;
    if (ec != std::errc()) {
        constexpr size_t kLargeSize = 1536;
        large = std::make_unique<char[]>(kLargeSize);
        begin = large.get();
        auto result = std::to_chars(begin, begin + kLargeSize, value, std::chars_format::fixed, precision);
        if (result.ec != std::errc())
            return {};
        end = result.ptr;
    }
    std::string_view text(begin, static_cast<size_t>(end - begin));
    if (trimZeroFraction && precision != 0 && std::isfinite(value)) {
        size_t point = text.size() - static_cast<size_t>(precision) - 1;
        if (text[point] == '.' && text.find_first_not_of('0', point + 1) == std::string_view::npos)
            text = text.substr(0, point);
    }
    return std::string(text);
}

std::string twoDigits(int value)
{
    std::string text = fmt::format("{}", value);
    if (text.size() == 1)
        text.insert(text.begin(), '0');
    return text;
}

} // namespace

int32_t MVStringUtils::toInt(std::string_view text)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(toSigned(text))));
}

uint32_t MVStringUtils::toUInt(std::string_view text)
{
    return static_cast<uint32_t>(toUnsigned(text));
}

int64_t MVStringUtils::toLong(std::string_view text)
{
    return toSigned(text);
}

uint64_t MVStringUtils::toULong(std::string_view text)
{
    return toUnsigned(text);
}

long long MVStringUtils::toLongLong(std::string_view text)
{
    return toSigned(text);
}

unsigned long long MVStringUtils::toULongLong(std::string_view text)
{
    return toUnsigned(text);
}

double MVStringUtils::toDouble(std::string_view text)
{
    // strtod wants a terminated string; the copy also keeps it from reading past the view.
    std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, cLocale());
}

float MVStringUtils::toFloat(std::string_view text)
{
    return static_cast<float>(toDouble(text));
}

float MVStringUtils::toPercent(std::string_view text)
{
    return toFloat(text);
}

bool MVStringUtils::toBool(std::string_view text)
{
    // Iterative form of: a word, or "!" followed by a text of at least one character that
    // is not itself true.
    bool negate = false;
    while (text.size() >= 2 && text.front() == '!') {
        negate = !negate;
        text.remove_prefix(1);
    }
    bool value = text == "1" || text == "ON" || text == "true";
    return negate ? !value : value;
}

std::string MVStringUtils::toStringFixed(double value, size_t decimals)
{
    return fixedText(value, decimals, true);
}

std::string MVStringUtils::toStringFixedPoint(double value, int decimals)
{
    return fixedText(value, static_cast<size_t>(std::max(decimals, 0)), false);
}

std::string MVStringUtils::msToString(double milliseconds)
{
    // Saturate rather than convert an out-of-range double to int, which is undefined.
    double wholeSeconds = std::trunc(milliseconds / 1000);
    int seconds = 0;
    if (std::isnan(wholeSeconds))
        seconds = 0;
    else if (wholeSeconds >= static_cast<double>(std::numeric_limits<int>::max()))
        seconds = std::numeric_limits<int>::max();
    else if (wholeSeconds <= static_cast<double>(std::numeric_limits<int>::min()))
        seconds = std::numeric_limits<int>::min();
    else
        seconds = static_cast<int>(wholeSeconds);
    return twoDigits(seconds / 60) + ":" + twoDigits(seconds % 60);
}

std::vector<std::string> MVStringUtils::split(std::string_view text, char delimiter)
{
    return split(text, std::string_view(&delimiter, 1));
}

std::vector<std::string> MVStringUtils::split(std::string_view text, std::string_view delimiter)
{
    if (delimiter.empty())
        return {std::string(text)};
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(delimiter); at != std::string_view::npos; at = text.find(delimiter, start)) {
        pieces.emplace_back(text.substr(start, at - start));
        start = at + delimiter.size();
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

void MVStringUtils::splitInHalf(const std::string& text, std::string_view delimiter, std::string& left,
                                std::string& right)
{
    size_t at = std::string_view(text).find(delimiter);
    if (at == std::string::npos) {
        left = text;
        right.clear();
        return;
    }
    left = text.substr(0, at);
    right = text.substr(at + delimiter.size());
}

std::string MVStringUtils::join(const std::vector<std::string>& items, char separator)
{
    return join_impl(items, separator);
}

std::string MVStringUtils::join(const std::vector<std::string>& items, const std::string& separator)
{
    return join_impl(items, separator);
}

bool MVStringUtils::symbolToBeTrimmed(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

std::string MVStringUtils::trim(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && symbolToBeTrimmed(text[begin]))
        ++begin;
    while (end > begin && symbolToBeTrimmed(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

void MVStringUtils::toUpperCase(std::string& text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

void MVStringUtils::toLowerCase(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

std::string MVStringUtils::toUpperCase(const std::string& text)
{
    std::string copy = text;
    toUpperCase(copy);
    return copy;
}

std::string MVStringUtils::toLowerCase(const std::string& text)
{
    std::string copy = text;
    toLowerCase(copy);
    return copy;
}

void MVStringUtils::replace(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string MVStringUtils::replaced(std::string text, const std::string& from, const std::string& to)
{
    replace(text, from, to);
    return text;
}

void MVStringUtils::replace(std::string& text, const std::string&& characters, char with)
{
    std::array<bool, 256> listed{};
    for (char c : characters)
        listed[static_cast<unsigned char>(c)] = true;
    for (char& c : text)
        if (listed[static_cast<unsigned char>(c)])
            c = with;
}

void MVStringUtils::replace(std::string& text, char what, char with)
{
    std::replace(text.begin(), text.end(), what, with);
}

void MVStringUtils::cleanLineBreaks(std::string& text)
{
    replace(text, '\n', ' ');
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
}

bool MVStringUtils::startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool MVStringUtils::endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool MVStringUtils::matchUnicodePattern(const std::string& text, std::string pattern)
{
    regex re(pattern);
    regex::match_result result;
    return re.match(text, result);
}

} // namespace F2
