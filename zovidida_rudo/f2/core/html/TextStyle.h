#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "f2/core/html/HtmlFont.h"

namespace F2::html {

// Font size, weight and decoration of a tag, and the choice of its font. A size is one
// float: negative is an absolute height in pixels, positive a scale of the font's base height.
class FontSettings {
public:
    enum Type : std::int32_t { PIXELS = 0, PERCENT = 1, EM = 2, INHERIT = 3 };
    enum Weight : std::int32_t { NORMAL = 0, BOLD = 1, LIGHTER = 2, WEIGHT_INHERIT = 3 };
    enum Decoration : std::int32_t { NONE = 0, UNDERLINE = 1, OVERLINE = 2, LINE_THROUGH = 3, DECORATION_INHERIT = 4 };

    static constexpr float MIN_FONT_SIZE = 1.0f;
    static constexpr std::uint32_t FONT_BASE_HEIGHT = 64;
    static constexpr const char* DEFAULT_FONT = "default";
    static constexpr const char* BOLD_FONT = "robotobold";
    static constexpr const char* LIGHTER_FONT = "robotothin";

    void readStyleSize(const std::string& text);
    void readStyleWeight(const std::string& text);
    void readStyleDecoration(const std::string& text);

    void initializeSize(float size, Type type);
    void initializeWeight(Weight weight);
    void initializeDecoration(Decoration decoration);

    void assignSize(float parentSize);
    void assignWeight(Weight parentWeight);
    void assignDecoration(Decoration parentDecoration);

    std::shared_ptr<HtmlFont> getFont() const;
    std::string getName() const;
    float getSize() const { return m_size; }
    float getPixelSize() const;
    float getLineHeight() const;

    Type getSizeType() const { return m_sizeType; }
    float getInitialSize() const { return m_initialSize; }
    Weight getWeight() const { return m_weight; }
    Weight getInitialWeight() const { return m_initialWeight; }
    Decoration getDecoration() const { return m_decoration; }
    Decoration getInitialDecoration() const { return m_initialDecoration; }

    bool operator!=(const FontSettings& other) const { return m_size != other.m_size || m_weight != other.m_weight; }

private:
    float m_size = 0.0f;
    float m_initialSize = 0.0f;
    Type m_sizeType = INHERIT;
    Weight m_weight = NORMAL;
    Weight m_initialWeight = WEIGHT_INHERIT;
    Decoration m_decoration = NONE;
    Decoration m_initialDecoration = DECORATION_INHERIT;
};

// The line height of a tag.
class LineSettings {
public:
    enum Type : std::int32_t { NORMAL = 0, PIXELS = 1, PERCENT = 2, EM = 3, INHERIT = 4 };

    void readStyleHeight(const std::string& text);
    void initialize(float height, Type type);
    void assign(float parentHeight, float fontLineHeight);

    float getHeight() const { return m_height; }
    Type getType() const { return m_type; }
    float getInitialHeight() const { return m_initialHeight; }
    bool operator!=(const LineSettings& other) const { return m_height != other.m_height; }

private:
    float m_height = 0.0f;
    float m_initialHeight = 0.0f;
    Type m_type = NORMAL;
};

// The horizontal alignment of lines.
class TextAlign {
public:
    enum Type : std::int32_t { LEFT = 0, RIGHT = 1, CENTER = 2, JUSTIFY = 3, INHERIT = 4 };

    void readStyleAlign(const std::string& text);
    void assign(Type parentCurrent) { m_current = m_initial == INHERIT ? parentCurrent : m_initial; }

    Type getCurrent() const { return m_current; }
    Type getInitial() const { return m_initial; }
    void setCurrent(Type t) { m_current = t; }
    void setInitial(Type t) { m_initial = t; }
    bool operator!=(const TextAlign& other) const { return m_current != other.m_current; }

private:
    Type m_current = INHERIT;
    Type m_initial = INHERIT;
};

} // namespace F2::html
