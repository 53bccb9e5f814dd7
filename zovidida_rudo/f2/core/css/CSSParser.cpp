#include "f2/core/css/CSSParser.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>

#include "f2/core/css/CSSSyntax.h"
#include "f2/core/css/ColorNames.h"

namespace F2::core::css {

namespace {

constexpr double Pi = std::numbers::pi;

CSSValuePtr convert(const Value& value);

CSSValuePtr distance(double number, CSSDistance::Unit unit)
{
    // Huge lengths overflow in the unit conversion; nothing reads an infinite distance.
    if (!std::isfinite(number))
        return nullptr;
    return std::make_shared<CSSDistance>(number, unit);
}

CSSValuePtr angle(double radians)
{
    if (!std::isfinite(radians))
        return nullptr;
    return std::make_shared<CSSAngle>(radians);
}

// A channel from 0 to 255: a number as written, a percentage of 255.
bool channel(const Value& value, double scale, std::uint8_t& out)
{
    double number = value.number;
    if (value.unit == Value::Unit::Percentage)
        number = number / 100.0 * scale;
    else if (value.unit != Value::Unit::Number)
        return false;
    if (!std::isfinite(number))
        return false;
    // v / 255 in double precision, the clamp and rounding in single precision.
    const float unit = static_cast<float>(number / scale);
    const float clamped = std::fmin(std::fmax(unit, 0.0f), 1.0f);
    out = static_cast<std::uint8_t>(clamped * 255.0f + 0.5f);
    return true;
}

CSSValuePtr rgbColor(const std::vector<Value>& arguments)
{
    // Three or four numbers with a comma between each two.
    if (arguments.size() != 5 && arguments.size() != 7)
        return nullptr;
    for (std::size_t i = 1; i < arguments.size(); i += 2)
        if (arguments[i].unit != Value::Unit::Operator || arguments[i].op != ',')
            return nullptr;
    Color color(0, 0, 0, 255);
    if (!channel(arguments[0], 255.0, color.r) || !channel(arguments[2], 255.0, color.g)
        || !channel(arguments[4], 255.0, color.b))
        return nullptr;
    if (arguments.size() == 7 && !channel(arguments[6], 1.0, color.a))
        return nullptr;
    return std::make_shared<CSSColor>(color);
}

void closeGroup(std::vector<CSSValuePtr>& group, CSSArray& arguments)
{
    if (group.size() == 1)
        arguments.addElement(std::move(group.front()));
    else if (group.size() > 1)
        arguments.addElement(std::make_shared<CSSArray>(std::move(group)));
    group.clear();
}

CSSValuePtr function(const Value& value)
{
    const std::string_view name = value.text;
    if (name.size() < 2)
        return nullptr;
    if (name.starts_with("rgb(") || name.starts_with("rgba("))
        return rgbColor(value.arguments);
    // The commas group the arguments: "red 0%, blue" is an array and a colour.
    auto arguments = std::make_shared<CSSArray>();
    std::vector<CSSValuePtr> group;
    for (const Value& argument : value.arguments) {
        if (argument.unit == Value::Unit::Operator && argument.op == ',') {
            closeGroup(group, *arguments);
            continue;
        }
        if (CSSValuePtr converted = convert(argument))
            group.push_back(std::move(converted));
    }
    closeGroup(group, *arguments);
    return std::make_shared<CSSFunction>(std::string(name.substr(0, name.size() - 1)), std::move(arguments));
}

CSSValuePtr identifier(const std::string& name)
{
    // Only a whole colour name counts, so a word that merely contains one ("redirect") stays a word.
    Color color;
    constexpr std::string_view Transparent = "transparent";
    bool transparent = name.size() == Transparent.size();
    for (std::size_t i = 0; transparent && i < name.size(); ++i)
        transparent = (name[i] | 0x20) == Transparent[i];
    if (transparent)
        return std::make_shared<CSSColor>(Color(0, 0, 0, 0));
    if (findNamedColor(name, color))
        return std::make_shared<CSSColor>(color);
    return std::make_shared<CSSString>(name);
}

CSSValuePtr convert(const Value& value)
{
    using Unit = Value::Unit;
    switch (value.unit) {
    case Unit::Number:
        if (!std::isfinite(value.number))
            return nullptr;
        return std::make_shared<CSSNumber>(value.number);
    case Unit::Percentage:
        return distance(value.number, CSSDistance::Percentage);
    case Unit::Em:
        return distance(value.number, CSSDistance::FontRelative);
    case Unit::Px:
        return distance(value.number, CSSDistance::Absolute);
    case Unit::Cm:
        return distance(value.number / 2.54 * 96.0, CSSDistance::Absolute);
    case Unit::Mm:
        return distance(value.number / 10.0 / 2.54 * 96.0, CSSDistance::Absolute);
    case Unit::In:
        return distance(value.number * 96.0, CSSDistance::Absolute);
    case Unit::Pt:
        return distance(value.number / 72.0 * 96.0, CSSDistance::Absolute);
    case Unit::Pc:
        return distance(value.number / 6.0 * 96.0, CSSDistance::Absolute);
    case Unit::Rad:
        return angle(value.number);
    case Unit::Deg:
        return angle(value.number / 180.0 * Pi);
    case Unit::Grad:
        return angle(value.number / 200.0 * Pi);
    case Unit::Turn:
        return angle(value.number * 2.0 * Pi);
    case Unit::String:
    case Unit::Uri:
    case Unit::UnicodeRange:
        return std::make_shared<CSSString>(value.text);
    case Unit::Ident:
        return identifier(value.text);
    case Unit::Hash: {
        Color color;
        if (!readHexDigits(value.text, color))
            return nullptr;
        return std::make_shared<CSSColor>(color);
    }
    case Unit::Function:
        return function(value);
    default:
        return nullptr;
    }
}

} // namespace

CSSValuePtr CSSParser::ParseValue(const char* text, std::size_t length)
{
    if (!text)
        return nullptr;
    if (length == 0)
        length = std::strlen(text);
    if (length == 0)
        return nullptr;
    const ParsedValues parsed = CSSSyntax::ParseValues(std::string_view(text, length));
    if (!parsed.values || parsed.values->empty())
        return nullptr;
    const auto& values = *parsed.values;
    if (values.size() == 1)
        return convert(values.front());
    auto array = std::make_shared<CSSArray>();
    for (const Value& value : values)
        if (CSSValuePtr converted = convert(value))
            array->addElement(std::move(converted));
    if (array->size() == 0)
        return nullptr;
    return array;
}

} // namespace F2::core::css
