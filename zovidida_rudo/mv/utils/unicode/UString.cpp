#include "mv/utils/unicode/UString.h"

#include <algorithm>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <ostream>
#include <utility>

#include <utf8.h>

namespace F2 {

std::atomic<bool> bTurkishLocale{false};

namespace {

constexpr char16_t kQuestionMark = u'?';
constexpr char32_t kReplacement = 0xFFFD;
constexpr char16_t kHighFirst = 0xD800;
constexpr char16_t kHighLast = 0xDBFF;
constexpr char16_t kLowFirst = 0xDC00;
constexpr char16_t kLowLast = 0xDFFF;

bool isHighSurrogate(char16_t unit) { return unit >= kHighFirst && unit <= kHighLast; }
bool isLowSurrogate(char16_t unit) { return unit >= kLowFirst && unit <= kLowLast; }
bool isSurrogate(char16_t unit) { return unit >= kHighFirst && unit <= kLowLast; }

char32_t combinePair(char16_t high, char16_t low)
{
    return 0x10000 + ((static_cast<char32_t>(high) - kHighFirst) << 10) + (low - kLowFirst);
}

// Lead-byte rules shared by the byte constructors, fromEscapedString and
// getUtf32Codepoint: continuation bytes are not checked, a byte that cannot lead a
// sequence stands for itself.
struct LeadByte {
    unsigned continuationBytes;
    char32_t bits;
};

LeadByte readLead(unsigned char b)
{
    if (b >= 0xC0 && b <= 0xDF) {
        return {1, static_cast<char32_t>(b & 0x1F)};
    }
    if (b >= 0xE0 && b <= 0xEF) {
        return {2, static_cast<char32_t>(b & 0x0F)};
    }
    if (b >= 0xF0 && b <= 0xF7) {
        return {3, static_cast<char32_t>(b & 0x07)};
    }
    return {0, b};
}

// Decodes the sequence at position; never reads at or past length. A sequence cut off by
// the end gives U+FFFD and consumes the rest of the input.
char32_t decodeAt(const unsigned char* bytes, std::size_t length, std::size_t& position)
{
    const LeadByte lead = readLead(bytes[position]);
    if (length - position - 1 < lead.continuationBytes) {
        position = length;
        return kReplacement;
    }
    char32_t codePoint = lead.bits;
    for (unsigned k = 1; k <= lead.continuationBytes; ++k) {
        codePoint = (codePoint << 6) | (bytes[position + k] & 0x3F);
    }
    position += 1 + lead.continuationBytes;
    return codePoint;
}

void appendCodePoint(std::u16string& out, char32_t codePoint)
{
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
    } else if (codePoint <= 0x10FFFF) {
        out.push_back(static_cast<char16_t>(kHighFirst + ((codePoint - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(kLowFirst + (codePoint & 0x3FF)));
    } else {
        // Four-byte leads up to 0xF7 can spell values no surrogate pair can hold.
        out.push_back(kQuestionMark);
    }
}

std::u16string fromUtf8(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t position = 0;
    while (position < utf8.size()) {
        if (bytes[position] < 0x80) {
            out.push_back(bytes[position++]);
        } else {
            appendCodePoint(out, decodeAt(bytes, utf8.size(), position));
        }
    }
    return out;
}

std::u16string fromUtf32(const std::u32string& utf32)
{
    std::size_t count = 0;
    for (char32_t codePoint : utf32) {
        count += (codePoint >= 0x10000 && codePoint <= 0x10FFFF) ? 2 : 1;
    }
    std::u16string out;
    out.reserve(count);
    for (char32_t codePoint : utf32) {
        // Lone surrogates below U+10000 pass through as units.
        appendCodePoint(out, codePoint);
    }
    return out;
}

// Walks the units as code points: a proper pair combines, any other surrogate becomes "?".
template <typename Sink>
void forEachCodePoint(const std::u16string& units, Sink sink)
{
    const std::size_t n = units.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t unit = units[i];
        if (!isSurrogate(unit)) {
            sink(static_cast<char32_t>(unit));
        } else if (isHighSurrogate(unit) && i + 1 < n && isLowSurrogate(units[i + 1])) {
            sink(combinePair(unit, units[i + 1]));
            ++i;
        } else {
            sink(static_cast<char32_t>(kQuestionMark));
        }
    }
}

unsigned hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    return 0; // any other character counts as a zero digit
}

} // namespace

UString::UString(UString&& other) noexcept : m_data(std::exchange(other.m_data, {})) {}
UString::UString(const std::string& utf8) : m_data(fromUtf8(utf8)) {}
UString::UString(std::string_view utf8) : m_data(fromUtf8(utf8)) {}
UString::UString(const char* utf8) : m_data(utf8 ? fromUtf8(utf8) : std::u16string()) {}
UString::UString(const std::u16string& units) : m_data(units) {}
UString::UString(std::u16string&& units) noexcept : m_data(std::move(units)) {}
UString::UString(const char16_t* units) : m_data(units) {}
UString::UString(const char16_t* units, size_type count) : m_data(units, count) {}
UString::UString(size_type count, char16_t unit) : m_data(count, unit) {}
UString::UString(const std::u32string& utf32) : m_data(fromUtf32(utf32)) {}

UString& UString::operator=(UString&& other) noexcept
{
    if (this != &other) {
        m_data = std::exchange(other.m_data, {});
    }
    return *this;
}

UString& UString::operator=(const std::string& utf8)
{
    m_data = fromUtf8(utf8);
    return *this;
}

UString& UString::operator=(const char* utf8)
{
    m_data = utf8 ? fromUtf8(utf8) : std::u16string();
    return *this;
}

UString& UString::operator=(const std::u16string& units)
{
    m_data = units;
    return *this;
}

UString& UString::operator=(const std::u32string& utf32)
{
    m_data = fromUtf32(utf32);
    return *this;
}

UString UString::fromInt(int value)
{
    return UString(std::to_string(value));
}

UString UString::fromEscapedString(std::string s)
{
    const std::size_t n = s.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
    std::u16string out;
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        if (bytes[i] == '\\' && n - i >= 6 && bytes[i + 1] == 'u') {
            unsigned unit = 0;
            for (std::size_t k = i + 2; k < i + 6; ++k) {
                unit = (unit << 4) | hexValue(s[k]);
            }
            out.push_back(static_cast<char16_t>(unit));
            i += 6;
        } else {
            appendCodePoint(out, decodeAt(bytes, n, i));
        }
    }
    return UString(std::move(out));
}

