#pragma once

#include <string>
#include <vector>

#include "f2/renderer/canvas/path/TextRuns.h"

namespace F2::renderer::canvas::text::testing {

// A monospaced font: every glyph is half the pixel height wide; code points from secondFrom
// up come from a second texture; a space has no texture. Kerning between 'A' and 'V' is -1.
class FakeGlyphSource : public IGlyphSource {
public:
    float pixelHeightForScale(float size) const override { return size < 0 ? -size : size * 12; }
    TextMetrics metricsForHeight(float h) const override { return {h * 0.8f, h * 1.2f}; }
    vec2_t<float> kerning(char32_t a, char32_t b, float) const override
    {
        return a == U'A' && b == U'V' ? vec2_t<float>{-1, 0} : vec2_t<float>{0, 0};
    }
    Glyph representation(char32_t c, float h) const override
    {
        Glyph g;
        g.advance = h / 2;
        if (c == U' ')
            return g;
        g.texture = c >= secondFrom ? &second : &first;
        g.singleChannel = c < secondFrom;
        g.rect = {0, -h * 0.8f, h / 2, h * 0.2f};
        g.textureRect = {0, 0, 8, 8};
        return g;
    }

    char32_t secondFrom = 0x1F600;
    int first = 0;
    int second = 0;
};

struct RecordedRun {
    const void* texture;
    bool singleChannel;
    std::vector<GlyphQuad> quads;
};

class RecordingRunSink : public IGlyphRunSink {
public:
    void drawRun(const void* texture, bool singleChannel, const std::vector<GlyphQuad>& quads) override
    {
        runs.push_back({texture, singleChannel, quads});
    }
    std::vector<RecordedRun> runs;
};

} // namespace F2::renderer::canvas::text::testing
