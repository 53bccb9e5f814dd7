#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "f2/renderer/CanvasPaint.h"
#include "f2/renderer/canvas/path/Arena.h"
#include "f2/renderer/canvas/path/Geometry.h"

namespace F2::renderer::canvas::path {

// Turns one run of device-pixel points and a pen into an antialiased stroke: one triangle
// strip whose vertices carry a signed across-stroke distance and the local width, from which
// the stroke shader fades both edges. Single use: the constructor analyses, stroke() emits.
class Stroker {
public:
    enum class PointType : std::uint32_t {
        Start = 0,
        End = 1,
        Join = 2,
        JoinCcw = 3,
        Interior = 4,
        DegenerateJoin = 5,
        DegenerateJoinCcw = 6,
    };

    struct StrokePoint {
        vec2f position;
        vec2f direction;
        PointType type = PointType::Start;
        float positiveExtent = 0;
        float negativeExtent = 0;
    };

    struct OutputPoint {
        vec2f position;
        float distance = 0;
        float width = 0;
    };

    struct Stroke {
        explicit Stroke(Arena* arena) : vertices(ArenaAllocator<OutputPoint>(arena)), indices(ArenaAllocator<std::uint16_t>(arena)) {}
        ArenaVector<OutputPoint> vertices;
        ArenaVector<std::uint16_t> indices;
        float width = 0;
        bool strip = true;
    };

    // One stroke's indices address at most this many vertices.
    static constexpr std::size_t MaxVertices = 65536;

    // points: count >= 2 device-pixel points, read only here. visibleRect: {left, top, right,
    // bottom}, used to skip dash pieces that cannot be seen. Non-finite points leave the
    // stroker empty.
    Stroker(Arena* arena, const rect_t<float>& visibleRect, const Pen& pen, float scale, float minimumWidth,
            const vec2f* points, std::size_t count, bool closed);

    // The geometry; empty (no vertices, no indices) when the input was refused or the strip
    // would need more vertices than 16-bit indices reach.
    Stroke stroke() const;

    const ArenaDeque<StrokePoint>& strokePoints() const { return m_points; }
    float fullWidth() const { return m_fullWidth; }
    float dashScale() const { return m_dashScale; }
    float getAdaptiveDashWidth(float length) const;
    float getScreenSpaceContourLength(const vec2f* points, std::size_t count) const;
    std::size_t getPointsInArc(float radius, float startAngle, float endAngle) const;
    std::size_t getIndicesInFan(std::size_t points) const { return 2 * points; }

private:
    void classify(const rect_t<float>& rect, const vec2f* points, std::size_t count, bool closed);
    void addPoint(PointType type, const vec2f& previous, const vec2f& current, const vec2f& next, std::size_t depth);
    void processDashes(const rect_t<float>& rect, const vec2f* points, std::size_t count, std::size_t patternIndex,
                       float entryEnd, float scale);

    void preallocateTargetArrays(Stroke* stroke) const;
    void handleStartEnd(Stroke* stroke, const StrokePoint& point) const;
    void handleBevel(Stroke* stroke, std::size_t index) const;
    void handleBevelDegenerate(Stroke* stroke, std::size_t index) const;
    void handleRectJoin(Stroke* stroke, const StrokePoint& previous, const StrokePoint& next,
                        const StrokePoint& current, float limit) const;
    void handleRoundJoin(Stroke* stroke, const StrokePoint& previous, const StrokePoint& current,
                         const StrokePoint& next) const;
    void handleRectJoinDegenerate(Stroke* stroke, const StrokePoint& current, float limit) const;
    void emit(Stroke* stroke, const vec2f& position, float distance, float width) const;

    Arena* m_arena;
    Color m_color;
    std::vector<float> m_dashPattern;
    float m_dashOffset;
    float m_miterLimit;
    float m_width;
    PenStyle m_style;
    CapStyle m_cap;
    JoinStyle m_join;
    const IPenColorSource* m_colorSource;
    bool m_adaptiveDash;
    float m_baseWidth;
    float m_fullWidth;
    float m_dashScale;
    ArenaDeque<StrokePoint> m_points;
    mutable float m_runningDistance = 1.0f;
    bool m_closed = false;
    bool m_dashed = false;
    float m_dashStart = 0;
    // Set when the input was refused or the analysis outgrew what one strip can index.
    bool m_refused = false;
};

} // namespace F2::renderer::canvas::path
