#include "f2/core/html/BoxStyle.h"

#include <unordered_map>

#include "f2/core/html/Css.h"
#include "f2/core/html/StyleLimits.h"
#include "f2/core/html/ValueParser.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"

namespace F2::html {

using css::StyleValue;

// --- StyleEdge ---------------------------------------------------------------------------

StyleEdge::Type StyleEdge::typeFromUnit(const std::string& unit)
{
    static const std::unordered_map<std::string, Type> STRING_TO_TYPE = {
        {StyleValue::PIXELS, PIXELS}, {StyleValue::PERCENT, PERCENT},
        {StyleValue::EM, EM},         {StyleValue::INHERIT, INHERIT}};
    auto it = STRING_TO_TYPE.find(unit);
    return it == STRING_TO_TYPE.end() ? PIXELS : it->second;
}

void StyleEdge::readStyleEdges(const std::string& text, bool allowNegative)
{
    const auto tokens = ValueParser::extractValues(text);
    if (tokens.empty() || tokens.size() > 4) {
        GetLogger()->error("Wrong edges amount: {}", tokens.size());
        return;
    }
    size_t index[4] = {0, 0, 0, 0}; // top, right, bottom, left
    switch (tokens.size()) {
    case 2:
        index[TOP] = index[BOTTOM] = 0;
        index[RIGHT] = index[LEFT] = 1;
        break;
    case 3:
        index[TOP] = 0;
        index[RIGHT] = index[LEFT] = 1;
        index[BOTTOM] = 2;
        break;
    case 4:
        index[TOP] = 0;
        index[RIGHT] = 1;
        index[BOTTOM] = 2;
        index[LEFT] = 3;
        break;
    default:
        break;
    }
    for (int side = TOP; side <= LEFT; ++side) {
        const auto& token = tokens[index[side]];
        setValuesFromText(static_cast<Side>(side), token.first, token.second, allowNegative);
    }
}

void StyleEdge::readStyleEdge(Side side, const std::string& text, bool allowNegative)
{
    std::string number;
    std::string unit;
    ValueParser::extractValueAndType(number, unit, text, 0);
    setValuesFromText(side, number, unit, allowNegative);
}

void StyleEdge::setValuesFromText(Side side, const std::string& number, const std::string& unit, bool allowNegative)
{
    const Type type = typeFromUnit(unit);
    m_type[side & 3] = type;
    if (type == INHERIT)
        return;
    float value = clampLength(MVStringUtils::toFloat(number));
    if (!allowNegative && value < 0.0f)
        value = 0.0f;
    m_initial[side & 3] = value;
}

void StyleEdge::assign(const StyleEdge& parentEdge, const BlockRect& referenceRect, float em)
{
    for (int side : {LEFT, RIGHT, TOP, BOTTOM}) {
        const float initial = m_initial[side];
        float value = initial;
        switch (m_type[side]) {
        case PIXELS:
            break;
        case PERCENT:
            value = initial != 0.0f ? initial / 100.0f * referenceRect.width : 0.0f;
            break;
        case EM:
            value = initial * em;
            break;
        case INHERIT:
            value = parentEdge.m_current[side];
            break;
        default:
            GetLogger()->error("Unhandled edge type!");
            break;
        }
        m_current[side] = clampLength(value);
    }
}

bool StyleEdge::isEmpty() const
{
    return m_current[0] == 0.0f && m_current[1] == 0.0f && m_current[2] == 0.0f && m_current[3] == 0.0f;
}

void StyleEdge::reset()
{
    for (float& v : m_current)
        v = 0.0f;
}

bool StyleEdge::operator!=(const StyleEdge& other) const
{
    for (int i = 0; i < 4; ++i)
        if (m_current[i] != other.m_current[i])
            return true;
    return false;
}

// --- StyleRect ---------------------------------------------------------------------------

void StyleRect::textToSize(const std::string& text, float& initial, SizeType& type)
{
    static const std::unordered_map<std::string, SizeType> STRING_TO_TYPE = {
        {StyleValue::AUTO, AUTO},       {StyleValue::PIXELS, PIXELS}, {StyleValue::PERCENT, PERCENT},
        {StyleValue::EM, EM},           {StyleValue::INHERIT, INHERIT}};
    std::string number;
    std::string unit;
    ValueParser::extractValueAndType(number, unit, text, 0);
    auto it = STRING_TO_TYPE.find(unit);
    if (it == STRING_TO_TYPE.end()) {
        type = PIXELS;
        initial = clampLength(MVStringUtils::toFloat(number));
        return;
    }
    type = it->second;
    if (type != INHERIT)
        initial = clampLength(MVStringUtils::toFloat(number));
}

void StyleRect::readStyleWidth(const std::string& text) { textToSize(text, m_initialWidth, m_widthType); }

void StyleRect::readStyleHeight(const std::string& text) { textToSize(text, m_initialHeight, m_heightType); }

void StyleRect::assign(const StyleRect& parentRect, float em)
{
    auto position = [](PositionType type, float parentValue) {
        switch (type) {
        case POSITION_ZERO:
            return 0.0f;
        case POSITION_PARENT:
            return parentValue;
        default:
            GetLogger()->error("Unhandled rect position type!");
            return 0.0f;
        }
    };
    x = position(m_positionTypeX, parentRect.x);
    y = position(m_positionTypeY, parentRect.y);

    switch (m_widthType) {
    case AUTO:
    case PIXELS:
        width = m_initialWidth;
        break;
    case PERCENT:
        width = m_initialWidth != 0.0f ? m_initialWidth / 100.0f * parentRect.width : 0.0f;
        break;
    case EM:
        width = m_initialWidth * em;
        break;
    case INHERIT:
        width = parentRect.width;
        break;
    default:
        GetLogger()->error("Unhandled rect size type!");
        width = m_initialWidth;
        break;
    }

    if (m_heightType == INHERIT) {
        if (parentRect.m_heightType != AUTO && parentRect.m_heightType != INHERIT) {
            height = parentRect.height;
        } else {
            m_heightType = AUTO;
            height = m_initialHeight;
        }
    } else {
        switch (m_heightType) {
        case AUTO:
        case PIXELS:
            height = m_initialHeight;
            break;
        case EM:
            height = m_initialHeight * em;
            break;
        case PERCENT:
            // Of the parent's width, as the readers of this engine always did.
            height = m_initialHeight != 0.0f ? parentRect.width * m_initialHeight / 100.0f : 0.0f;
            break;
        default:
            GetLogger()->error("Unhandled rect size type!");
            height = m_initialHeight;
            break;
        }
    }
    x = clampLength(x);
    y = clampLength(y);
    width = clampLength(width);
    height = clampLength(height);
}

bool StyleRect::operator!=(const StyleRect& other) const
{
    return width != other.width || height != other.height || x != other.x || y != other.y;
}

// --- StyleBorder -------------------------------------------------------------------------

StyleBorder::StyleBorder()
{
    for (auto& color : m_colors)
        color = std::make_shared<F2::Color>(0, 0, 0, 0);
}

void StyleBorder::setStyle(const StyleBorder& other)
{
    for (int i = 0; i < 4; ++i) {
        *m_colors[i] = *other.m_colors[i];
        m_styles[i] = other.m_styles[i];
    }
}

// --- Color -------------------------------------------------------------------------------

void Color::initialize(const F2::Color& color)
{
    m_value = color;
    m_initial = color;
    m_type = VALUE;
}

void Color::assign(const F2::Color& parentValue)
{
    switch (m_type) {
    case VALUE:
        m_value = m_initial;
        break;
    case INHERIT:
        m_value = parentValue;
        break;
    default:
        GetLogger()->error("Unhandled color type!");
        m_value = m_initial;
        break;
    }
}

// --- Dimensions --------------------------------------------------------------------------

Dimensions::Dimensions()
    : m_content(std::make_shared<StyleRect>()), m_padding(std::make_shared<StyleEdge>()),
      m_border(std::make_shared<StyleEdge>()), m_margin(std::make_shared<StyleEdge>())
{
}

float Dimensions::getTopOffset() const { return m_padding->getTop() + m_border->getTop() + m_margin->getTop(); }
float Dimensions::getRightOffset() const
{
    return m_padding->getRight() + m_border->getRight() + m_margin->getRight();
}
float Dimensions::getBottomOffset() const
{
    return m_padding->getBottom() + m_border->getBottom() + m_margin->getBottom();
}
float Dimensions::getLeftOffset() const { return m_padding->getLeft() + m_border->getLeft() + m_margin->getLeft(); }
float Dimensions::getTopOffsetWithoutMargin() const { return m_padding->getTop() + m_border->getTop(); }
float Dimensions::getBottomOffsetWithoutMargin() const { return m_padding->getBottom() + m_border->getBottom(); }

std::shared_ptr<BlockRect> Dimensions::getBlockRect() const
{
    return std::make_shared<BlockRect>(m_content->x - getLeftOffset(), m_content->y - getTopOffset(),
                                       m_content->width + getOffsetWidth(), m_content->height + getOffsetHeight());
}

std::shared_ptr<BlockRect> Dimensions::getInlineBlockRect() const
{
    return std::make_shared<BlockRect>(m_content->x - getLeftOffset(), m_content->y,
                                       m_content->width + getOffsetWidth(), m_content->height);
}

std::shared_ptr<BlockRect> Dimensions::getBackgroundRect() const
{
    const float left = m_padding->getLeft() + m_border->getLeft();
    const float top = m_padding->getTop() + m_border->getTop();
    return std::make_shared<BlockRect>(
        m_content->x - left, m_content->y - top,
        m_content->width + left + m_padding->getRight() + m_border->getRight(),
        m_content->height + top + m_padding->getBottom() + m_border->getBottom());
}

bool Dimensions::operator!=(const Dimensions& other) const
{
    return *m_content != *other.m_content || *m_padding != *other.m_padding || *m_border != *other.m_border ||
           *m_margin != *other.m_margin;
}

// --- Border ------------------------------------------------------------------------------

Border::Border(const std::shared_ptr<BlockRect>& rect, const std::shared_ptr<StyleEdge>& edges,
               std::shared_ptr<StyleBorder> style, std::shared_ptr<Color> rectColor, int lineIndex)
    : m_edges(std::make_shared<StyleEdge>(edges ? *edges : StyleEdge())),
      m_rect(std::make_shared<BlockRect>(rect ? BlockRect(rect->x, rect->y, rect->width, rect->height) : BlockRect())),
      m_style(std::move(style)), m_rectColor(std::move(rectColor)), m_lineIndex(lineIndex)
{
}

} // namespace F2::html
