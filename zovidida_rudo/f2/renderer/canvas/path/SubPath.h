#pragma once

#include <cstddef>

#include "f2/renderer/canvas/path/Arena.h"
#include "f2/renderer/canvas/path/PathCommands.h"
#include "f2/renderer/canvas/path/PathHost.h"

namespace F2::renderer::canvas::path {

// One sub-path under construction: its points in device pixels, and, once closed, the fill
// and stroke commands built from them. Lives on the arena and is reused across sub-paths.
class SubPath {
public:
    // Points are reserved and grown in steps of this many.
    static constexpr std::size_t PointBlock = 64;

    SubPath(PathHost* canvas, Arena* allocator);

    // The point through the canvas transform into device pixels. A point within one pixel of
    // the last appended one in both x and y is held as the pending point instead.
    void addPoint(const vec2f& point);
    // Closes once: settles the pending point, then fills (brush set, more than two points)
    // and strokes (pen set, enough points left after the skips).
    void closePath(bool closed, std::size_t skipStart, std::size_t skipEnd);
    // Builds the fill chain from the points (nothing when invisible or degenerate).
    void fill(const Brush& brush);
    // Builds the stroke command of the points without the first skipStart and the last skipEnd.
    void stroke(const Pen& pen, std::size_t skipStart, std::size_t skipEnd);
    // Back to empty for the next sub-path; commands already taken stay with their taker.
    void reset();

    PathHost* canvas;
    Arena* allocator;
    ArenaVector<vec2f> points;
    DrawPathInteriorCommand<V2C>* fillCommand = nullptr;
    DrawPathStrokeCommand<V2T1C>* strokeCommand = nullptr;
    rect_t<float> bounds = emptyRect();
    vec2f firstPoint{0, 0};
    vec2f lastPoint{0, 0};
    vec2f pendingPoint{0, 0};
    bool hasPendingPoint = false;
    bool finished = false;
    bool closed = false;

private:
    void append(const vec2f& point);
};

} // namespace F2::renderer::canvas::path
