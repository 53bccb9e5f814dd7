#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace F2 {

class UString;

inline void append_impl(std::string& out, const std::string& piece) { out.append(piece); }
inline void append_impl(std::string& out, char piece) { out.push_back(piece); }

template <typename Element, typename Separator>
std::string join_impl(const std::vector<Element>& items, const Separator& separator)
{
    if (items.empty())
        return {};
    size_t separatorSize = 1;
    if constexpr (!std::is_same_v<Separator, char>)
        separatorSize = separator.size();
    size_t total = separatorSize * (items.size() - 1);
    for (const auto& item : items)
        total += item.size();
    std::string out;
    out.reserve(total);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            append_impl(out, separator);
        append_impl(out, items[i]);
    }
    return out;
}

// Static string helpers shared by every program. Text is UTF-8 in std::string; the
// functions work on bytes and fold the case of ASCII letters only. Number conversions
// read and write the C locale's forms whatever locale the process has set.
class MVStringUtils {
public:
    MVStringUtils() = default;
    ~MVStringUtils() = default;

    // --- Numbers and flags ------------------------------------------------------------
    static int32_t toInt(std::string_view text);
    static uint32_t toUInt(std::string_view text);
    static int64_t toLong(std::string_view text);
    static uint64_t toULong(std::string_view text);
    static long long toLongLong(std::string_view text);
    static unsigned long long toULongLong(std::string_view text);
    static double toDouble(std::string_view text);
    static float toFloat(std::string_view text);
    static float toPercent(std::string_view text);
    static bool toBool(std::string_view text);

    static std::string toString(const std::string& text) { return text; }
    static std::string toString(std::string&& text) { return std::move(text); }
    static std::string toStringFixed(double value, size_t decimals);
    static std::string toStringFixedPoint(double value, int decimals);
    static std::string msToString(double milliseconds);

    // --- Splitting, joining, trimming, case, replacing --------------------------------
    static std::vector<std::string> split(std::string_view text, char delimiter);
    static std::vector<std::string> split(std::string_view text, std::string_view delimiter);
    static void splitInHalf(const std::string& text, std::string_view delimiter, std::string& left,
                            std::string& right);
    static std::string join(const std::vector<std::string>& items, char separator);
    static std::string join(const std::vector<std::string>& items, const std::string& separator);
    static std::string trim(std::string_view text);
    static bool symbolToBeTrimmed(char c);
    static void toUpperCase(std::string& text);
    static void toLowerCase(std::string& text);
    static std::string toUpperCase(const std::string& text);
    static std::string toLowerCase(const std::string& text);
    static void replace(std::string& text, const std::string& from, const std::string& to);
    static std::string replaced(std::string text, const std::string& from, const std::string& to);
    static void replace(std::string& text, const std::string&& characters, char with);
    static void replace(std::string& text, char what, char with);
    static void cleanLineBreaks(std::string& text);
    static bool startsWith(std::string_view text, std::string_view prefix);
    static bool endsWith(std::string_view text, std::string_view suffix);
    static std::string fullNameToInitials(const std::string& fullName);
    static bool matchUnicodePattern(const std::string& text, std::string pattern);

    // --- URL, hex, base64, code pages --------------------------------------------------
    static std::string urlEncode(const std::string& text);
    static std::string urlEncodeJs(const UString& text);
    static std::string urlDecode(const std::string& text);
    static char hexToNum(char c);
    static std::string char2hex(char c);

    static std::string toHex(const std::string& bytes);
    static std::string toHex(const std::vector<unsigned char>& bytes);
    static std::string fromHex(const std::string& hex);
    static std::vector<unsigned char> toByteVectorFromHex(const std::string& hex);
    static int64_t toIntFromHex(const std::string& hex);

    static std::string base64Encode(const std::string& data);
    static std::string base64Encode(const char* data, size_t length);
    static std::string base64Decode(const std::string& text);
    static bool is_base64(unsigned char c);
    static std::string base64_encode_slow(std::string data);
    static std::string base64_decode_slow(const std::string& text);

    static std::string fromCP1251toUtf8(std::string text);
    static std::string toUTF8(const std::u16string& text);
    static std::u16string fromUTF8(const std::string& text);

    // --- HTML -------------------------------------------------------------------------
    static void initHtmlSpecialChars();
    static void decodeHtmlSpecialChars(std::string& text);
    static void encodeHtmlSpecialChars(std::string& text);
    static void insertUrlHtmlLinks(std::string& text, const std::string& scheme);
    static void cleanTags(std::string& text);
    static void stripQuotes(std::string& text);
    static std::string getAttributeValue(const std::string& text, const std::string& name);
    static void parseAttributes(const std::string& text, std::map<std::string, std::string>& attributes);

    // --- Quote-aware scanning of code-like text ----------------------------------------
    static bool isInsideQuotes(const std::string& text, size_t position);
    static size_t findInCode(const std::string& text, const std::string& what, size_t from);
    static bool isInsideBlock(std::string& text, size_t position, const std::string& open,
                              const std::string& close);
    static std::vector<std::string> splitInCodeSlow(std::string& text, std::string delimiter);
    static std::vector<std::string> splitInCode(const std::string& text, const std::string& delimiter);
    static std::vector<std::string> splitInCode2(std::string& text, std::string delimiter, const std::string& open,
                                                 const std::string& close);
    static std::vector<std::string> splitInCode3Slow(std::string& text, std::string delimiter,
                                                     const std::string& open1, const std::string& close1,
                                                     const std::string& open2, const std::string& close2);
    static void splitInCode3(const std::string& text, std::vector<std::string>& pieces);
    static std::string getFirstQuotation(std::string text);
    static size_t findClosure(const std::string& text, size_t position, const char& open, const char& close);
    static size_t endOfWord(const std::string& text, size_t position);
    static size_t findNextSymbolPos(const std::string& text, char c, size_t position);
    static size_t findPrevSymbolPos(const std::string& text, char c, size_t position);
    static void cleanComments(std::string& text);

    static const std::string base64_chars;
    // Filled by the first decode (or initHtmlSpecialChars) on the frame thread.
    static std::map<std::string, std::string> htmlSpecialChars;
};

} // namespace F2
