#include "f2/core/html/TextStyle.h"

#include <cmath>
#include <unordered_map>

#include "f2/core/html/Css.h"
#include "f2/core/html/StyleLimits.h"
#include "f2/core/html/ValueParser.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"

namespace F2::html {

using css::StyleValue;

namespace {

// A resolved size stays a sane absolute height, or a sane scale of the base height.
constexpr float kMaxFontScale = 16.0f;

float clampFontSize(float size) { return clampStyle(size, -kMaxFontSize, kMaxFontScale); }

} // namespace

// --- FontSettings ------------------------------------------------------------------------

void FontSettings::readStyleSize(const std::string& text)
{
    std::string number;
    std::string unit;
    ValueParser::extractValueAndType(number, unit, text, 0);
    bool absolute = false;
    if (unit == StyleValue::PERCENT)
        m_sizeType = PERCENT;
    else if (unit == StyleValue::EM)
        m_sizeType = EM;
    else if (unit == StyleValue::INHERIT)
        m_sizeType = INHERIT;
    else
        absolute = true;

    // Negative sizes are not CSS and would flip the size encoding; huge ones reach raster sizes.
    const float read = clampStyle(MVStringUtils::toFloat(number), 0.0f, kMaxFontSize);
    m_initialSize = read;
    if ((absolute || m_sizeType == INHERIT) && read > 0.0f) {
        m_initialSize = read < MIN_FONT_SIZE ? -MIN_FONT_SIZE : -read;
        if (absolute)
            m_sizeType = PIXELS;
    }
}

void FontSettings::readStyleWeight(const std::string& text)
{
    static const std::unordered_map<std::string, Weight> STRING_TO_WEIGHT = {
        {StyleValue::NORMAL, NORMAL},
        {StyleValue::BOLD, BOLD},
        {StyleValue::LIGHTER, LIGHTER},
        {StyleValue::INHERIT, WEIGHT_INHERIT}};
    if (auto it = STRING_TO_WEIGHT.find(text); it != STRING_TO_WEIGHT.end())
        m_initialWeight = it->second;
}

void FontSettings::readStyleDecoration(const std::string& text)
{
    static const std::unordered_map<std::string, Decoration> STRING_TO_DECORATION = {
        {StyleValue::NONE, NONE},
        {StyleValue::UNDERLINE, UNDERLINE},
        {StyleValue::OVERLINE, OVERLINE},
        {StyleValue::LINE_THROUGH, LINE_THROUGH},
        {StyleValue::INHERIT, DECORATION_INHERIT}};
    if (auto it = STRING_TO_DECORATION.find(text); it != STRING_TO_DECORATION.end())
        m_initialDecoration = it->second;
}

void FontSettings::initializeSize(float size, Type type)
{
    m_size = clampFontSize(size);
    m_initialSize = m_size;
    m_sizeType = type;
}

void FontSettings::initializeWeight(Weight weight)
{
    m_weight = weight;
    m_initialWeight = weight;
}

void FontSettings::initializeDecoration(Decoration decoration)
{
    m_decoration = decoration;
    m_initialDecoration = decoration;
}

void FontSettings::assignSize(float parentSize)
{
    const float g = parentSize == 0.0f ? 1.0f : parentSize;
    if (m_initialSize > -1.0f && m_initialSize <= 0.0f) {
        if (m_sizeType == INHERIT) {
            m_size = clampFontSize(g);
            return;
        }
        GetLogger()->error("Wrong initial font size: {} type: {}", m_initialSize, static_cast<int>(m_sizeType));
        m_initialSize = -1.0f;
        m_sizeType = PIXELS;
        m_size = -1.0f;
        return;
    }
    float size = m_initialSize;
    switch (m_sizeType) {
    case PIXELS:
        break;
    case PERCENT:
        size = m_initialSize / 100.0f * g;
        break;
    case EM:
        size = -m_initialSize * std::fabs(g);
        break;
    case INHERIT:
        size = g;
        break;
    default:
        GetLogger()->error("Unhandled font settings size!");
        break;
    }
    m_size = clampFontSize(size);
}

void FontSettings::assignWeight(Weight parentWeight)
{
    if (m_initialWeight >= NORMAL && m_initialWeight <= LIGHTER) {
        m_weight = m_initialWeight;
    } else if (m_initialWeight == WEIGHT_INHERIT) {
        m_weight = parentWeight;
    } else {
        GetLogger()->error("Unhandled font settings weight!");
        m_weight = m_initialWeight;
    }
}

void FontSettings::assignDecoration(Decoration parentDecoration)
{
    if (m_initialDecoration >= NONE && m_initialDecoration <= LINE_THROUGH) {
        m_decoration = m_initialDecoration;
    } else if (m_initialDecoration == DECORATION_INHERIT) {
        m_decoration = parentDecoration;
    } else {
        GetLogger()->error("Unhandled font settings decoration!");
        m_decoration = m_initialDecoration;
    }
}

std::string FontSettings::getName() const
{
    switch (m_weight) {
    case NORMAL:
        return DEFAULT_FONT;
    case BOLD:
        return BOLD_FONT;
    case LIGHTER:
        return LIGHTER_FONT;
    default:
        GetLogger()->error("Unhandled font weight when getFont()!");
        return DEFAULT_FONT;
    }
}

std::shared_ptr<HtmlFont> FontSettings::getFont() const
{
    auto manager = getHtmlFontManager();
    if (!manager)
        return nullptr;
    return manager->getFont(getName(), FONT_BASE_HEIGHT);
}

float FontSettings::getPixelSize() const
{
    auto font = getFont();
    return font ? static_cast<float>(font->getPixelHeightForScale(m_size)) : 0.0f;
}

float FontSettings::getLineHeight() const
{
    auto font = getFont();
    return font ? font->getLineHeight(font->getPixelHeightForScale(m_size)) : 0.0f;
}

// --- LineSettings ------------------------------------------------------------------------

void LineSettings::readStyleHeight(const std::string& text)
{
    static const std::unordered_map<std::string, Type> STRING_TO_TYPE = {
        {StyleValue::NORMAL, NORMAL}, {StyleValue::PIXELS, PIXELS}, {StyleValue::PERCENT, PERCENT},
        {StyleValue::EM, EM},         {StyleValue::INHERIT, INHERIT}};
    std::string number;
    std::string unit;
    ValueParser::extractValueAndType(number, unit, text, 0);
    if (auto it = STRING_TO_TYPE.find(unit); it != STRING_TO_TYPE.end())
        m_type = it->second;
    m_initialHeight = clampLength(MVStringUtils::toFloat(number));
}

void LineSettings::initialize(float height, Type type)
{
    m_height = clampLength(height);
    m_initialHeight = m_height;
    m_type = type;
}

void LineSettings::assign(float parentHeight, float fontLineHeight)
{
    float height = m_initialHeight;
    switch (m_type) {
    case NORMAL:
        height = fontLineHeight;
        break;
    case PIXELS:
        break;
    case PERCENT:
        height = fontLineHeight != 0.0f ? fontLineHeight / 100.0f * m_initialHeight : 0.0f;
        break;
    case EM:
        height = fontLineHeight * m_initialHeight;
        break;
    case INHERIT:
        height = parentHeight;
        break;
    default:
        GetLogger()->error("Unhandled line height type!");
        break;
    }
    m_height = clampLength(height);
}

// --- TextAlign ---------------------------------------------------------------------------

void TextAlign::readStyleAlign(const std::string& text)
{
    static const std::unordered_map<std::string, Type> STRING_TO_ALIGN = {
        {StyleValue::LEFT, LEFT},       {StyleValue::START, LEFT},     {StyleValue::RIGHT, RIGHT},
        {StyleValue::END, RIGHT},       {StyleValue::CENTER, CENTER},  {StyleValue::JUSTIFY, JUSTIFY},
        {StyleValue::INHERIT, INHERIT}};
    if (auto it = STRING_TO_ALIGN.find(text); it != STRING_TO_ALIGN.end())
        m_initial = it->second;
}

} // namespace F2::html
