#include "f2/core/Color.h"

#include <charconv>
#include <cmath>
#include <string>

#include "f2/core/css/CSSParser.h"
#include "f2/core/css/ColorNames.h"

namespace F2 {

namespace {

struct NamedColor {
    const char* name;
    uint32_t rgb;
};

// The CSS named colours, upper case, in the order a tie between two names of equal length
// is broken.
constexpr NamedColor kNamedColors[] = {
    {"ALICEBLUE", 0xF0F8FF}, {"ANTIQUEWHITE", 0xFAEBD7}, {"AQUA", 0x00FFFF},
    {"AQUAMARINE", 0x7FFFD4}, {"AZURE", 0xF0FFFF}, {"BEIGE", 0xF5F5DC},
    {"BISQUE", 0xFFE4C4}, {"BLACK", 0x000000}, {"BLANCHEDALMOND", 0xFFEBCD},
    {"BLUE", 0x0000FF}, {"BLUEVIOLET", 0x8A2BE2}, {"BROWN", 0xA52A2A},
    {"BURLYWOOD", 0xDEB887}, {"CADETBLUE", 0x5F9EA0}, {"CHARTREUSE", 0x7FFF00},
    {"CHOCOLATE", 0xD2691E}, {"CORAL", 0xFF7F50}, {"CORNFLOWERBLUE", 0x6495ED},
    {"CORNSILK", 0xFFF8DC}, {"CRIMSON", 0xDC143C}, {"CYAN", 0x00FFFF},
    {"DARKBLUE", 0x00008B}, {"DARKCYAN", 0x008B8B}, {"DARKGOLDENROD", 0xB8860B},
    {"DARKGRAY", 0xA9A9A9}, {"DARKGREY", 0xA9A9A9}, {"DARKGREEN", 0x006400},
    {"DARKKHAKI", 0xBDB76B}, {"DARKMAGENTA", 0x8B008B}, {"DARKOLIVEGREEN", 0x556B2F},
    {"DARKORANGE", 0xFF8C00}, {"DARKORCHID", 0x9932CC}, {"DARKRED", 0x8B0000},
    {"DARKSALMON", 0xE9967A}, {"DARKSEAGREEN", 0x8FBC8F}, {"DARKSLATEBLUE", 0x483D8B},
    {"DARKSLATEGRAY", 0x2F4F4F}, {"DARKSLATEGREY", 0x2F4F4F}, {"DARKTURQUOISE", 0x00CED1},
    {"DARKVIOLET", 0x9400D3}, {"DEEPPINK", 0xFF1493}, {"DEEPSKYBLUE", 0x00BFFF},
    {"DIMGRAY", 0x696969}, {"DIMGREY", 0x696969}, {"DODGERBLUE", 0x1E90FF},
    {"FIREBRICK", 0xB22222}, {"FLORALWHITE", 0xFFFAF0}, {"FORESTGREEN", 0x228B22},
    {"FUCHSIA", 0xFF00FF}, {"GAINSBORO", 0xDCDCDC}, {"GHOSTWHITE", 0xF8F8FF},
    {"GOLD", 0xFFD700}, {"GOLDENROD", 0xDAA520}, {"GRAY", 0x808080},
    {"GREY", 0x808080}, {"GREEN", 0x008000}, {"GREENYELLOW", 0xADFF2F},
    {"HONEYDEW", 0xF0FFF0}, {"HOTPINK", 0xFF69B4}, {"INDIANRED", 0xCD5C5C},
    {"INDIGO", 0x4B0082}, {"IVORY", 0xFFFFF0}, {"KHAKI", 0xF0E68C},
    {"LAVENDER", 0xE6E6FA}, {"LAVENDERBLUSH", 0xFFF0F5}, {"LAWNGREEN", 0x7CFC00},
    {"LEMONCHIFFON", 0xFFFACD}, {"LIGHTBLUE", 0xADD8E6}, {"LIGHTCORAL", 0xF08080},
    {"LIGHTCYAN", 0xE0FFFF}, {"LIGHTGOLDENRODYELLOW", 0xFAFAD2}, {"LIGHTGRAY", 0xD3D3D3},
    {"LIGHTGREY", 0xD3D3D3}, {"LIGHTGREEN", 0x90EE90}, {"LIGHTPINK", 0xFFB6C1},
    {"LIGHTSALMON", 0xFFA07A}, {"LIGHTSEAGREEN", 0x20B2AA}, {"LIGHTSKYBLUE", 0x87CEFA},
    {"LIGHTSLATEGRAY", 0x778899}, {"LIGHTSLATEGREY", 0x778899}, {"LIGHTSTEELBLUE", 0xB0C4DE},
    {"LIGHTYELLOW", 0xFFFFE0}, {"LIME", 0x00FF00}, {"LIMEGREEN", 0x32CD32},
    {"LINEN", 0xFAF0E6}, {"MAGENTA", 0xFF00FF}, {"MAROON", 0x800000},
    {"MEDIUMAQUAMARINE", 0x66CDAA}, {"MEDIUMBLUE", 0x0000CD}, {"MEDIUMORCHID", 0xBA55D3},
    {"MEDIUMPURPLE", 0x9370DB}, {"MEDIUMSEAGREEN", 0x3CB371}, {"MEDIUMSLATEBLUE", 0x7B68EE},
    {"MEDIUMSPRINGGREEN", 0x00FA9A}, {"MEDIUMTURQUOISE", 0x48D1CC}, {"MEDIUMVIOLETRED", 0xC71585},
    {"MIDNIGHTBLUE", 0x191970}, {"MINTCREAM", 0xF5FFFA}, {"MISTYROSE", 0xFFE4E1},
    {"MOCCASIN", 0xFFE4B5}, {"NAVAJOWHITE", 0xFFDEAD}, {"NAVY", 0x000080},
    {"OLDLACE", 0xFDF5E6}, {"OLIVE", 0x808000}, {"OLIVEDRAB", 0x6B8E23},
    {"ORANGE", 0xFFA500}, {"ORANGERED", 0xFF4500}, {"ORCHID", 0xDA70D6},
    {"PALEGOLDENROD", 0xEEE8AA}, {"PALEGREEN", 0x98FB98}, {"PALETURQUOISE", 0xAFEEEE},
    {"PALEVIOLETRED", 0xDB7093}, {"PAPAYAWHIP", 0xFFEFD5}, {"PEACHPUFF", 0xFFDAB9},
    {"PERU", 0xCD853F}, {"PINK", 0xFFC0CB}, {"PLUM", 0xDDA0DD},
    {"POWDERBLUE", 0xB0E0E6}, {"PURPLE", 0x800080}, {"REBECCAPURPLE", 0x663399},
    {"RED", 0xFF0000}, {"ROSYBROWN", 0xBC8F8F}, {"ROYALBLUE", 0x4169E1},
    {"SADDLEBROWN", 0x8B4513}, {"SALMON", 0xFA8072}, {"SANDYBROWN", 0xF4A460},
    {"SEAGREEN", 0x2E8B57}, {"SEASHELL", 0xFFF5EE}, {"SIENNA", 0xA0522D},
    {"SILVER", 0xC0C0C0}, {"SKYBLUE", 0x87CEEB}, {"SLATEBLUE", 0x6A5ACD},
    {"SLATEGRAY", 0x708090}, {"SLATEGREY", 0x708090}, {"SNOW", 0xFFFAFA},
    {"SPRINGGREEN", 0x00FF7F}, {"STEELBLUE", 0x4682B4}, {"TAN", 0xD2B48C},
    {"TEAL", 0x008080}, {"THISTLE", 0xD8BFD8}, {"TOMATO", 0xFF6347},
    {"TURQUOISE", 0x40E0D0}, {"VIOLET", 0xEE82EE}, {"WHEAT", 0xF5DEB3},
    {"WHITE", 0xFFFFFF}, {"WHITESMOKE", 0xF5F5F5}, {"YELLOW", 0xFFFF00},
    {"YELLOWGREEN", 0x9ACD32},
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isWordCharacter(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// A small cursor over the functional forms.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool done() const { return m_at == m_text.size(); }
    void skipSpace()
    {
        while (m_at < m_text.size() && isSpace(m_text[m_at]))
            ++m_at;
    }
    bool literal(std::string_view word)
    {
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }
    // One to three digits with optional blanks around them.
    bool channel(uint8_t& value)
    {
        skipSpace();
        size_t start = m_at;
        int number = 0;
        while (m_at < m_text.size() && isDigit(m_text[m_at]) && m_at - start < 3)
            number = number * 10 + (m_text[m_at++] - '0');
        if (m_at == start || (m_at < m_text.size() && isDigit(m_text[m_at])))
            return false;
        skipSpace();
        value = static_cast<uint8_t>(number > 255 ? 255 : number);
        return true;
    }
    // "0" or "1", then optionally "." and digits, with optional blanks around.
    bool alpha(uint8_t& value)
    {
        skipSpace();
        size_t start = m_at;
        if (m_at >= m_text.size() || (m_text[m_at] != '0' && m_text[m_at] != '1'))
            return false;
        ++m_at;
        if (m_at < m_text.size() && m_text[m_at] == '.') {
            size_t digits = ++m_at;
            while (m_at < m_text.size() && isDigit(m_text[m_at]))
                ++m_at;
            if (m_at == digits)
                return false;
        }
        float number = 0;
        std::from_chars(m_text.data() + start, m_text.data() + m_at, number);
        skipSpace();
        if (number > 1.0f)
            number = 1.0f;
        value = static_cast<uint8_t>(std::round(number * 255.0f));
        return true;
    }

private:
    std::string_view m_text;
    size_t m_at = 0;
};

bool readFunctional(std::string_view text, Color& color)
{
    for (bool withAlpha : {false, true}) {
        Reader reader(text);
        Color c;
        if (!reader.literal(withAlpha ? "rgba" : "rgb"))
            continue;
        reader.skipSpace();
        if (!reader.literal("(") || !reader.channel(c.r) || !reader.literal(",") || !reader.channel(c.g) ||
            !reader.literal(",") || !reader.channel(c.b))
            continue;
        c.a = 255;
        if (withAlpha && (!reader.literal(",") || !reader.alpha(c.a)))
            continue;
        if (!reader.literal(")") || !reader.done())
            continue;
        color = c;
        return true;
    }
    return false;
}

// Any character that is no hex digit counts as 0 in the plain hex readers.
int digitOrZero(char c)
{
    const int value = hexValue(c);
    return value < 0 ? 0 : value;
}

uint8_t hexPair(std::string_view digits, size_t at)
{
    return static_cast<uint8_t>(digitOrZero(digits[at]) * 16 + digitOrZero(digits[at + 1]));
}

uint8_t hexSingle(std::string_view digits, size_t at)
{
    return static_cast<uint8_t>(digitOrZero(digits[at]) * 17);
}

// The last "#" followed by 3, 4, 6 or 8 hex digits that end a word. A text with a line
// break has none: the form allows any text around the colour, but only on one line.
bool readHex(std::string_view text, Color& color)
{
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return false;
    for (size_t hash = text.rfind('#'); hash != std::string_view::npos;
         hash = hash == 0 ? std::string_view::npos : text.rfind('#', hash - 1)) {
        size_t end = hash + 1;
        while (end < text.size() && hexValue(text[end]) >= 0)
            ++end;
        size_t count = end - hash - 1;
        if (count != 3 && count != 4 && count != 6 && count != 8)
            continue;
        if (end < text.size() && isWordCharacter(text[end]))
            continue;
        return core::css::readHexDigits(text.substr(hash + 1, count), color);
    }
    return false;
}

bool readName(std::string_view text, Color& color)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    const NamedColor* best = nullptr;
    size_t bestLength = 0;
    for (const auto& named : kNamedColors) {
        std::string_view name(named.name);
        if (name.size() > bestLength && upper.find(name) != std::string::npos) {
            best = &named;
            bestLength = name.size();
        }
    }
    if (!best)
        return false;
    color = Color(static_cast<uint8_t>(best->rgb >> 16), static_cast<uint8_t>(best->rgb >> 8),
                  static_cast<uint8_t>(best->rgb), 255);
    return true;
}

std::string_view withoutHash(std::string_view text)
{
    return !text.empty() && text.front() == '#' ? text.substr(1) : text;
}

char upperHexDigit(unsigned value)
{
    return "0123456789ABCDEF"[value & 15];
}

} // namespace

namespace core::css {

bool findNamedColor(std::string_view name, Color& color)
{
    for (const auto& named : kNamedColors) {
        std::string_view known(named.name);
        if (known.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) {
            char c = name[i];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            same = c == known[i];
        }
        if (same) {
            color = Color(static_cast<uint8_t>(named.rgb >> 16), static_cast<uint8_t>(named.rgb >> 8),
                          static_cast<uint8_t>(named.rgb), 255);
            return true;
        }
    }
    return false;
}

bool readHexDigits(std::string_view digits, Color& color)
{
    const size_t count = digits.size();
    if (count != 3 && count != 4 && count != 6 && count != 8)
        return false;
    for (char c : digits)
        if (hexValue(c) < 0)
            return false;
    if (count >= 6)
        color = Color(hexPair(digits, 0), hexPair(digits, 2), hexPair(digits, 4), count == 8 ? hexPair(digits, 6) : 255);
    else
        color = Color(hexSingle(digits, 0), hexSingle(digits, 1), hexSingle(digits, 2),
                      count == 4 ? hexSingle(digits, 3) : 255);
    return true;
}

} // namespace core::css

void hexStringToColor(std::string_view text, uint8_t& r, uint8_t& g, uint8_t& b)
{
    const std::string_view digits = withoutHash(text);
    if (digits.size() == 6) {
        r = hexPair(digits, 0);
        g = hexPair(digits, 2);
        b = hexPair(digits, 4);
    } else if (digits.size() == 3) {
        r = hexSingle(digits, 0);
        g = hexSingle(digits, 1);
        b = hexSingle(digits, 2);
    }
}

void hexStringToColor(std::string_view text, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a)
{
    const std::string_view digits = withoutHash(text);
    switch (digits.size()) {
    case 8:
        a = hexPair(digits, 6);
        [[fallthrough]];
    case 6:
        if (digits.size() == 6)
            a = 255;
        r = hexPair(digits, 0);
        g = hexPair(digits, 2);
        b = hexPair(digits, 4);
        break;
    case 4:
        a = hexSingle(digits, 3);
        [[fallthrough]];
    case 3:
        if (digits.size() == 3)
            a = 255;
        r = hexSingle(digits, 0);
        g = hexSingle(digits, 1);
        b = hexSingle(digits, 2);
        break;
    default:
        break;
    }
}

std::string getHexRgb(uint8_t r, uint8_t g, uint8_t b)
{
    std::string text;
    for (uint8_t channel : {r, g, b}) {
        text += upperHexDigit(channel >> 4);
        text += upperHexDigit(channel);
    }
    return text;
}

std::string getHexRgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return getHexRgb(r, g, b) + getHexRgb(a, 0, 0).substr(0, 2);
}

