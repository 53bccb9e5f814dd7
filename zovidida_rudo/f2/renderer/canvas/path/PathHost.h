#pragma once

#include <cstdint>

#include "f2/renderer/Canvas.h"
#include "f2/renderer/CanvasPaint.h"
#include "f2/renderer/canvas/path/Geometry.h"

namespace F2::renderer::canvas::path {

class PathCommand;

// What sub-paths, path commands and path building read from (and hand to) the canvas that
// owns them. The canvas implements it over its state stack, layers and command lists.
class PathHost {
public:
    virtual ~PathHost() = default;

    // Handed to Brush::getColor (opacity, gradient spaces); may be null.
    virtual const Canvas* brushCanvas() const = 0;
    // The current target in pixels (the layer's when one is active) and its pixel scale.
    virtual vec2_t<std::uint32_t> targetSize() const = 0;
    virtual float pixelScale() const = 0;
    // The logical canvas size, whose product bounds the coordinates a fill takes unclipped.
    virtual std::uint32_t logicalWidth() const = 0;
    virtual std::uint32_t logicalHeight() const = 0;
    // The clip in device pixels; empty (+inf, +inf, -inf, -inf) when nothing is visible.
    virtual rect_t<float> screenClip() const = 0;
    // The same in whole pixels.
    virtual rect_t<std::uint32_t> screenClipPixels() const;
    // Path strokes are never narrower (device pixels).
    virtual float minimumStrokeWidth() const { return 1.5f; }
    virtual const Pen& pen() const = 0;
    virtual const Brush& brush() const = 0;
    virtual float opacity() const = 0;
    // A canvas point through the current transform, the layer offset and the pixel scale.
    virtual vec2f toDevicePixels(const vec2f& point) const = 0;

    // Path building: the effect indices path commands draw with, and recording a finished
    // command (or chain head) in the current command list.
    virtual std::uint8_t pathFillEffect() const { return 0; }
    virtual std::uint8_t pathStrokeEffect() const { return 0; }
    virtual void insertCommand(PathCommand* command) = 0;
};

// Integer screen bounds of a command: left and top rounded down, right and bottom up, never
// below 0; the unset bounds for an empty or non-finite rectangle.
rect_t<std::uint32_t> getScreenSpaceAABB(const rect_t<float>& rect);
constexpr rect_t<std::uint32_t> UnsetBounds{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};

} // namespace F2::renderer::canvas::path
