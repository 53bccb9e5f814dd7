// Path geometry against the well-known libraries doing the same work: stroking a polyline
// (polygon offsetting), filling an outline (GLU's tessellator), and the crossing sweep
// against testing every pair of edges.
#include <cmath>
#include <cstdint>
#include <vector>

#include <GL/glu.h>
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include "f2/renderer/canvas/path/PolygonPartitioner.h"
#include "f2/renderer/canvas/path/Stroker.h"
#include "f2/renderer/canvas/path/TriangulationPolygon.h"
#include "mv/utils/log/Logger.h"

using namespace F2::renderer::canvas;
using namespace F2::renderer::canvas::path;

namespace {

// A wavy chart-like line across 2,000 pixels.
std::vector<vec2f> polyline(std::size_t n)
{
    std::vector<vec2f> points;
    for (std::size_t i = 0; i < n; ++i) {
        const float x = 2000.0f * static_cast<float>(i) / static_cast<float>(n);
        points.push_back({x, 500.0f + 200.0f * std::sin(x * 0.05f) + 37.0f * std::sin(x * 1.3f)});
    }
    return points;
}

// A simple star-shaped outline: one point per sector, radius varying.
std::vector<vec2f> outline(std::size_t n)
{
    std::vector<vec2f> points;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * (static_cast<double>(i) + 0.3 * std::sin(i * 7.1)) / static_cast<double>(n);
        const double r = 300.0 + 120.0 * std::sin(i * 0.37) + 40.0 * std::cos(i * 2.9);
        points.push_back({static_cast<float>(500 + r * std::cos(a)), static_cast<float>(500 + r * std::sin(a))});
    }
    return points;
}

void BM_StrokePolyline_Kestrel(benchmark::State& state)
{
    const auto line = polyline(static_cast<std::size_t>(state.range(0)));
    Pen pen(F2::Color(0, 0, 0, 255), 2.0f, PenStyle::Solid, CapStyle::Flat, JoinStyle::Bevel);
    Arena arena;
    for (auto _ : state) {
        arena.reset();
        Stroker stroker(&arena, {0, 0, 2000, 1000}, pen, 1.0f, 1.5f, line.data(), line.size(), false);
        auto stroke = stroker.stroke();
        benchmark::DoNotOptimize(stroke.vertices.data());
        if (stroke.vertices.empty())
            state.SkipWithError("stroke dropped");
    }
}
BENCHMARK(BM_StrokePolyline_Kestrel)->Arg(10000);

void BM_StrokePolyline_ClipperOffset(benchmark::State& state)
{
    const auto line = polyline(static_cast<std::size_t>(state.range(0)));
    // Integer coordinates in hundredths of a pixel; the same 2.5-pixel full width.
    ClipperLib::Path path;
    for (const vec2f& p : line)
        path.push_back({static_cast<ClipperLib::cInt>(p.x * 100), static_cast<ClipperLib::cInt>(p.y * 100)});
    for (auto _ : state) {
        ClipperLib::ClipperOffset offset;
        offset.AddPath(path, ClipperLib::jtSquare, ClipperLib::etOpenButt);
        ClipperLib::Paths solution;
        offset.Execute(solution, 125.0);
        benchmark::DoNotOptimize(solution.data());
    }
}
BENCHMARK(BM_StrokePolyline_ClipperOffset)->Arg(10000);

void BM_FillOutline_Kestrel(benchmark::State& state)
{
    F2::GetLogger()->set_level(spdlog::level::off);
    const auto shape = outline(static_cast<std::size_t>(state.range(0)));
    Arena arena;
    for (auto _ : state) {
        arena.reset();
        PolygonPartitioner::Points points(shape.begin(), shape.end(), ArenaAllocator<vec2f>(&arena));
        PolygonPartitioner partitioner(&arena, &points);
        const std::size_t loops = partitioner.partition(FillRule::NonZero);
        std::size_t triangles = 0;
        for (std::size_t i = 0; i < loops; ++i) {
            const auto [first, count] = partitioner.getSimplePolygon(i);
            TriangulationPolygon triangulation(&arena, points.data() + first, count);
            triangles += triangulation.getTriangulation().size();
        }
        if (triangles == 0)
            state.SkipWithError("nothing triangulated");
        benchmark::DoNotOptimize(triangles);
    }
}
BENCHMARK(BM_FillOutline_Kestrel)->Arg(1000)->Arg(5000)->Arg(10000);

