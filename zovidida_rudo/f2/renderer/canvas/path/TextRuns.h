#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "f2/renderer/canvas/path/Geometry.h"

namespace F2::renderer::canvas::text {

// Code points of UTF-8 text; every invalid sequence (server text is not trusted to be
// well formed) becomes one U+FFFD instead of stopping the frame with an error.
std::u32string decodeUtf8(std::string_view utf8);

struct Glyph {
    const void* texture = nullptr; // null: nothing to draw (a space)
    bool singleChannel = true;     // coverage-only texture, drawn with the text effect
    rect_t<float> rect;            // relative to the pen position on the baseline
    rect_t<float> textureRect;
    float advance = 0;
};

struct TextMetrics {
    float ascent = 0;
    float height = 0;
};

// What text layout reads of a font.
class IGlyphSource {
public:
    virtual ~IGlyphSource() = default;
    virtual float pixelHeightForScale(float size) const = 0;
    virtual TextMetrics metricsForHeight(float pixelHeight) const = 0;
    virtual vec2_t<float> kerning(char32_t previous, char32_t current, float size) const = 0;
    virtual Glyph representation(char32_t codePoint, float pixelHeight) const = 0;
};

struct GlyphQuad {
    rect_t<float> destination;
    rect_t<float> source;
};

// Receives the quads of one texture run, in order.
class IGlyphRunSink {
public:
    virtual ~IGlyphRunSink() = default;
    virtual void drawRun(const void* texture, bool singleChannel, const std::vector<GlyphQuad>& quads) = 0;
};

// Lays the text out on one line from position (its top-left), hands one run per change of
// texture to sink, and returns the pen position after the last glyph on the baseline.
vec2_t<float> layoutText(std::string_view utf8, const vec2_t<float>& position, float size, const IGlyphSource& font,
                         IGlyphRunSink& sink);
// (advance width, line height) of the text.
vec2_t<float> measureText(std::string_view utf8, float size, const IGlyphSource& font);

} // namespace F2::renderer::canvas::text