Color Color::FromHexRgb(std::string_view text)
{
    Color color(255, 255, 255, 255);
    hexStringToColor(text, color.r, color.g, color.b);
    color.a = 255;
    return color;
}

Color Color::FromHexRgba(std::string_view text)
{
    Color color(255, 255, 255, 255);
    hexStringToColor(text, color.r, color.g, color.b, color.a);
    return color;
}

Color Color::FromString(std::string_view text, bool* ok)
{
    // An empty view must not reach the parser, which reads a length of 0 up to a NUL.
    const core::css::CSSValuePtr value =
        text.empty() ? nullptr : core::css::CSSParser::ParseValue(text.data(), text.size());
    if (value && value->getType() == core::css::CSSValueType::Color) {
        if (ok)
            *ok = true;
        return static_cast<const core::css::CSSColor&>(*value).getValue();
    }
    std::string hashed;
    hashed.reserve(text.size() + 1);
    hashed += '#';
    hashed += text;
    return FromCSSString(hashed, ok);
}

Color Color::FromCSSString(std::string_view text, bool* ok)
{
    Color color;
    bool found = readFunctional(text, color) || readHex(text, color) || readName(text, color);
    if (!found)
        color = Color();
    if (ok)
        *ok = found;
    return color;
}

} // namespace F2
