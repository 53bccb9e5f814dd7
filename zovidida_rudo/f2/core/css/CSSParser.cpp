#include "f2/core/css/CSSParser.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "f2/core/css/ColorNames.h"

namespace F2::core::css {

namespace {

// Deeper nesting than any style text uses; it bounds the recursion on hostile input.
constexpr int MaxDepth = 32;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameStart(char c)
{
    return isLetter(c) || c == '_' || c == '-' || static_cast<unsigned char>(c) >= 0x80;
}

bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

struct UnitScale {
    std::string_view unit;
    CSSValueType type;
    CSSDistance::Unit distanceUnit;
    double scale;
};

constexpr double Pi = std::numbers::pi;
constexpr UnitScale Units[] = {
    {"px", CSSValueType::Distance, CSSDistance::Absolute, 1.0},
    {"cm", CSSValueType::Distance, CSSDistance::Absolute, 96.0 / 2.54},
    {"mm", CSSValueType::Distance, CSSDistance::Absolute, 96.0 / 25.4},
    {"in", CSSValueType::Distance, CSSDistance::Absolute, 96.0},
    {"pt", CSSValueType::Distance, CSSDistance::Absolute, 96.0 / 72.0},
    {"pc", CSSValueType::Distance, CSSDistance::Absolute, 16.0},
    {"%", CSSValueType::Distance, CSSDistance::Percentage, 1.0},
    {"em", CSSValueType::Distance, CSSDistance::FontRelative, 1.0},
    {"deg", CSSValueType::Angle, CSSDistance::Absolute, Pi / 180.0},
    {"grad", CSSValueType::Angle, CSSDistance::Absolute, Pi / 200.0},
    {"rad", CSSValueType::Angle, CSSDistance::Absolute, 1.0},
    {"turn", CSSValueType::Angle, CSSDistance::Absolute, 2.0 * Pi},
};

class Parser {
public:
    Parser(const char* text, std::size_t length) : m_at(text), m_end(text + length) {}

    CSSValuePtr parseWhole()
    {
        std::vector<CSSValuePtr> values;
        if (!parseComponents(values, 0) || m_at != m_end || values.empty())
            return nullptr;
        if (values.size() == 1)
            return values.front();
        return std::make_shared<CSSArray>(std::move(values));
    }

private:
    void skipSpace()
    {
        while (m_at != m_end && isSpace(*m_at))
            ++m_at;
    }

    bool atEnd() const { return m_at == m_end; }

    // What may follow a component: the end, a blank, a comma or a closing parenthesis.
    bool atBoundary() const { return atEnd() || isSpace(*m_at) || *m_at == ',' || *m_at == ')'; }

    // Blank-separated components up to the end, a comma or a closing parenthesis.
    bool parseComponents(std::vector<CSSValuePtr>& values, int depth)
    {
        for (;;) {
            skipSpace();
            if (atEnd() || *m_at == ',' || *m_at == ')')
                return true;
            CSSValuePtr value = parseComponent(depth);
            if (!value || !atBoundary())
                return false;
            values.push_back(std::move(value));
        }
    }

    CSSValuePtr parseComponent(int depth)
    {
        const char c = *m_at;
        if (c == '"' || c == '\'')
            return parseQuoted(c);
        if (c == '#')
            return parseHash();
        if (isDigit(c) || c == '.' ||
            ((c == '+' || c == '-') && m_at + 1 != m_end &&
             (isDigit(m_at[1]) || (m_at[1] == '.' && m_at + 2 != m_end && isDigit(m_at[2])))))
            return parseNumeric();
        if (isNameStart(c))
            return parseWord(depth);
        return nullptr;
    }

    CSSValuePtr parseQuoted(char quote)
    {
        ++m_at;
        std::string text;
        while (m_at != m_end && *m_at != quote) {
            if (*m_at == '\\') {
                ++m_at;
                if (m_at == m_end)
                    return nullptr;
            }
            text += *m_at++;
        }
        if (m_at == m_end)
            return nullptr;
        ++m_at;
        return std::make_shared<CSSString>(std::move(text));
    }

    CSSValuePtr parseHash()
    {
        const char* start = ++m_at;
        while (m_at != m_end && isNameChar(*m_at))
            ++m_at;
        Color color;
        if (!readHexDigits(std::string_view(start, static_cast<std::size_t>(m_at - start)), color))
            return nullptr;
        return std::make_shared<CSSColor>(color);
    }

