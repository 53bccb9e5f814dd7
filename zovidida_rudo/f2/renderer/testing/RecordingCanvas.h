#pragma once

#include <string>
#include <vector>

#include "f2/renderer/Canvas.h"

namespace F2::renderer::testing {

// A canvas that keeps every call as one line of text, for tests to compare.
class RecordingCanvas : public Canvas {
public:
    void setBrush(const Brush& brush) override;
    void beginPath() override;
    void rectangle(const rect_t<float>& rect) override;
    void endPath() override;
    void drawText(const MVTypesettedString* text) override;
    void roundRectangle(const rect_t<float>& rect, float radiusX, float radiusY) override;
    void drawText(const std::string& utf8, const vec2_t<float>& position, float size,
                  const std::string& fontName) override;
    void drawSprite(const TextureAtlasItem* item, const rect_t<float>& rect) override;
    void setEffect(canvas::CanvasEffect effect) override;
    void save() override;
    void restore() override;

    float getOpacity() const override { return opacity; }
    vec2_t<float> toScreenSpace(const vec2_t<float>& point, bool) const override
    {
        return {point.x * pixelScale, point.y * pixelScale};
    }

    // The effect of the top state.
    canvas::CanvasEffect effect() const { return effects.back(); }

    std::vector<std::string> calls;
    // The strings given to drawText, in order (not owned; valid while their owner lives).
    std::vector<const MVTypesettedString*> texts;
    // The effects of the state stack, bottom first; never empty.
    std::vector<canvas::CanvasEffect> effects{canvas::CanvasEffect::None};
    // What brushes read: the state's opacity and the pixel scale of absolute gradients.
    float opacity = 1.0f;
    float pixelScale = 1.0f;
};

} // namespace F2::renderer::testing
