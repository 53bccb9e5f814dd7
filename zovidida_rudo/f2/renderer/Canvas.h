#pragma once

#include <cstdint>
#include <string>

#include "f2/core/Color.h"
#include "f2/renderer/CanvasPaint.h"
#include "f2/renderer/textures/TextureAtlasItem.h"
#include "mv/utils/MVGeometry.h"

namespace F2 {
class MVTypesettedString;
}

namespace F2::renderer {

// What a fill paints with; one type with the canvas's brush.
using Brush = canvas::Brush;

namespace canvas {

// The effect a canvas state draws with; the values are those of "canvas_effects.lua".
enum class CanvasEffect : std::uint32_t {
    None = 0,
    // Paints a sprite's coverage in the brush colour.
    ColorMask = 3,
};
} // namespace canvas

// The frame's drawing surface. Paths are built between beginPath and endPath and filled
// with the brush current at endPath; text is drawn in its own rectangle.
//
// Threads: the frame thread only.
class Canvas {
public:
    virtual ~Canvas() = default;

    // Size in logical units, read back by whoever lays things out on the canvas.
    void setCanvasSize(std::uint32_t width, std::uint32_t height)
    {
        m_width = width;
        m_height = height;
    }
    std::uint32_t getCanvasWidth() const { return m_width; }
    std::uint32_t getCanvasHeight() const { return m_height; }

    // The current state's opacity as stored (not clamped); brushes scale alpha by it.
    virtual float getOpacity() const { return 1.0f; }
    // A point in screen pixels: through the current transform first when transformed is set,
    // then scaled (and offset inside an offscreen dependency). Gradients in absolute and
    // transformed coordinates are evaluated there.
    virtual vec2_t<float> toScreenSpace(const vec2_t<float>& point, bool transformed) const
    {
        (void)transformed;
        return point;
    }

    // Closes a pending sub-path, then makes brush the one later fills use.
    virtual void setBrush(const Brush& brush) = 0;
    virtual void beginPath() = 0;
    // A closed sub-path through the rectangle's four corners.
    virtual void rectangle(const rect_t<float>& rect) = 0;
    // Closes the pending sub-path and queues its fill.
    virtual void endPath() = 0;
    // Queues the typeset string, in its own rectangle, with the current brush.
    virtual void drawText(const MVTypesettedString* text) = 0;

    // A closed sub-path: the rectangle with corners rounded by the two radii.
    virtual void roundRectangle(const rect_t<float>& rect, float radiusX, float radiusY) = 0;
    // UTF-8 text with its top-left corner at position, in the brush colour; a negative size
    // is a height in pixels.
    virtual void drawText(const std::string& utf8, const vec2_t<float>& position, float size,
                          const std::string& fontName) = 0;
    // The atlas item stretched into rect.
    virtual void drawSprite(const TextureAtlasItem* item, const rect_t<float>& rect) = 0;
    // Selects the effect of the current state.
    virtual void setEffect(canvas::CanvasEffect effect) = 0;
    // The state stack: save pushes a copy of the top state; restore pops it but never the
    // last one.
    virtual void save() = 0;
    virtual void restore() = 0;

private:
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
};

} // namespace F2::renderer