    CSSValuePtr parseNumeric()
    {
        const char* start = m_at;
        if (*m_at == '+' || *m_at == '-')
            ++m_at;
        while (m_at != m_end && isDigit(*m_at))
            ++m_at;
        if (m_at != m_end && *m_at == '.' && m_at + 1 != m_end && isDigit(m_at[1])) {
            ++m_at;
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        // An exponent only when digits follow: "2em" is two em, not a broken exponent.
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            const char* exponent = m_at + 1;
            if (exponent != m_end && (*exponent == '+' || *exponent == '-'))
                ++exponent;
            if (exponent != m_end && isDigit(*exponent)) {
                m_at = exponent;
                while (m_at != m_end && isDigit(*m_at))
                    ++m_at;
            }
        }
        double number = 0;
        const char* first = *start == '+' ? start + 1 : start;
        auto [end, error] = std::from_chars(first, m_at, number);
        if (error != std::errc() || end != m_at || !std::isfinite(number))
            return nullptr;

        const char* unitStart = m_at;
        if (m_at != m_end && *m_at == '%')
            ++m_at;
        else
            while (m_at != m_end && isLetter(*m_at))
                ++m_at;
        const std::string_view unit(unitStart, static_cast<std::size_t>(m_at - unitStart));
        if (unit.empty())
            return std::make_shared<CSSNumber>(number);
        for (const UnitScale& known : Units) {
            if (!equalsIgnoringCase(unit, known.unit))
                continue;
            if (known.type == CSSValueType::Angle)
                return std::make_shared<CSSAngle>(number * known.scale);
            return std::make_shared<CSSDistance>(number * known.scale, known.distanceUnit);
        }
        return nullptr;
    }

    CSSValuePtr parseWord(int depth)
    {
        const char* start = m_at;
        while (m_at != m_end && isNameChar(*m_at))
            ++m_at;
        std::string name(start, m_at);
        if (m_at != m_end && *m_at == '(')
            return parseFunction(std::move(name), depth);
        Color color;
        if (equalsIgnoringCase(name, "transparent"))
            return std::make_shared<CSSColor>(Color(0, 0, 0, 0));
        if (findNamedColor(name, color))
            return std::make_shared<CSSColor>(color);
        return std::make_shared<CSSString>(std::move(name));
    }

    CSSValuePtr parseFunction(std::string name, int depth)
    {
        if (depth >= MaxDepth)
            return nullptr;
        ++m_at; // '('
        std::vector<CSSValuePtr> arguments;
        skipSpace();
        if (m_at != m_end && *m_at == ')') {
            ++m_at;
            return std::make_shared<CSSFunction>(std::move(name), std::make_shared<CSSArray>(std::move(arguments)));
        }
        for (;;) {
            std::vector<CSSValuePtr> parts;
            if (!parseComponents(parts, depth + 1) || parts.empty() || atEnd())
                return nullptr;
            if (parts.size() == 1)
                arguments.push_back(std::move(parts.front()));
            else
                arguments.push_back(std::make_shared<CSSArray>(std::move(parts)));
            if (*m_at == ')') {
                ++m_at;
                break;
            }
            ++m_at; // ','
        }
        if (CSSValuePtr color = functionalColor(name, arguments))
            return color;
        return std::make_shared<CSSFunction>(std::move(name), std::make_shared<CSSArray>(std::move(arguments)));
    }

    // rgb(r, g, b) and rgba(r, g, b, a) with numbers or percentages; null for anything else,
    // which then stays an ordinary function.
    static CSSValuePtr functionalColor(const std::string& name, const std::vector<CSSValuePtr>& arguments)
    {
        const bool withAlpha = name == "rgba";
        if (!(name == "rgb" || withAlpha) || arguments.size() != (withAlpha ? 4u : 3u))
            return nullptr;
        std::uint8_t channels[4] = {0, 0, 0, 255};
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            double value = 0;
            if (auto* number = dynamic_cast<const CSSNumber*>(arguments[i].get()))
                value = i == 3 ? number->getValue() * 255.0 : number->getValue();
            else if (auto* distance = dynamic_cast<const CSSDistance*>(arguments[i].get());
                     distance && distance->getUnit() == CSSDistance::Percentage)
                value = distance->getValue() * 2.55;
            else
                return nullptr;
            value = value < 0 ? 0 : (value > 255 ? 255 : value);
            channels[i] = static_cast<std::uint8_t>(std::lround(value));
        }
        return std::make_shared<CSSColor>(Color(channels[0], channels[1], channels[2], channels[3]));
    }

    const char* m_at;
    const char* m_end;
};

} // namespace

CSSValuePtr CSSParser::ParseValue(const char* text, std::size_t length)
{
    if (!text || length == 0)
        return nullptr;
    return Parser(text, length).parseWhole();
}

} // namespace F2::core::css
