#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "f2/renderer/canvas/path/Arena.h"
#include "f2/renderer/canvas/path/Geometry.h"
#include "f2/renderer/canvas/path/SplayTree.h"

namespace F2::renderer::canvas::path {

struct TriangulationPoint {
    std::uint64_t index = 0;
    double x = 0;
    double y = 0;
    std::uint32_t type = 1;
    std::uint8_t leftChain = 1;
};

struct TriangulationEdge {
    std::uint64_t id = 0;
    std::uint32_t type = 1; // 1 contour, 2 diagonal
    TriangulationPoint* start = nullptr;
    TriangulationPoint* end = nullptr;
    double key = 0;
    std::uint64_t helper = 0;
};

// Triangulates one simple polygon: a sweep cuts it into y-monotone pieces, a face walk lists
// the pieces, and each piece is triangulated with a stack. Failures are logged and leave the
// triangle list empty (or, for a failed face walk, with the pieces finished before).
class TriangulationPolygon {
public:
    enum VertexType : std::uint32_t { Unclassified = 1, StartVertex, EndVertex, MergeVertex, SplitVertex, UpVertex, DownVertex };
    static constexpr std::size_t MaxPoints = 65536;

    TriangulationPolygon(Arena* arena, const vec2f* points, std::size_t count);
    ~TriangulationPolygon();
    TriangulationPolygon(const TriangulationPolygon&) = delete;
    TriangulationPolygon& operator=(const TriangulationPolygon&) = delete;

    // Three indices into the caller's points per triangle, each ascending (descending when the
    // input ran the other way), so all triangles share one winding.
    const ArenaVector<std::uint16_t>& getTriangulation() const;

private:
    using IdSet = std::unordered_set<std::uint64_t, std::hash<std::uint64_t>, std::equal_to<std::uint64_t>,
                                     ArenaAllocator<std::uint64_t>>;
    using DiagonalMap = std::unordered_map<std::uint64_t, TriangulationEdge*, std::hash<std::uint64_t>,
                                           std::equal_to<std::uint64_t>,
                                           ArenaAllocator<std::pair<const std::uint64_t, TriangulationEdge*>>>;
    struct Less {
        bool operator()(const TriangulationPoint& a, const TriangulationPoint& b) const
        {
            return a.y < b.y || (a.y == b.y && a.x > b.x);
        }
    };
    using Tree = SplayTree<double, TriangulationEdge*, std::less<double>, ArenaAllocator<double>>;

    void setContour(const vec2f* points, std::size_t count, bool reversed);
    void initializeVerticesAndEdges();
    void initializePolygon();
    void triangulate() const;
    bool partition2Monotone() const;
    void triangulateMonotones() const;
    std::uint64_t selectNextEdge(TriangulationEdge* edge) const;
    void triangulateMonotone(const ArenaVector<std::uint64_t>& vertices) const;
    bool handleVertex(std::uint64_t v) const;
    void endEdge(std::uint64_t v) const;
    TriangulationEdge* edgeLeftOf(const TriangulationPoint& v) const;
    void updateBSTKeys(double y) const;
    void insertEdgeIntoBST(TriangulationEdge* edge, double y) const;
    void addDiagonal(std::uint64_t a, std::uint64_t b) const;
    void addTriangle(std::uint64_t a, std::uint64_t b, std::uint64_t c) const;
    std::uint64_t prev(std::uint64_t i) const;
    std::uint64_t next(std::uint64_t i) const;
    static bool precedes(const TriangulationPoint& a, const TriangulationPoint& b);
    static double angleCos(const TriangulationPoint& a, const TriangulationPoint& b, const TriangulationPoint& c);
    static double keyAt(const TriangulationEdge& e, double y);

    Arena* m_arena;
    mutable ArenaVector<TriangulationPoint> m_queue; // heap ordered by Less
    mutable Tree m_tree;
    mutable ArenaVector<std::uint16_t> m_triangles;
    mutable ArenaDeque<IdSet> m_incident;
    mutable DiagonalMap m_diagonals;
    ArenaVector<std::uint64_t> m_contourEnds;
    mutable ArenaVector<TriangulationPoint> m_points;
    mutable ArenaDeque<TriangulationEdge> m_edges;
    bool m_reversed = false;
    mutable bool m_done = false;
};

} // namespace F2::renderer::canvas::path