char32_t UString::getUtf32Codepoint(const char* bytes, std::size_t& position)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const LeadByte lead = readLead(p[position]);
    char32_t codePoint = lead.bits;
    for (unsigned k = 1; k <= lead.continuationBytes; ++k) {
        // A NUL is never a continuation byte: the string ends inside the sequence.
        if (p[position + k] == 0) {
            position += k;
            return kReplacement;
        }
        codePoint = (codePoint << 6) | (p[position + k] & 0x3F);
    }
    position += 1 + lead.continuationBytes;
    return codePoint;
}

char32_t UString::getUtf32Codepoint(const char* bytes, std::size_t length, std::size_t& position)
{
    if (position >= length) {
        return kReplacement;
    }
    return decodeAt(reinterpret_cast<const unsigned char*>(bytes), length, position);
}

void UString::setLocale(std::string_view languageCode)
{
    bTurkishLocale.store(languageCode == "tr" || languageCode == "az");
}

bool UString::symbolToBeTrimmed(char16_t unit)
{
    return unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u' ';
}

UString::size_type UString::find(const UString& needle, size_type from) const
{
    return m_data.find(needle.m_data, from);
}

UString::size_type UString::findSymbol(char16_t unit, size_type from) const
{
    return m_data.find(unit, from);
}

UString::size_type UString::findLastSymbol(char16_t unit) const
{
    return m_data.rfind(unit);
}

bool UString::contains(const UString& needle) const
{
    return find(needle, 0) != npos;
}

bool UString::startsWith(const UString& prefix) const
{
    return m_data.starts_with(prefix.m_data);
}

bool UString::endsWith(const UString& suffix) const
{
    return m_data.ends_with(suffix.m_data);
}

UString UString::mid(size_type pos, size_type n) const
{
    return UString(m_data.substr(pos, n));
}

UString UString::mid(const_iterator first, const_iterator last) const
{
    return UString(first, last);
}

UString UString::left(size_type n) const
{
    return UString(m_data.substr(0, n));
}

UString UString::right(size_type n) const
{
    return UString(m_data.substr(n));
}

void UString::split(const UString& separator, std::vector<UString>& pieces) const
{
    if (separator.empty()) {
        // An empty separator would be found at every position without advancing.
        if (!empty()) {
            pieces.push_back(*this);
        }
        return;
    }
    size_type start = 0;
    for (;;) {
        const size_type found = m_data.find(separator.m_data, start);
        if (found == npos) {
            if (start < m_data.size()) {
                pieces.emplace_back(m_data.substr(start));
            }
            return;
        }
        pieces.emplace_back(m_data.substr(start, found - start));
        start = found + separator.length();
    }
}

UString UString::trim() const
{
    auto first = std::find_if_not(m_data.begin(), m_data.end(), symbolToBeTrimmed);
    auto last = std::find_if_not(m_data.rbegin(), std::make_reverse_iterator(first),
                                 symbolToBeTrimmed)
                    .base();
    return UString(first, last);
}

