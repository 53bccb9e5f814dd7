#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "f2/core/Color.h"
#include "f2/core/html/BlockRect.h"

namespace F2::html {

// Four side values: margins, paddings and border widths. Readers set the initial values and
// their types; assign resolves the current values from the parent during layout.
class StyleEdge {
public:
    enum Side : int { TOP = 0, RIGHT = 1, BOTTOM = 2, LEFT = 3 };
    enum Type : std::int32_t { PIXELS = 0, PERCENT = 1, EM = 2, INHERIT = 3 };

    // "margin" (allowNegative) and "padding" shorthands: 1 to 4 tokens.
    void readStyleEdges(const std::string& text, bool allowNegative);
    // One side; the first token of the text.
    void readStyleEdge(Side side, const std::string& text, bool allowNegative);
    void setValuesFromText(Side side, const std::string& number, const std::string& unit, bool allowNegative);
    void assign(const StyleEdge& parentEdge, const BlockRect& referenceRect, float em);

    float getTop() const { return m_current[TOP]; }
    float getRight() const { return m_current[RIGHT]; }
    float getBottom() const { return m_current[BOTTOM]; }
    float getLeft() const { return m_current[LEFT]; }
    float getEdgeValue(int side) const { return m_current[side & 3]; }
    float& getEdge(int side) { return m_current[side & 3]; }
    void setTop(float v) { m_current[TOP] = v; }
    void setRight(float v) { m_current[RIGHT] = v; }
    void setBottom(float v) { m_current[BOTTOM] = v; }
    void setLeft(float v) { m_current[LEFT] = v; }

    float getInitialTop() const { return m_initial[TOP]; }
    float getInitialRight() const { return m_initial[RIGHT]; }
    float getInitialBottom() const { return m_initial[BOTTOM]; }
    float getInitialLeft() const { return m_initial[LEFT]; }
    float& getInitialEdge(int side) { return m_initial[side & 3]; }
    void setInitialTop(float v) { m_initial[TOP] = v; }
    void setInitialRight(float v) { m_initial[RIGHT] = v; }
    void setInitialBottom(float v) { m_initial[BOTTOM] = v; }
    void setInitialLeft(float v) { m_initial[LEFT] = v; }

    Type getTypeTop() const { return m_type[TOP]; }
    Type getTypeRight() const { return m_type[RIGHT]; }
    Type getTypeBottom() const { return m_type[BOTTOM]; }
    Type getTypeLeft() const { return m_type[LEFT]; }
    Type& getType(int side) { return m_type[side & 3]; }
    void setTypeTop(Type t) { m_type[TOP] = t; }
    void setTypeRight(Type t) { m_type[RIGHT] = t; }
    void setTypeBottom(Type t) { m_type[BOTTOM] = t; }
    void setTypeLeft(Type t) { m_type[LEFT] = t; }

    float getWidth() const { return m_current[LEFT] + m_current[RIGHT]; }
    float getHeight() const { return m_current[TOP] + m_current[BOTTOM]; }
    bool isEmpty() const;
    void reset();
    void setEdges(const StyleEdge& other) { *this = other; }
    bool operator!=(const StyleEdge& other) const;

    static Type typeFromUnit(const std::string& unit);

private:
    float m_current[4] = {0, 0, 0, 0};
    float m_initial[4] = {0, 0, 0, 0};
    Type m_type[4] = {PIXELS, PIXELS, PIXELS, PIXELS};
};

// The content box: current position and size (the BlockRect part), and the declared sizes.
class StyleRect : public BlockRect {
public:
    enum PositionType : std::int32_t { POSITION_ZERO = 0, POSITION_PARENT = 1 };
    enum SizeType : std::int32_t { AUTO = 0, PIXELS = 1, PERCENT = 2, EM = 3, INHERIT = 4 };

    void readStyleWidth(const std::string& text);
    void readStyleHeight(const std::string& text);
    void assign(const StyleRect& parentRect, float em);

    BlockRect getRect() const { return BlockRect(x, y, width, height); }

    SizeType getWidthType() const { return m_widthType; }
    SizeType getHeightType() const { return m_heightType; }
    void setWidthType(SizeType t) { m_widthType = t; }
    void setHeightType(SizeType t) { m_heightType = t; }
    float getInitialWidth() const { return m_initialWidth; }
    float getInitialHeight() const { return m_initialHeight; }
    void setInitialWidth(float v) { m_initialWidth = v; }
    void setInitialHeight(float v) { m_initialHeight = v; }
    PositionType getPositionTypeX() const { return m_positionTypeX; }
    PositionType getPositionTypeY() const { return m_positionTypeY; }
    void setPositionTypeX(PositionType t) { m_positionTypeX = t; }
    void setPositionTypeY(PositionType t) { m_positionTypeY = t; }

    bool operator!=(const StyleRect& other) const;

private:
    static void textToSize(const std::string& text, float& initial, SizeType& type);

    float m_initialWidth = 0.0f;
    float m_initialHeight = 0.0f;
    PositionType m_positionTypeX = POSITION_ZERO;
    PositionType m_positionTypeY = POSITION_ZERO;
    SizeType m_widthType = AUTO;
    SizeType m_heightType = AUTO;
};

// Colour and line style of each border side. The colour objects are made once; setters copy
// into them, so a pointer handed out earlier sees later changes.
class StyleBorder {
public:
    enum Style : std::int32_t { SOLID = 0, DOTTED = 1, DASHED = 2 };

