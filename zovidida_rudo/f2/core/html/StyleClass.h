#pragma once

#include <deque>
#include <memory>
#include <string>

#include "f2/core/html/BoxStyle.h"
#include "f2/core/html/Cursor.h"
#include "f2/core/html/Display.h"
#include "f2/core/html/ListSettings.h"
#include "f2/core/html/TextStyle.h"
#include "f2/core/html/WordSettings.h"

namespace F2::html {

// The complete style of one tag in one state. The records are made with the class and never
// replaced, so a holder of one of them sees every later change.
class StyleClass {
public:
    StyleClass();

    std::shared_ptr<Dimensions> getDimensions() const { return m_dimensions; }
    std::shared_ptr<Color> getBackground() const { return m_background; }
    std::shared_ptr<Color> getForeground() const { return m_foreground; }
    std::shared_ptr<FontSettings> getFontSettings() const { return m_fontSettings; }
    std::shared_ptr<LineSettings> getLineSettings() const { return m_lineSettings; }
    std::shared_ptr<TextAlign> getTextAlign() const { return m_textAlign; }
    std::shared_ptr<VerticalAlign> getVerticalAlign() const { return m_verticalAlign; }
    std::shared_ptr<StyleBorder> getBorderStyle() const { return m_borderStyle; }
    std::shared_ptr<Cursor> getCursor() const { return m_cursor; }
    std::shared_ptr<WordSettings> getWordSettings() const { return m_wordSettings; }
    std::shared_ptr<ListSettings> getListSettings() const { return m_listSettings; }

    Display getDisplay() const { return m_display; }
    void setDisplay(Display display) { m_display = display; }
    void pushDisplayState() { m_displayStack.push_back(m_display); }
    void popDisplayState();

    void readStyleDisplay(const std::string& text);
    void readStyleBorder(const std::string& text);
    void readStyleBorderSide(int side, const std::string& text);

    std::shared_ptr<Border> getBorder(int lineIndex) const;

    // The steps of a border shorthand: exactly three tokens (width with unit, style, colour)
    // in any order; otherwise one log line and no output touched. Widths are kept within
    // 0 to kMaxBorderWidth.
    static void parseBorderStyle(const std::string& text, float& width, StyleEdge::Type& widthType,
                                 F2::Color& colour, StyleBorder::Style& style);

private:
    void applyBorder(int side, const std::string& text);

    std::shared_ptr<Dimensions> m_dimensions;
    std::shared_ptr<Color> m_background;
    std::shared_ptr<Color> m_foreground;
    Display m_display = INLINE;
    std::deque<Display> m_displayStack;
    std::shared_ptr<FontSettings> m_fontSettings;
    std::shared_ptr<LineSettings> m_lineSettings;
    std::shared_ptr<TextAlign> m_textAlign;
    std::shared_ptr<VerticalAlign> m_verticalAlign;
    std::shared_ptr<StyleBorder> m_borderStyle;
    std::shared_ptr<Cursor> m_cursor;
    std::shared_ptr<WordSettings> m_wordSettings;
    std::shared_ptr<ListSettings> m_listSettings;
};

} // namespace F2::html
