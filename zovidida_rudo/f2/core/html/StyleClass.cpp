#include "f2/core/html/StyleClass.h"

#include <unordered_map>

#include "f2/core/html/Css.h"
#include "f2/core/html/Layout.h"
#include "f2/core/html/StyleLimits.h"
#include "f2/core/html/ValueParser.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"

namespace F2::html {

using css::StyleValue;

StyleClass::StyleClass()
    : m_dimensions(std::make_shared<Dimensions>()),
      m_background(std::make_shared<Color>(0, 0, 0, 0, Color::VALUE)),
      m_foreground(std::make_shared<Color>(0, 0, 0, 255, Color::INHERIT)),
      m_fontSettings(std::make_shared<FontSettings>()), m_lineSettings(std::make_shared<LineSettings>()),
      m_textAlign(std::make_shared<TextAlign>()), m_verticalAlign(std::make_shared<VerticalAlign>()),
      m_borderStyle(std::make_shared<StyleBorder>()), m_cursor(std::make_shared<Cursor>()),
      m_wordSettings(std::make_shared<WordSettings>()), m_listSettings(std::make_shared<ListSettings>())
{
}

void StyleClass::popDisplayState()
{
    if (m_displayStack.empty())
        return;
    m_display = m_displayStack.back();
    m_displayStack.pop_back();
}

void StyleClass::readStyleDisplay(const std::string& text)
{
    static const std::unordered_map<std::string, Display> STRING_TO_DISPLAY = {
        {StyleValue::BLOCK, BLOCK},
        {StyleValue::INLINE, INLINE},
        {StyleValue::INLINE_BLOCK, INLINE_BLOCK},
        {StyleValue::NONE, NONE}};
    if (auto it = STRING_TO_DISPLAY.find(text); it != STRING_TO_DISPLAY.end()) {
        m_display = it->second;
        return;
    }
    m_display = BLOCK;
    if (Layout::showHtmlErrors)
        GetLogger()->error("Unhandled display type: {}", text);
}

void StyleClass::parseBorderStyle(const std::string& text, float& width, StyleEdge::Type& widthType,
                                  F2::Color& colour, StyleBorder::Style& style)
{
    static const std::unordered_map<std::string, StyleEdge::Type> STRING_TO_TYPE = {
        {StyleValue::PIXELS, StyleEdge::PIXELS},
        {StyleValue::PERCENT, StyleEdge::PERCENT},
        {StyleValue::EM, StyleEdge::EM},
        {StyleValue::INHERIT, StyleEdge::INHERIT}};
    static const std::unordered_map<std::string, StyleBorder::Style> STRING_TO_STYLE = {
        {StyleValue::SOLID, StyleBorder::SOLID},
        {StyleValue::DOTTED, StyleBorder::DOTTED},
        {StyleValue::DASHED, StyleBorder::DASHED}};

    const auto tokens = ValueParser::extractValues(text);
    if (tokens.size() != 3) {
        GetLogger()->error("Wrong border values amount: {} ({})", tokens.size(), text);
        return;
    }
    style = StyleBorder::SOLID;
    std::string widthText;
    std::string unitText;
    std::string colourText;
    for (const auto& [number, type] : tokens) {
        if (!number.empty()) {
            widthText = number;
            unitText = type;
        } else if (type.find('#') != std::string::npos) {
            colourText = type;
        } else if (auto it = STRING_TO_STYLE.find(type); it != STRING_TO_STYLE.end()) {
            style = it->second;
        } else {
            colourText = type;
        }
    }
    width = clampStyle(MVStringUtils::toFloat(widthText), 0.0f, kMaxBorderWidth);
    colour = F2::Color::FromCSSString(colourText, nullptr);
    auto it = STRING_TO_TYPE.find(unitText);
    widthType = it == STRING_TO_TYPE.end() ? StyleEdge::PIXELS : it->second;
}

void StyleClass::applyBorder(int side, const std::string& text)
{
    float width = 0.0f;
    StyleEdge::Type widthType = StyleEdge::PIXELS;
    F2::Color colour(0, 0, 0, 0);
    StyleBorder::Style style = StyleBorder::SOLID;
    parseBorderStyle(text, width, widthType, colour, style);
    const auto edge = m_dimensions->getBorder();
    const int first = side < 0 ? 0 : side;
    const int last = side < 0 ? 3 : side;
    for (int s = first; s <= last; ++s) {
        edge->getInitialEdge(s) = width;
        edge->getType(s) = widthType;
        m_borderStyle->setColor(s, colour);
        m_borderStyle->setStyle(s, style);
    }
}

void StyleClass::readStyleBorder(const std::string& text) { applyBorder(-1, text); }

void StyleClass::readStyleBorderSide(int side, const std::string& text) { applyBorder(side & 3, text); }

std::shared_ptr<Border> StyleClass::getBorder(int lineIndex) const
{
    return std::make_shared<Border>(m_dimensions->getBackgroundRect(), m_dimensions->getBorder(), m_borderStyle,
                                    m_background, lineIndex);
}

} // namespace F2::html
