#pragma once

#include <cstddef>

#include "f2/renderer/canvas/path/Arena.h"
#include "f2/renderer/canvas/path/PathHost.h"
#include "f2/renderer/canvas/path/SubPath.h"

namespace F2::renderer::canvas::path {

// The canvas's path operations: builds sub-paths point by point, closes them into fill and
// stroke commands, and chains consecutive compatible commands before handing them to the
// host to record. The canvas owns one and forwards its path calls to it.
class PathBuilder {
public:
    // Arcs and ellipses never use more segments than this, whatever their radii.
    static constexpr std::size_t MaxArcSegments = 8192;

    PathBuilder(PathHost* host, Arena* arena) : m_host(host), m_arena(arena) {}

    void beginPath();
    void endPath();
    void moveTo(const vec2f& p);
    void lineTo(const vec2f& p);
    void line(const vec2f& from, const vec2f& to);
    void quadraticTo(const vec2f& control, const vec2f& end);
    void quadratic(const vec2f& start, const vec2f& control, const vec2f& end);
    void cubicTo(const vec2f& c1, const vec2f& c2, const vec2f& end);
    void cubic(const vec2f& start, const vec2f& c1, const vec2f& c2, const vec2f& end);
    void arcTo(const vec2f& tangent, const vec2f& end);
    void arc(const vec2f& start, const vec2f& tangent, const vec2f& end);
    void ellipse(const vec2f& centre, float rx, float ry, float angle0, float angle1);
    void ellipseArc(const vec2f& centre, float rx, float ry, float angle0, float angle1);
    void rectangle(const rect_t<float>& rect);
    void roundRectangle(const rect_t<float>& rect, float rx, float ry);
    void closeSubPath(std::size_t skipStart, std::size_t skipEnd);
    // Closes (open) and finalises the sub-path under construction, when it has points.
    void submitSubPath();

    // Frame start: the arena was rewound, so the sub-path and pending commands are gone.
    void clear();

    const vec2f& currentPoint() const { return m_current; }
    void setCurrentPoint(const vec2f& p) { m_current = p; }
    SubPath* subPath() const { return m_subPath; }
    PathCommand* pendingFill() const { return m_pendingFill; }
    PathCommand* pendingStroke() const { return m_pendingStroke; }

private:
    void finalizeSubPath();
    void addToSubPath(const vec2f& p);
    static bool compatible(const PathCommand& a, const PathCommand& b);
    static bool overlaps(const rect_t<std::uint32_t>& a, const rect_t<std::uint32_t>& b);

    PathHost* m_host;
    Arena* m_arena;
    SubPath* m_subPath = nullptr;
    PathCommand* m_pendingFill = nullptr;
    PathCommand* m_pendingStroke = nullptr;
    vec2f m_current{0, 0};
};

} // namespace F2::renderer::canvas::path
