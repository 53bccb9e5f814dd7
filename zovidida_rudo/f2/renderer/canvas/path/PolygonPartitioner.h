#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "f2/renderer/canvas/path/Arena.h"
#include "f2/renderer/canvas/path/Geometry.h"

namespace F2::renderer::canvas {
// Handed to the partitioner by the fill; loops of winding +1 or -1 are kept whatever it says.
enum class FillRule : std::uint32_t { NonZero = 0, EvenOdd = 1 };
} // namespace F2::renderer::canvas

namespace F2::renderer::canvas::path {

constexpr std::size_t NoIndex = static_cast<std::size_t>(-1);

struct PolygonEdge;

struct Intersection {
    PolygonEdge* edge1 = nullptr;
    PolygonEdge* edge2 = nullptr;
    vec2d point;
    std::size_t vertexIndex = NoIndex;
    bool collinear = false;

    bool found() const { return edge1 != nullptr; }
    // The crossing of two edges in double precision (edges empty when none); parallel edges
    // report one only at point, and only where it is the start of one of them.
    static Intersection GetIntersection(PolygonEdge* e1, PolygonEdge* e2, vec2d point, bool skipNeighbours);
};

struct PolygonEdge {
    explicit PolygonEdge(Arena* arena) : crossings(ArenaAllocator<Intersection*>(arena)) {}

    vec2d start; // lexicographically smaller end point
    vec2d end;
    double minY = 0;
    double maxY = 0;
    PolygonEdge* previous = nullptr;
    PolygonEdge* next = nullptr;
    PolygonEdge* partnerBelow = nullptr;
    PolygonEdge* partnerAbove = nullptr;
    std::size_t startIndex = 0;
    std::size_t endIndex = 0;
    ArenaDeque<Intersection*> crossings; // in outline direction
    bool swapped = false;

    void addIntersection(Intersection* crossing);
    // Index of the lexicographic start and end in the point array.
    std::size_t startPointIndex() const { return swapped ? endIndex : startIndex; }
    std::size_t endPointIndex() const { return swapped ? startIndex : endIndex; }
    const vec2d& outlineFirst() const { return swapped ? end : start; }
    double heightAt(double x) const;
    double slope() const { return (end.y - start.y) / (end.x - start.x); }
};

struct PolygonDescriptor {
    std::size_t first = 0;
    std::size_t count = 0;
    int winding = 0;
};

// Output filter of the loops: drops points that nearly lie on the line of their neighbours.
class CollinearityHelper {
public:
    explicit CollinearityHelper(Arena* arena) : m_points(ArenaAllocator<vec2f>(arena)) {}
    void clear() { m_points.clear(); }
    // 0 appended, 1 replaced the last point, 2 dropped the last point.
    int pushPoint(const vec2f& p);

private:
    ArenaDeque<vec2f> m_points;
};

// Prepares a fill outline for triangulation: simplifies it, optionally finds where it crosses
// itself, and splits it there into simple loops written back into the same point array.
class PolygonPartitioner {
public:
    using Points = ArenaVector<vec2f>;

    // Simplifies points in place. Outlines with a non-finite point, or fewer than three
    // points after simplification, get no edges and partition to nothing.
    PolygonPartitioner(Arena* arena, Points* points);

    // The crossing search: appends crossing points and records them on the edges.
    std::size_t processIntersections();
    std::size_t partition(FillRule rule);
    std::pair<std::size_t, std::size_t> getSimplePolygon(std::size_t i) const;

    bool isMonotone() const { return m_monotone; }
    std::size_t edgeCount() const { return m_edges.size(); }
    const ArenaDeque<Intersection>& intersections() const { return m_intersections; }
    const PolygonDescriptor& descriptor(std::size_t i) const { return m_descriptors[i]; }

    // Sweep over the edges; public for the benchmark that compares it with the all-pairs test.
    std::size_t runBentleyOttman();
    // Whether two points are one (relative single-precision tolerance).
    static bool coincide(const vec2f& p, const vec2f& q);
    // (2 * distance of m from the line pq)^2.
    static double collinearity(const vec2f& p, const vec2f& m, const vec2f& q);

private:
    friend class EventPointSchedule;
    int addIntersection(Intersection* crossing, PolygonEdge* e1, PolygonEdge* e2);
    void simplify();
    void buildEdges();

    Arena* m_arena;
    Points* m_points;
    ArenaVector<PolygonEdge> m_edges;
    ArenaDeque<Intersection> m_intersections;
    ArenaVector<PolygonDescriptor> m_descriptors;
    bool m_monotone = true;
};

} // namespace F2::renderer::canvas::path
