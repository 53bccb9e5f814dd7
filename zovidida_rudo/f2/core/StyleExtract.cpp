#include "f2/core/StyleExtract.h"

#include <algorithm>
#include <cmath>

#include "mv/utils/MVStringUtils.h"

namespace F2::extract {

std::string extractValue(const std::string& style, const std::string& key)
{
    size_t at = style.find(key);
    if (at == std::string::npos)
        return {};
    size_t start = at + key.size();
    size_t end = style.find(';', start);
    return style.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string adjustColorValue(const std::string& value)
{
    if (value.empty() || value.front() == '#')
        return value;
    char first = value.front();
    if (first >= 'A' && first <= 'Z')
        first = static_cast<char>(first - 'A' + 'a');
    if ((first >= '0' && first <= '9') || (first >= 'a' && first <= 'f'))
        return "#" + value;
    return value;
}

Color getColorFromStyle(const std::string& style)
{
    if (style.empty())
        return Color();
    std::string colorText = adjustColorValue(extractValue(style, "color="));
    std::string alphaText = extractValue(style, "alpha=");
    float opacity = alphaText.empty() ? 1.0f : MVStringUtils::toFloat(alphaText);
    // "nan" parses as a number but is none; read it like any other non-number, as 0.
    if (std::isnan(opacity))
        opacity = 0.0f;
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    Color color = Color::FromCSSString(colorText, nullptr);
    color.a = static_cast<uint8_t>(opacity * 255.0f + 0.5f);
    return color;
}

} // namespace F2::extract