UString& UString::append(const UString& text)
{
    m_data.append(text.m_data);
    return *this;
}

void UString::appendUnicodeChar(char16_t unit)
{
    m_data.push_back(unit);
}

UString& UString::insert(size_type pos, const UString& text)
{
    m_data.insert(pos, text.m_data);
    return *this;
}

UString& UString::erase(size_type pos, size_type n)
{
    m_data.erase(pos, n);
    return *this;
}

UString& UString::replaceSymbol(char16_t from, char16_t to)
{
    std::replace(m_data.begin(), m_data.end(), from, to);
    return *this;
}

UString UString::replace(const UString& from, const UString& to) const
{
    UString result(*this);
    if (from.empty()) {
        return result;
    }
    const size_type fromLength = from.length();
    if (to.contains(from)) {
        // Restarting would find the inserted text again forever: one left-to-right pass.
        size_type pos = 0;
        while ((pos = result.m_data.find(from.m_data, pos)) != npos) {
            result.m_data.replace(pos, fromLength, to.m_data);
            pos += to.length();
        }
        return result;
    }
    // A replacement can join its neighbours into a new occurrence, which is replaced too.
    // Nothing before the first occurrence changes, so a new one can start at most
    // fromLength - 1 units before the replaced spot; searching from there finds exactly
    // what a search from the start would.
    size_type pos = 0;
    // Rewriting by one rule is not guaranteed to end; bound it far beyond any real use.
    std::size_t budget = 4 * (result.length() + 1) + (1u << 20);
    while (budget-- > 0 && (pos = result.m_data.find(from.m_data, pos)) != npos) {
        result.m_data.replace(pos, fromLength, to.m_data);
        pos = pos >= fromLength - 1 ? pos - (fromLength - 1) : 0;
    }
    return result;
}

UString UString::wrap(const UString& prefix, const UString& suffix) const
{
    std::u16string out;
    out.reserve(prefix.length() + length() + suffix.length());
    out.append(prefix.m_data).append(m_data).append(suffix.m_data);
    return UString(std::move(out));
}

UString UString::toUpper() const
{
    const auto& table = LowerToUppercaseConversionMappingTable();
    const bool turkish = bTurkishLocale.load(std::memory_order_relaxed);
    UString result(*this);
    for (char16_t& unit : result.m_data) {
        if (turkish && unit == 0x0131) {
            unit = 0x0049;
        } else if (turkish && unit == 0x0069) {
            unit = 0x0130;
        } else if (auto it = table.find(unit); it != table.end()) {
            unit = it->second;
        }
    }
    return result;
}

UString UString::toLower() const
{
    const auto& table = UpperToLowercaseConversionMappingTable();
    const bool turkish = bTurkishLocale.load(std::memory_order_relaxed);
    UString result(*this);
    for (char16_t& unit : result.m_data) {
        if (turkish && unit == 0x0049) {
            unit = 0x0131;
        } else if (turkish && unit == 0x0130) {
            unit = 0x0069;
        } else if (auto it = table.find(unit); it != table.end()) {
            unit = it->second;
        }
    }
    return result;
}

std::string UString::toUtf8() const
{
    std::string out;
    out.reserve(m_data.size());
    auto sink = std::back_inserter(out);
    forEachCodePoint(m_data, [&](char32_t codePoint) {
        if (codePoint < 0x80) {
            out.push_back(static_cast<char>(codePoint));
        } else {
            utf8::unchecked::append(static_cast<std::uint32_t>(codePoint), sink);
        }
    });
    return out;
}

std::u32string UString::toUTF32() const
{
    std::u32string out;
    out.reserve(m_data.size());
    forEachCodePoint(m_data, [&](char32_t codePoint) { out.push_back(codePoint); });
    return out;
}

int UString::toInt() const
{
    const std::string utf8 = toUtf8();
    const long long value = std::strtoll(utf8.c_str(), nullptr, 10);
    // Out-of-range input saturates instead of wrapping.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::size_t UString::hash() const
{
    return std::hash<std::u16string>{}(m_data);
}

bool UString::operator==(const std::string& utf8) const
{
    return toUtf8() == utf8;
}

bool UString::operator==(const char* utf8) const
{
    return utf8 != nullptr && toUtf8() == utf8;
}

UString operator+(const UString& a, const UString& b)
{
    std::u16string out;
    out.reserve(a.length() + b.length());
    out.append(a.get()).append(b.get());
    return UString(std::move(out));
}

std::ostream& operator<<(std::ostream& out, const UString& text)
{
    return out << text.toUtf8();
}

} // namespace F2
