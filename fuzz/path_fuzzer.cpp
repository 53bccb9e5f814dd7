// The path pipeline on arbitrary points (NaN, infinities, 1e30 included) and pen settings:
// building, flattening, clipping, partitioning with the crossing search, triangulating and
// stroking must end, stay bounded, give valid indices and keep clipped points in the clip.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "f2/renderer/canvas/path/PathBuilder.h"
#include "f2/renderer/canvas/path/PathClipper.h"
#include "f2/renderer/canvas/path/PolygonPartitioner.h"
#include "f2/renderer/canvas/path/Stroker.h"
#include "f2/renderer/canvas/path/TriangulationPolygon.h"
#include "f2/renderer/canvas/path/testing/FakePathHost.h"
#include "mv/utils/log/Logger.h"

using namespace F2::renderer::canvas;
using namespace F2::renderer::canvas::path;

namespace {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    float number()
    {
        const std::uint8_t kind = byte();
        // Mostly small coordinates, sometimes raw bit patterns (NaN, infinities, huge values).
        if (kind < 200)
            return static_cast<float>(static_cast<std::int8_t>(byte())) * 2.0f + static_cast<float>(kind % 8) * 0.25f;
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = bits << 8 | byte();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    vec2f point() { return {number(), number()}; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

void checkAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "path_fuzzer: check failed on line %d\n", line);
        std::abort();
    }
}
#define check(condition) checkAt((condition), __LINE__)

void checkFill(const PathCommand* command)
{
    for (; command; command = command->next) {
        const auto* fill = dynamic_cast<const DrawPathInteriorCommand<V2C>*>(command);
        check(fill != nullptr);
        check(fill->vertices.size() <= Stroker::MaxVertices + 1);
        for (std::uint16_t i : fill->indices)
            check(i < fill->vertices.size());
    }
}

void checkStroke(const PathCommand* command)
{
    for (; command; command = command->next) {
        const auto* stroke = dynamic_cast<const DrawPathStrokeCommand<V2T1C>*>(command);
        check(stroke != nullptr);
        check(stroke->vertices.size() <= Stroker::MaxVertices);
        for (std::uint16_t i : stroke->indices)
            check(i < stroke->vertices.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        F2::GetLogger()->set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    std::vector<std::uint8_t> copy(data, data + size);
    Reader in(copy.data(), copy.size());

    Arena arena;
    testing::FakePathHost host;
    host.currentBrush = Brush(F2::Color(1, 2, 3, 200));
    Pen pen(F2::Color(9, 9, 9, 255), 1.0f, static_cast<PenStyle>(1 + in.byte() % 5), static_cast<CapStyle>(in.byte() % 4),
            static_cast<JoinStyle>(in.byte() % 4));
    pen.width = in.number();
    pen.miterLimit = in.number();
    pen.dashOffset = in.number();
    pen.adaptiveDash = in.byte() & 1;
    const std::size_t entries = in.byte() % 6;
    if (entries) {
        std::vector<float> pattern;
        for (std::size_t i = 0; i < entries; ++i)
            pattern.push_back(in.number());
        pen.setDashPattern(pattern);
    }
    host.currentPen = pen;

    // Path building.
    PathBuilder builder(&host, &arena);
    builder.beginPath();
    std::vector<vec2f> outline;
    for (int op = 0; op < 48 && !in.empty(); ++op) {
        const std::uint8_t code = in.byte();
        switch (code % 12) {
        case 0: builder.moveTo(in.point()); break;
        case 1:
        case 2: {
            const vec2f p = in.point();
            outline.push_back(p);
            builder.lineTo(p);
            break;
        }
        case 3: builder.quadraticTo(in.point(), in.point()); break;
        case 4: builder.cubicTo(in.point(), in.point(), in.point()); break;
        case 5: builder.arcTo(in.point(), in.point()); break;
        case 6: {
            const vec2f c = in.point();
            const float rx = in.number(), ry = in.number(), a0 = in.number(), a1 = in.number();
            builder.ellipse(c, rx, ry, a0, a1);
            break;
        }
        case 7: {
            const float l = in.number(), t = in.number(), r = in.number(), b = in.number();
            builder.roundRectangle({l, t, r, b}, in.number(), in.number());
            break;
        }
        case 8: builder.closeSubPath(in.byte() % 3, in.byte() % 3); break;
        case 9: builder.rectangle({in.number(), in.number(), in.number(), in.number()}); break;
        case 10: builder.endPath(); break;
        default: builder.line(in.point(), in.point()); break;
        }
    }
    builder.endPath();
    for (const PathCommand* c : host.recorded) {
        if (c->vertexFormat == static_cast<std::uint8_t>(VertexFormat::V2C))
            checkFill(c);
        else
            checkStroke(c);
    }

    if (outline.size() > 256)
        outline.resize(256);
    const F2::rect_t<float> clip{-20, -10, 100, 60};
    // Clipping keeps every point inside the rectangle.
    const auto clipped = PathClipper::Clip(&arena, outline.data(), outline.size(), clip);
    for (const vec2f& p : clipped)
        check(clip.contains(p));

    // Partition with the crossing search, then triangulate each loop.
    PolygonPartitioner::Points points(outline.begin(), outline.end(), ArenaAllocator<vec2f>(&arena));
    PolygonPartitioner partitioner(&arena, &points);
    partitioner.processIntersections();
    const std::size_t loops = partitioner.partition(FillRule::NonZero);
    for (std::size_t i = 0; i < loops; ++i) {
        const auto [first, count] = partitioner.getSimplePolygon(i);
        check(first + count <= points.size());
        TriangulationPolygon triangulation(&arena, points.data() + first, count);
        const auto& triangles = triangulation.getTriangulation();
        check(triangles.size() % 3 == 0);
        for (std::uint16_t t : triangles)
            check(t < count);
    }

    // Stroke, then clip the strip.
    if (outline.size() >= 2) {
        Stroker stroker(&arena, clip, pen, 1.0f, 1.5f, outline.data(), outline.size(), outline.size() % 2);
        const auto stroke = stroker.stroke();
        check(stroke.vertices.size() <= Stroker::MaxVertices);
        for (std::uint16_t i : stroke.indices)
            check(i < stroke.vertices.size());
        const auto cut = PathClipper::ClipStroke(&arena, stroke, clip);
        for (std::uint16_t i : cut.indices)
            check(i < cut.vertices.size());
        for (const auto& v : cut.vertices)
            check(clip.contains(v.position));
    }
    return 0;
}
