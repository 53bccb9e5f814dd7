#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace F2 {

// Selects the Turkish rules for the dotted and dotless i. Written by UString::setLocale on
// the frame thread, read by every case mapping on any thread.
extern std::atomic<bool> bTurkishLocale;

// Text as UTF-16 code units. Every length, position and index counts code units: a
// character outside the Basic Multilingual Plane takes two, and the cutting operations
// (mid, left, right, erase) may split such a pair.
class UString {
public:
    using value_type = char16_t;
    using string_type = std::u16string;
    using size_type = std::u16string::size_type;
    using iterator = std::u16string::iterator;
    using const_iterator = std::u16string::const_iterator;

    static constexpr size_type npos = std::u16string::npos;

    UString() = default;
    UString(const UString& other) = default;
    UString(UString&& other) noexcept;
    UString(const std::string& utf8);
    UString(std::string_view utf8);
    UString(const char* utf8);
    UString(const std::u16string& units);
    UString(std::u16string&& units) noexcept;
    UString(const char16_t* units);
    UString(const char16_t* units, size_type count);
    template <std::input_iterator It>
        requires std::is_convertible_v<std::iter_value_t<It>, char16_t>
    UString(It first, It last) : m_data(first, last) {}
    UString(size_type count, char16_t unit);
    UString(const std::u32string& utf32);

    UString& operator=(const UString& other) = default;
    UString& operator=(UString&& other) noexcept;
    UString& operator=(const std::string& utf8);
    UString& operator=(const char* utf8);
    UString& operator=(const std::u16string& units);
    UString& operator=(const std::u32string& utf32);

    ~UString() = default;

    static UString fromInt(int value);
    // "\uXXXX" stands for one UTF-16 unit; everything else is read as UTF-8.
    static UString fromEscapedString(std::string s);
    // Decodes the UTF-8 sequence at position in a NUL-terminated byte string and moves
    // position past it. A sequence cut off by the terminator gives U+FFFD and leaves
    // position on the terminator.
    static char32_t getUtf32Codepoint(const char* bytes, std::size_t& position);
    // The same over a buffer of known length; nothing at or past length is read.
    static char32_t getUtf32Codepoint(const char* bytes, std::size_t length, std::size_t& position);
    // Switches the Turkish case rules on for exactly "tr" and "az", off for anything else.
    static void setLocale(std::string_view languageCode);
    static bool symbolToBeTrimmed(char16_t unit);

    iterator begin() { return m_data.begin(); }
    iterator end() { return m_data.end(); }
    const_iterator begin() const { return m_data.begin(); }
    const_iterator end() const { return m_data.end(); }
    const_iterator cbegin() const { return m_data.cbegin(); }
    const_iterator cend() const { return m_data.cend(); }

    const char16_t* c_str() const { return m_data.c_str(); }
    const std::u16string& get() const { return m_data; }
    std::u16string& get() { return m_data; }
    char16_t& operator[](size_type index) { return m_data[index]; }
    char16_t operator[](size_type index) const { return m_data[index]; }
    size_type length() const { return m_data.length(); }
    bool empty() const { return m_data.empty(); }
    bool isEmpty() const { return m_data.empty(); }
    void clear() { m_data.clear(); }
    void resize(size_type n) { m_data.resize(n); }

    size_type find(const UString& needle, size_type from = 0) const;
    size_type findSymbol(char16_t unit, size_type from = 0) const;
    size_type findLastSymbol(char16_t unit) const;
    bool contains(const UString& needle) const;
    bool startsWith(const UString& prefix) const;
    bool endsWith(const UString& suffix) const;

    // Positions past the end throw std::out_of_range.
    UString mid(size_type pos, size_type n = npos) const;
    UString mid(const_iterator first, const_iterator last) const;
    UString left(size_type n) const;
    // Everything from position n on (not the last n units).
    UString right(size_type n) const;
    // Appends to pieces; the vector is not cleared.
    void split(const UString& separator, std::vector<UString>& pieces) const;
    UString trim() const;

    UString& append(const UString& text);
    void appendUnicodeChar(char16_t unit);
    UString& insert(size_type pos, const UString& text);
    UString& erase(size_type pos, size_type n = npos);
    UString& replaceSymbol(char16_t from, char16_t to);
    UString& operator+=(const UString& text) { return append(text); }

    UString replace(const UString& from, const UString& to) const;
    UString wrap(const UString& prefix, const UString& suffix) const;
    UString toUpper() const;
    UString toLower() const;

    std::string toUtf8() const;
    operator std::string() const { return toUtf8(); }
    std::u32string toUTF32() const;
    int toInt() const;
    std::size_t hash() const;

    friend bool operator==(const UString& a, const UString& b) { return a.m_data == b.m_data; }
    // Unit order as unsigned 16-bit numbers, not code point order.
    friend std::strong_ordering operator<=>(const UString& a, const UString& b)
    {
        return a.m_data.compare(b.m_data) <=> 0;
    }
    bool operator==(const std::string& utf8) const;
    // A null pointer compares unequal.
    bool operator==(const char* utf8) const;

private:
    std::u16string m_data;
};

UString operator+(const UString& a, const UString& b);

// Writes the UTF-8 form.
std::ostream& operator<<(std::ostream& out, const UString& text);

// The process-wide case tables (built once, read-only afterwards).
const std::unordered_map<char16_t, char16_t>& LowerToUppercaseConversionMappingTable();
const std::unordered_map<char16_t, char16_t>& UpperToLowercaseConversionMappingTable();

} // namespace F2

template <>
struct std::hash<F2::UString> {
    std::size_t operator()(const F2::UString& text) const noexcept { return text.hash(); }
};
