#include "mv/system/PlatformStrings.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <utf8.h>

namespace F2 {

namespace {

// Invalid sequences become U+FFFD so texts from outside never stop a comparison.
std::u32string decode(const char* text, size_t length)
{
    std::string valid;
    valid.reserve(length);
    utf8::replace_invalid(text, text + length, std::back_inserter(valid));
    std::u32string out;
    out.reserve(valid.size());
    utf8::unchecked::utf8to32(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

std::u32string decode(const std::string& text)
{
    return decode(text.data(), text.size());
}

std::u32string folded(std::u32string text)
{
    for (auto& c : text)
        c = foldCase(c);
    return text;
}

int sign(long value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int compareFolded(const std::u32string& a, const std::u32string& b)
{
    const auto n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto fa = foldCase(a[i]);
        const auto fb = foldCase(b[i]);
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    return sign(static_cast<long>(a.size()) - static_cast<long>(b.size()));
}

size_t utf16Length(char32_t c)
{
    return c > 0xFFFF ? 2 : 1;
}

bool inPairRange(char32_t c, char32_t first, char32_t last)
{
    return c >= first && c <= last;
}

} // namespace

char32_t foldCase(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    if (c == 0x178)
        return 0xFF;
    if (c == 0x130)
        return 'i';
    // Latin Extended-A: pairs of upper (even) and lower (odd), shifted by one in two runs.
    if (inPairRange(c, 0x100, 0x12F) || inPairRange(c, 0x132, 0x137) || inPairRange(c, 0x14A, 0x177))
        return c | 1;
    if (inPairRange(c, 0x139, 0x148) || inPairRange(c, 0x179, 0x17E))
        return (c & 1) ? c + 1 : c;
    if (c == 0x17F)
        return 's';
    // Greek.
    if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2))
        return c + 0x20;
    if (c == 0x3C2)
        return 0x3C3;
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return c + 0x25;
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return c + 0x3F;
    // Cyrillic.
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (inPairRange(c, 0x460, 0x481) || inPairRange(c, 0x48A, 0x4BF) || inPairRange(c, 0x4D0, 0x52F))
        return c | 1;
    if (c == 0x4C0)
        return 0x4CF;
    if (inPairRange(c, 0x4C1, 0x4CE))
        return (c & 1) ? c + 1 : c;
    // Armenian.
    if (c >= 0x531 && c <= 0x556)
        return c + 0x30;
    // Latin Extended Additional.
    if (inPairRange(c, 0x1E00, 0x1E95) || inPairRange(c, 0x1EA0, 0x1EFF))
        return c | 1;
    if (c == 0x1E9E)
        return 0xDF;
    // Full-width Latin letters.
    if (c >= 0xFF21 && c <= 0xFF3A)
        return c + 0x20;
    return c;
}

std::string fromNSSString(const SystemString* object)
{
    if (!object)
        return {};
    std::string out;
    try {
        utf8::utf16to8(object->begin(), object->end(), std::back_inserter(out));
    } catch (const utf8::exception&) {
        // A lone surrogate: keep what converts, as the system's lossy conversion does.
        out.clear();
        std::u16string clean;
        for (size_t i = 0; i < object->size(); ++i) {
            const char16_t unit = (*object)[i];
            const bool high = unit >= 0xD800 && unit <= 0xDBFF;
            const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
            if (high && i + 1 < object->size() && (*object)[i + 1] >= 0xDC00 && (*object)[i + 1] <= 0xDFFF) {
                clean += unit;
                clean += (*object)[++i];
            } else if (!high && !low) {
                clean += unit;
            } else {
                clean += u'\uFFFD';
            }
        }
        utf8::unchecked::utf16to8(clean.begin(), clean.end(), std::back_inserter(out));
    }
    return out;
}

SystemStringPtr stdStringtoNSString(const std::string& text)
{
    if (utf8::is_valid(text.begin(), text.end()))
        return stdStringtoUtf8NSString(text);
    auto object = std::make_unique<SystemString>();
    object->reserve(text.size());
    for (unsigned char byte : text)
        object->push_back(static_cast<char16_t>(byte));
    return object;
}

SystemStringPtr stdStringtoUtf8NSString(const std::string& text)
{
    if (!utf8::is_valid(text.begin(), text.end()))
        return nullptr;
    auto object = std::make_unique<SystemString>();
    utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(*object));
    return object;
}

int localizedCaseInsensitiveCompare(const char* a, const char* b)
{
    const std::string left = a ? a : "";
    const std::string right = b ? b : "";
    return compareFolded(decode(left), decode(right));
}

int localizedCompare(const char* a, const char* b)
{
    const auto left = decode(a ? std::string(a) : std::string());
    const auto right = decode(b ? std::string(b) : std::string());
    if (const int order = compareFolded(left, right); order != 0)
        return order;
    // Same letters: the first difference in case decides, lower case first.
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] == right[i])
            continue;
        const bool leftLower = foldCase(left[i]) == left[i];
        const bool rightLower = foldCase(right[i]) == right[i];
        if (leftLower != rightLower)
            return leftLower ? -1 : 1;
        return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

std::int64_t localizedSubstrIndex(const std::string& text, const std::string& part)
{
    const auto haystack = decode(text);
    const auto needle = folded(decode(part));
    if (needle.empty() || needle.size() > haystack.size())
        return -1;
    const auto foldedText = folded(haystack);
    const auto found = std::search(foldedText.begin(), foldedText.end(), needle.begin(), needle.end());
    if (found == foldedText.end())
        return -1;
    std::int64_t units = 0;
    for (auto it = haystack.begin(); it != haystack.begin() + (found - foldedText.begin()); ++it)
        units += static_cast<std::int64_t>(utf16Length(*it));
    return units;
}

bool localizedContains(const std::string& text, const std::string& part)
{
    return localizedSubstrIndex(text, part) >= 0;
}

std::string localizedTail(const std::string& text, std::int64_t count)
{
    if (count <= 0)
        return {};
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    std::u16string units;
    utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(units));
    if (static_cast<std::uint64_t>(count) >= units.size())
        return text;
    auto end = static_cast<size_t>(count);
    if (units[end - 1] >= 0xD800 && units[end - 1] <= 0xDBFF)
        --end;
    std::string out;
    utf8::unchecked::utf16to8(units.begin(), units.begin() + static_cast<long>(end), std::back_inserter(out));
    return out;
}

} // namespace F2
