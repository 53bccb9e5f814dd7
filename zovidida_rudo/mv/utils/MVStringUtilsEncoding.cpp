#include "mv/utils/MVStringUtils.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <streambuf>

// The C++ wrappers declare libb64's C functions with C linkage themselves.
#include <b64/decode.h>
#include <b64/encode.h>

namespace F2 {

const std::string MVStringUtils::base64_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr int kBase64Chunk = 256;

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The value of count hex digits at text[at], or -1 when they are not all there.
long hexRun(const std::string& text, size_t at, size_t count)
{
    if (at > text.size() || text.size() - at < count)
        return -1;
    long value = 0;
    for (size_t i = 0; i < count; ++i) {
        int digit = hexValue(text[at + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// A read-only get area over the caller's memory, so the encoder streams it without a copy.
class MemoryStreamBuffer : public std::streambuf {
public:
    MemoryStreamBuffer(const char* data, size_t length)
    {
        char* begin = const_cast<char*>(data);
        setg(begin, begin, begin + length);
    }
};

// The library breaks its output into lines; the callers want one line.
std::string withoutLineBreaks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void appendUtf16(std::u16string& out, uint32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point of the UTF-8 sequence at text[i], advancing i. A byte that does not start
// a complete sequence inside the text is taken as the code point of its own value, so a
// truncated sequence never reads past the end nor swallows the bytes after it.
uint32_t decodeUtf8(const std::string& text, size_t& i)
{
    auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || text.size() - i < length) {
        ++i;
        return lead;
    }
    uint32_t cp = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return lead;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp > 0x10FFFF) {
        ++i;
        return lead;
    }
    i += length;
    return cp;
}

// Code page 1251 above 127; 0 marks the one byte the code page leaves unassigned.
constexpr std::array<char16_t, 128> kCp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0 to 0xFF: А to я in order.
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443,
    0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

} // namespace

std::string MVStringUtils::urlEncode(const std::string& text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        if (isUnreserved(static_cast<unsigned char>(c))) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out += char2hex(c);
        }
    }
    return out;
}

std::string MVStringUtils::urlDecode(const std::string& text)
{
    std::u16string units;
    units.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '%') {
            if (i + 1 < text.size() && text[i + 1] == 'u') {
                long unit = hexRun(text, i + 2, 4);
                if (unit >= 0) {
                    units.push_back(static_cast<char16_t>(unit));
                    i += 6;
                    continue;
                }
            }
            long byte = hexRun(text, i + 1, 2);
            if (byte >= 0) {
                units.push_back(static_cast<char16_t>(byte));
                i += 3;
                continue;
            }
            // A "%" that starts no escape stays as it is.
            units.push_back(u'%');
            ++i;
            continue;
        }
        // Raw UTF-8 (not expected, but seen in cookies) is carried as the characters it spells.
        appendUtf16(units, decodeUtf8(text, i));
    }
    return toUTF8(units);
}

char MVStringUtils::hexToNum(char c)
{
    int value = hexValue(c);
    return value < 0 ? c : static_cast<char>(value);
}

std::string MVStringUtils::char2hex(char c)
{
    auto byte = static_cast<unsigned char>(c);
    return std::string{kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
}

std::string MVStringUtils::toHex(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        out.push_back(kHexDigits[byte >> 4]);
        out.push_back(kHexDigits[byte & 0x0F]);
    }
    return out;
}

std::string MVStringUtils::toHex(const std::vector<unsigned char>& bytes)
{
    return toHex(std::string(bytes.begin(), bytes.end()));
}

namespace {

// Reads the upper-case digits toHex writes; other characters give a wrong nibble, not a failure.
unsigned hexNibble(char c)
{
    auto code = static_cast<unsigned char>(c);
    return code <= 64 ? code - 48u : code - 55u;
}

} // namespace

std::string MVStringUtils::fromHex(const std::string& hex)
{
    if (hex.empty() || hex.size() % 2 != 0)
        return {};
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2)
        out.push_back(static_cast<char>((hexNibble(hex[i]) * 16 + hexNibble(hex[i + 1])) & 0xFF));
    return out;
}

std::vector<unsigned char> MVStringUtils::toByteVectorFromHex(const std::string& hex)
{
    std::string bytes = fromHex(hex);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

int64_t MVStringUtils::toIntFromHex(const std::string& hex)
{
    // Only the last 16 digits fit; longer texts keep their low 64 bits.
    uint64_t value = 0;
    for (char c : hex) {
        int digit = hexValue(c);
        value = value * 16 + static_cast<uint64_t>(digit < 0 ? 0 : digit);
    }
    return static_cast<int64_t>(value);
}

std::string MVStringUtils::base64Encode(const std::string& data)
{
    return base64Encode(data.data(), data.size());
}

std::string MVStringUtils::base64Encode(const char* data, size_t length)
{
    if (!data || length == 0)
        return {};
    MemoryStreamBuffer buffer(data, length);
    std::istream in(&buffer);
    std::ostringstream out;
    base64::encoder encoder(kBase64Chunk);
    encoder.encode(in, out);
    return withoutLineBreaks(std::move(out).str());
}

std::string MVStringUtils::base64Decode(const std::string& text)
{
    MemoryStreamBuffer buffer(text.data(), text.size());
    std::istream in(&buffer);
    std::ostringstream out;
    base64::decoder decoder(kBase64Chunk);
    decoder.decode(in, out);
    return std::move(out).str();
}

bool MVStringUtils::is_base64(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::string MVStringUtils::base64_encode_slow(std::string data)
{
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << 16 |
                         static_cast<uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8 |
                         static_cast<unsigned char>(data[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out.push_back(base64_chars[(group >> shift) & 0x3F]);
    }
    size_t left = data.size() - i;
    if (left > 0) {
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << 16;
        if (left == 2)
            group |= static_cast<uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8;
        out.push_back(base64_chars[(group >> 18) & 0x3F]);
        out.push_back(base64_chars[(group >> 12) & 0x3F]);
        out.push_back(left == 2 ? base64_chars[(group >> 6) & 0x3F] : '=');
        out.push_back('=');
    }
    return out;
}

std::string MVStringUtils::base64_decode_slow(const std::string& text)
{
    std::string out;
    uint32_t group = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=' || !is_base64(static_cast<unsigned char>(c)))
            break;
        group = group << 6 | static_cast<uint32_t>(base64_chars.find(c));
        if (++count == 4) {
            out.push_back(static_cast<char>(group >> 16));
            out.push_back(static_cast<char>(group >> 8));
            out.push_back(static_cast<char>(group));
            group = 0;
            count = 0;
        }
    }
    if (count == 2) {
        out.push_back(static_cast<char>(group >> 4));
    } else if (count == 3) {
        out.push_back(static_cast<char>(group >> 10));
        out.push_back(static_cast<char>(group >> 2));
    }
    return out;
}

std::string MVStringUtils::fromCP1251toUtf8(std::string text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        uint32_t cp = byte < 0x80 ? byte : kCp1251[byte - 0x80];
        if (cp != 0)
            appendUtf8(out, cp);
    }
    return out;
}

std::string MVStringUtils::toUTF8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // A lone half has no UTF-8 form.
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string MVStringUtils::fromUTF8(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
        appendUtf16(out, decodeUtf8(text, i));
    return out;
}

} // namespace F2
