#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include <rapidjson/reader.h>

#include "f2/json/JsonValueWriter.h"

namespace F2::json::details {

// Turns RapidJSON reader events into a JsonValue through the writer's reader path.
// Non-negative integers become UnsignedInteger and negative ones Integer, exact over the
// whole 64-bit range. Fractions are converted again from their text to the nearest double:
// the library's quick conversion can land one step off, and then the shortest text written
// for the number no longer reads back as the same value.
class RapidJsonToJsonValueHandler {
public:
    using Ch = char;

    // numberEnd, when given, points at the reader's position in a memory input, right after
    // the number just read; without it numbers must arrive as text (RawNumber).
    RapidJsonToJsonValueHandler(JsonValueWriter& writer, std::size_t maxDepth, const char* const* numberEnd, const char* inputStart)
        : m_writer(writer), m_maxDepth(maxDepth), m_numberEnd(numberEnd), m_inputStart(inputStart)
    {
    }

    bool Null() { m_writer.readerSlot(); return true; }
    bool Bool(bool b) { m_writer.readerSlot().setBoolean(b); return true; }
    bool Int(int i) { m_writer.readerSlot().setInteger(i); return true; }
    bool Uint(unsigned u) { m_writer.readerSlot().setUnsignedInteger(u); return true; }
    bool Int64(std::int64_t i) { m_writer.readerSlot().setInteger(i); return true; }
    bool Uint64(std::uint64_t u) { m_writer.readerSlot().setUnsignedInteger(u); return true; }
    bool Double(double d)
    {
        const double value = m_numberEnd ? precise(d) : d;
        // Digits beyond the largest double are refused like those the library's own check
        // catches; only the literal Infinity reads as infinite.
        if (std::isinf(value) && m_numberEnd && endsInDigit())
            return refuseTooBig();
        m_writer.readerSlot().setNumber(value);
        return true;
    }
    bool RawNumber(const Ch* str, rapidjson::SizeType length, bool) { return readNumber(std::string_view(str, length)); }
    bool String(const Ch* str, rapidjson::SizeType length, bool)
    {
        m_writer.readerSlot().setString(str, length);
        return true;
    }
    bool Key(const Ch* str, rapidjson::SizeType length, bool)
    {
        m_writer.readerKey(std::string_view(str, length));
        return true;
    }
    bool StartObject() { return enter() && m_writer.readerOpen(true); }
    bool EndObject(rapidjson::SizeType) { --m_depth; return m_writer.endObject(); }
    bool StartArray() { return enter() && m_writer.readerOpen(false); }
    bool EndArray(rapidjson::SizeType) { --m_depth; return m_writer.endArray(); }

    bool tooDeep() const { return m_tooDeep; }
    bool tooBig() const { return m_tooBig; }

private:
    static bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

    static double toDouble(std::string_view text, double fallback)
    {
        double value = fallback;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc::result_out_of_range) {
            // Underflow: strtod rounds to zero or the nearest subnormal. Overflow gives an
            // infinity, which the callers refuse.
            value = std::strtod(std::string(text).c_str(), nullptr);
        } else if (error != std::errc() || end != text.data() + text.size()) {
            value = fallback;
        }
        return value;
    }

    bool endsInDigit() const
    {
        const char* end = *m_numberEnd;
        return end > m_inputStart && end[-1] >= '0' && end[-1] <= '9';
    }

    bool refuseTooBig()
    {
        m_tooBig = true;
        return false;
    }

    // The number's text sits just before the reader's position. A number is preceded only
    // by a separator, a bracket, white space or the start, none of which is a number
    // character. NaN and the infinities have no digits to scan and keep their value.
    //
    // Without an exponent and with at most 15 digits the quick result is already the
    // nearest double (an exact integer scaled once by an exact power of ten), so the
    // common prices and amounts skip the second conversion.
    double precise(double quick) const
    {
        const char* end = *m_numberEnd;
        const char* begin = end;
        int digits = 0;
        bool exponent = false;
        while (begin > m_inputStart && isNumberChar(begin[-1])) {
            --begin;
            const char c = *begin;
            digits += c >= '0' && c <= '9';
            exponent |= c == 'e' || c == 'E';
        }
        if (begin == end || !(end[-1] >= '0' && end[-1] <= '9'))
            return quick;
        if (!exponent && digits <= 15)
            return quick;
        return toDouble(std::string_view(begin, static_cast<std::size_t>(end - begin)), quick);
    }

    bool readNumber(std::string_view text)
    {
        const bool minus = !text.empty() && text.front() == '-';
        const std::string_view digits = minus ? text.substr(1) : text;
        bool integral = !digits.empty();
        bool notANumber = false;
        bool infinite = false;
        for (char c : digits) {
            if (c < '0' || c > '9')
                integral = false;
            notANumber |= c == 'N';
            infinite |= c == 'I';
        }
        if (integral) {
            std::uint64_t magnitude = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
            if (error == std::errc() && end == digits.data() + digits.size()) {
                if (!minus) {
                    m_writer.readerSlot().setUnsignedInteger(magnitude);
                    return true;
                }
                if (magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
                    m_writer.readerSlot().setInteger(static_cast<std::int64_t>(~magnitude + 1));
                    return true;
                }
            }
        }
        double value = 0.0;
        if (notANumber) {
            value = std::numeric_limits<double>::quiet_NaN();
        } else if (infinite) {
            value = minus ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        } else {
            value = toDouble(text, 0.0);
            if (std::isinf(value))
                return refuseTooBig();
        }
        m_writer.readerSlot().setNumber(value);
        return true;
    }

    // Refusing the event stops the recursive reader before it descends any further.
    bool enter()
    {
        if (m_depth >= m_maxDepth) {
            m_tooDeep = true;
            return false;
        }
        ++m_depth;
        return true;
    }

    JsonValueWriter& m_writer;
    std::size_t m_maxDepth;
    const char* const* m_numberEnd;
    const char* m_inputStart;
    std::size_t m_depth = 0;
    bool m_tooDeep = false;
    bool m_tooBig = false;
};

} // namespace F2::json::details
