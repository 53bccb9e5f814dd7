#include "f2/renderer/canvas/path/TextRuns.h"

#include <cstdint>

namespace F2::renderer::canvas::text {

std::u32string decodeUtf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        std::size_t length;
        char32_t c;
        std::uint8_t lo = 0x80;
        std::uint8_t hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            c = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            c = b & 0x07;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k < length && i + k < n; ++k) {
            const std::uint8_t t = s[i + k];
            if (t < lo || t > hi)
                break;
            lo = 0x80;
            hi = 0xBF;
            c = (c << 6) | (t & 0x3F);
        }
        if (k == length) {
            out.push_back(c);
            i += length;
        } else {
            // The longest valid prefix of a sequence is replaced as one character.
            out.push_back(0xFFFD);
            i += k;
        }
    }
    return out;
}

vec2_t<float> layoutText(std::string_view utf8, const vec2_t<float>& position, float size, const IGlyphSource& font,
                         IGlyphRunSink& sink)
{
    const std::u32string text = decodeUtf8(utf8);
    const float pixelHeight = font.pixelHeightForScale(size);
    const TextMetrics metrics = font.metricsForHeight(pixelHeight);
    const float baseline = position.y + metrics.ascent;
    float pen = position.x;
    std::vector<GlyphQuad> quads;
    quads.reserve(text.size());
    const void* runTexture = nullptr;
    bool runSingleChannel = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const vec2_t<float> kerning = i > 0 ? font.kerning(text[i - 1], c, size) : vec2_t<float>{0, 0};
        const Glyph glyph = font.representation(c, pixelHeight);
        if (glyph.texture) {
            if (runTexture && runTexture != glyph.texture && !quads.empty()) {
                sink.drawRun(runTexture, runSingleChannel, quads);
                quads.clear();
            }
            runTexture = glyph.texture;
            runSingleChannel = glyph.singleChannel;
            const float x = pen + kerning.x;
            quads.push_back({{glyph.rect.left + x, glyph.rect.top + baseline, glyph.rect.right + x, glyph.rect.bottom + baseline},
                             glyph.textureRect});
        }
        pen += kerning.x + glyph.advance;
    }
    if (!quads.empty())
        sink.drawRun(runTexture, runSingleChannel, quads);
    return {pen, baseline};
}

vec2_t<float> measureText(std::string_view utf8, float size, const IGlyphSource& font)
{
    const std::u32string text = decodeUtf8(utf8);
    const float pixelHeight = font.pixelHeightForScale(size);
    float width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const vec2_t<float> kerning = i > 0 ? font.kerning(text[i - 1], text[i], size) : vec2_t<float>{0, 0};
        width += kerning.x + font.representation(text[i], pixelHeight).advance;
    }
    return {width, font.metricsForHeight(pixelHeight).height};
}

} // namespace F2::renderer::canvas::text