    StyleBorder();

    std::shared_ptr<F2::Color> getTopColor() const { return m_colors[0]; }
    std::shared_ptr<F2::Color> getRightColor() const { return m_colors[1]; }
    std::shared_ptr<F2::Color> getBottomColor() const { return m_colors[2]; }
    std::shared_ptr<F2::Color> getLeftColor() const { return m_colors[3]; }
    std::shared_ptr<F2::Color> getColor(int side) const { return m_colors[side & 3]; }
    void setTopColor(const std::shared_ptr<F2::Color>& c) { setColor(0, *c); }
    void setRightColor(const std::shared_ptr<F2::Color>& c) { setColor(1, *c); }
    void setBottomColor(const std::shared_ptr<F2::Color>& c) { setColor(2, *c); }
    void setLeftColor(const std::shared_ptr<F2::Color>& c) { setColor(3, *c); }
    void setColor(int side, const F2::Color& color) { *m_colors[side & 3] = color; }

    Style getTopStyle() const { return m_styles[0]; }
    Style getRightStyle() const { return m_styles[1]; }
    Style getBottomStyle() const { return m_styles[2]; }
    Style getLeftStyle() const { return m_styles[3]; }
    Style getStyle(int side) const { return m_styles[side & 3]; }
    void setTopStyle(Style s) { m_styles[0] = s; }
    void setRightStyle(Style s) { m_styles[1] = s; }
    void setBottomtStyle(Style s) { m_styles[2] = s; }
    void setLeftStyle(Style s) { m_styles[3] = s; }
    void setStyle(int side, Style s) { m_styles[side & 3] = s; }
    void setStyle(const StyleBorder& other);

private:
    std::shared_ptr<F2::Color> m_colors[4];
    Style m_styles[4] = {SOLID, SOLID, SOLID, SOLID};
};

// A colour property (foreground or background).
class Color {
public:
    enum Type : std::int32_t { VALUE = 0, INHERIT = 1 };

    Color() = default;
    Color(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha, Type type)
        : m_value(red, green, blue, alpha), m_initial(red, green, blue, alpha), m_type(type)
    {
    }

    void initialize(const F2::Color& color);
    void assign(const F2::Color& parentValue);
    const F2::Color& getValue() const { return m_value; }
    const F2::Color& getInitial() const { return m_initial; }
    Type getInitialType() const { return m_type; }

private:
    F2::Color m_value{0, 0, 0, 255};
    F2::Color m_initial{0, 0, 0, 255};
    Type m_type = INHERIT;
};

// The box of a tag: content, padding, border widths and margin.
class Dimensions {
public:
    Dimensions();

    std::shared_ptr<StyleRect> getContent() const { return m_content; }
    std::shared_ptr<StyleEdge> getPadding() const { return m_padding; }
    std::shared_ptr<StyleEdge> getBorder() const { return m_border; }
    std::shared_ptr<StyleEdge> getMargin() const { return m_margin; }

    float getTopOffset() const;
    float getRightOffset() const;
    float getBottomOffset() const;
    float getLeftOffset() const;
    float getOffsetWidth() const { return getLeftOffset() + getRightOffset(); }
    float getOffsetHeight() const { return getTopOffset() + getBottomOffset(); }
    float getTopOffsetWithoutMargin() const;
    float getBottomOffsetWithoutMargin() const;
    float getOffsetHeightWithoutMargin() const { return getTopOffsetWithoutMargin() + getBottomOffsetWithoutMargin(); }
    float getBlockWidth() const { return m_content->width + getOffsetWidth(); }
    float getBlockHeight() const { return m_content->height + getOffsetHeight(); }
    std::shared_ptr<BlockRect> getBlockRect() const;
    std::shared_ptr<BlockRect> getInlineBlockRect() const;
    std::shared_ptr<BlockRect> getBackgroundRect() const;

    bool operator!=(const Dimensions& other) const;

private:
    std::shared_ptr<StyleRect> m_content;
    std::shared_ptr<StyleEdge> m_padding;
    std::shared_ptr<StyleEdge> m_border;
    std::shared_ptr<StyleEdge> m_margin;
};

// The drawing record of one border and background rectangle.
class Border {
public:
    Border(const std::shared_ptr<BlockRect>& rect, const std::shared_ptr<StyleEdge>& edges,
           std::shared_ptr<StyleBorder> style, std::shared_ptr<Color> rectColor, int lineIndex);

    std::shared_ptr<BlockRect> getRect() const { return m_rect; }
    std::shared_ptr<StyleEdge> getBorders() const { return m_edges; }
    std::shared_ptr<StyleBorder> getStyle() const { return m_style; }
    std::shared_ptr<Color> getRectColor() const { return m_rectColor; }
    int getLineIndex() const { return m_lineIndex; }

private:
    std::shared_ptr<StyleEdge> m_edges;
    std::shared_ptr<BlockRect> m_rect;
    std::shared_ptr<StyleBorder> m_style;
    std::shared_ptr<Color> m_rectColor;
    int m_lineIndex;
};

} // namespace F2::html