struct TessOutput {
    std::size_t vertices = 0;
};

void BM_FillOutline_GLUTess(benchmark::State& state)
{
    const auto shape = outline(static_cast<std::size_t>(state.range(0)));
    std::vector<GLdouble> coords;
    for (const vec2f& p : shape) {
        coords.push_back(p.x);
        coords.push_back(p.y);
        coords.push_back(0);
    }
    for (auto _ : state) {
        GLUtesselator* tess = gluNewTess();
        TessOutput out;
        gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(+[](GLenum, void*) {}));
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA,
                        reinterpret_cast<_GLUfuncptr>(+[](void*, void* data) { ++static_cast<TessOutput*>(data)->vertices; }));
        gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(+[](void*) {}));
        // An edge-flag callback makes the tessellator emit plain triangles, as the fill does.
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(+[](GLboolean, void*) {}));
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        gluTessNormal(tess, 0, 0, 1);
        gluTessBeginPolygon(tess, &out);
        gluTessBeginContour(tess);
        for (std::size_t i = 0; i < shape.size(); ++i)
            gluTessVertex(tess, &coords[3 * i], &coords[3 * i]);
        gluTessEndContour(tess);
        gluTessEndPolygon(tess);
        gluDeleteTess(tess);
        benchmark::DoNotOptimize(out.vertices);
    }
}
BENCHMARK(BM_FillOutline_GLUTess)->Arg(1000)->Arg(5000)->Arg(10000);

// A zigzag whose x direction changes, so the sweep runs; it crosses itself a few times.
std::vector<vec2f> crossingOutline(std::size_t n)
{
    auto points = outline(n);
    for (std::size_t i = 0; i < n; i += n / 8)
        std::swap(points[i], points[(i + n / 2) % n]);
    return points;
}

void BM_CrossingSweep(benchmark::State& state)
{
    const auto shape = crossingOutline(static_cast<std::size_t>(state.range(0)));
    Arena arena;
    for (auto _ : state) {
        arena.reset();
        PolygonPartitioner::Points points(shape.begin(), shape.end(), ArenaAllocator<vec2f>(&arena));
        PolygonPartitioner partitioner(&arena, &points);
        benchmark::DoNotOptimize(partitioner.processIntersections());
    }
}
BENCHMARK(BM_CrossingSweep)->Arg(1000)->Arg(5000);

void BM_CrossingAllPairs(benchmark::State& state)
{
    const auto shape = crossingOutline(static_cast<std::size_t>(state.range(0)));
    Arena arena;
    for (auto _ : state) {
        arena.reset();
        PolygonPartitioner::Points points(shape.begin(), shape.end(), ArenaAllocator<vec2f>(&arena));
        PolygonPartitioner partitioner(&arena, &points);
        // The same edges, each pair tested once.
        ArenaVector<PolygonEdge> edges{ArenaAllocator<PolygonEdge>(&arena)};
        const std::size_t n = points.size();
        edges.reserve(n);
        for (std::size_t j = 0; j < n; ++j) {
            PolygonEdge e(&arena);
            e.start = toDouble(points[j]);
            e.end = toDouble(points[(j + 1) % n]);
            if (e.end.x < e.start.x || (e.end.x == e.start.x && e.end.y < e.start.y))
                std::swap(e.start, e.end);
            e.startIndex = j;
            e.endIndex = (j + 1) % n;
            edges.push_back(std::move(e));
        }
        for (std::size_t j = 0; j < n; ++j) {
            edges[j].next = &edges[(j + 1) % n];
            edges[j].previous = &edges[(j + n - 1) % n];
        }
        std::size_t found = 0;
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = a + 1; b < n; ++b)
                found += Intersection::GetIntersection(&edges[a], &edges[b], edges[a].start, true).found();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_CrossingAllPairs)->Arg(1000)->Arg(5000);

} // namespace
