#pragma once

#include <cstdint>

#include "mv/utils/MVGeometry.h"
#include "mv/utils/unicode/UString.h"

namespace F2 {

// Text laid out in an area and drawn by the canvas. Setters mark what they change out of
// date; the embedded typesetter brings the font metrics and the layout up to date.
//
// This form measures with fixed metrics derived from the pixel height (an advance of half
// the height per code unit), standing in until real fonts measure the glyphs.
class MVTypesettedString {
public:
    class Typesetter {
    public:
        // Breaks the text into lines and measures them.
        void updateTextLayout(const MVTypesettedString* string);
        // Reads the metrics for the string's pixel height.
        void updateFontCache(const MVTypesettedString* string);

        std::uint32_t textWidth() const { return m_textWidth; }
        std::uint32_t textHeight() const { return m_textHeight; }
        std::uint32_t lineCount() const { return m_lineCount; }
        // The font's line height times the string's line spacing, in whole pixels.
        std::uint32_t lineHeight() const { return m_lineHeight; }
        std::uint32_t ascent() const { return m_ascent; }
        std::uint32_t descent() const { return m_descent; }
        std::uint32_t spaceAdvance() const { return m_spaceAdvance; }

    private:
        std::uint32_t m_textWidth = 0;
        std::uint32_t m_textHeight = 0;
        std::uint32_t m_lineCount = 0;
        std::uint32_t m_lineHeight = 0;
        std::uint32_t m_ascent = 0;
        std::uint32_t m_descent = 0;
        std::uint32_t m_spaceAdvance = 0;
    };

    enum OutOfDate : std::uint32_t {
        LayoutOutOfDate = 1u << 0,
        FontCacheOutOfDate = 1u << 1,
    };

    // Base size of the default font, in pixels, for positive scales.
    static constexpr float BaseFontSize = 12.0f;

    // A scale below 2^-23 in magnitude, or the current one, is ignored. A negative scale is a
    // height in pixels; a positive one multiplies the base size.
    void setFontScale(float scale);
    float fontScale() const { return m_fontScale; }
    std::uint32_t pixelHeight() const;

    void setPosition(const vec2_t<std::int32_t>& position) { m_position = position; }
    const vec2_t<std::int32_t>& position() const { return m_position; }

    void setAreaSize(const vec2_t<std::uint32_t>& size);
    const vec2_t<std::uint32_t>& areaSize() const { return m_areaSize; }

    void setText(UString&& text);
    const UString& text() const { return m_text; }

    void setMultiline(bool multiline);
    bool isMultiline() const { return m_multiline; }

    void setLineSpacing(float spacing);
    float lineSpacing() const { return m_lineSpacing; }

    bool isOutOfDate(OutOfDate what) const { return (m_outOfDate & what) != 0; }
    // Brings the metrics, then the layout, up to date where they are out of date.
    void update();

    Typesetter& typesetter() { return m_typesetter; }
    const Typesetter& typesetter() const { return m_typesetter; }

private:
    friend class Typesetter;

    UString m_text;
    vec2_t<std::int32_t> m_position;
    vec2_t<std::uint32_t> m_areaSize;
    float m_fontScale = 1.0f;
    float m_lineSpacing = 1.0f;
    bool m_multiline = false;
    // The typesetter clears these flags through a const string.
    mutable std::uint32_t m_outOfDate = LayoutOutOfDate | FontCacheOutOfDate;
    Typesetter m_typesetter;
};

// Fonts (F2::MVFont) live in the font library, f2/renderer/fonts.

} // namespace F2
