#include "f2/renderer/canvas/path/TriangulationPolygon.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "f2/renderer/canvas/path/Predicates.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::canvas::path {
namespace {

double orient(const TriangulationPoint& a, const TriangulationPoint& b, const TriangulationPoint& c)
{
    return orient2d(a.x, a.y, b.x, b.y, c.x, c.y);
}

} // namespace

TriangulationPolygon::TriangulationPolygon(Arena* arena, const vec2f* points, std::size_t count)
    : m_arena(arena)
    , m_queue(ArenaAllocator<TriangulationPoint>(arena))
    , m_tree(ArenaAllocator<double>(arena))
    , m_triangles(ArenaAllocator<std::uint16_t>(arena))
    , m_incident(ArenaAllocator<IdSet>(arena))
    , m_diagonals(8, std::hash<std::uint64_t>(), std::equal_to<std::uint64_t>(),
                  ArenaAllocator<std::pair<const std::uint64_t, TriangulationEdge*>>(arena))
    , m_contourEnds(ArenaAllocator<std::uint64_t>(arena))
    , m_points(ArenaAllocator<TriangulationPoint>(arena))
    , m_edges(ArenaAllocator<TriangulationEdge>(arena))
{
    exactinit();
    if (count < 3) {
        GetLogger()->error("Trying to triangulate a set with less than 3 point");
        return;
    }
    if (count > MaxPoints) {
        GetLogger()->error("Trying to triangulate {} points, more than 16-bit indices reach", count);
        return;
    }
    if (!allFinite(points, count)) {
        GetLogger()->error("Trying to triangulate a set with a non-finite point");
        return;
    }
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const vec2f& a = points[i];
        const vec2f& b = points[(i + 1) % count];
        sum += static_cast<double>((a.y + b.y) * (b.x - a.x));
    }
    if (std::fabs(sum) < 2.220446049250313e-16) {
        GetLogger()->error("Trying to triangulate a collinear set of points");
        return;
    }
    try {
        m_reversed = sum > 0;
        setContour(points, count, m_reversed);
        initializeVerticesAndEdges();
        initializePolygon();
    } catch (const std::bad_alloc&) {
        GetLogger()->error("Trying to triangulate {} points: out of frame memory", count);
        m_points.clear();
    }
}

TriangulationPolygon::~TriangulationPolygon()
{
    m_queue.clear();
    m_triangles.clear();
    m_incident.clear();
    m_diagonals.clear();
    m_points.clear();
    m_edges.clear();
}

void TriangulationPolygon::setContour(const vec2f* points, std::size_t count, bool reversed)
{
    m_contourEnds.push_back(count);
    if (m_points.capacity() < m_points.size() + count)
        m_points.reserve(m_points.size() + count);
    for (std::size_t k = 0; k < count; ++k) {
        const vec2f& p = points[reversed ? count - 1 - k : k];
        TriangulationPoint point;
        point.index = m_points.size();
        point.x = p.x;
        point.y = p.y;
        m_points.push_back(point);
    }
}

void TriangulationPolygon::initializeVerticesAndEdges()
{
    std::uint64_t a = 0;
    for (std::uint64_t& n : m_contourEnds) {
        for (std::uint64_t k = 0; k < n; ++k) {
            TriangulationEdge edge;
            edge.id = m_edges.size();
            edge.start = &m_points[a + k];
            edge.end = &m_points[k + 1 < n ? a + k + 1 : a];
            m_edges.push_back(edge);
        }
        a += n;
        n = a;
    }
    for (std::size_t i = 0; i < m_edges.size(); ++i)
        m_incident.emplace_back(4, std::hash<std::uint64_t>(), std::equal_to<std::uint64_t>(),
                                ArenaAllocator<std::uint64_t>(m_arena));
    for (IdSet& set : m_incident)
        set.max_load_factor(1.0f);
}

std::uint64_t TriangulationPolygon::next(std::uint64_t i) const
{
    return i + 1 == m_points.size() ? 0 : i + 1;
}

std::uint64_t TriangulationPolygon::prev(std::uint64_t i) const
{
    return i == 0 ? m_points.size() - 1 : i - 1;
}

bool TriangulationPolygon::precedes(const TriangulationPoint& a, const TriangulationPoint& b)
{
    return a.y > b.y || (a.y == b.y && a.x < b.x);
}

void TriangulationPolygon::initializePolygon()
{
    for (TriangulationPoint& v : m_points) {
        const TriangulationPoint& p = m_points[prev(v.index)];
        const TriangulationPoint& n = m_points[next(v.index)];
        if (precedes(p, v) && precedes(v, n)) {
            v.type = DownVertex;
        } else if (precedes(v, p) && precedes(n, v)) {
            v.type = UpVertex;
        } else {
            const bool convex = orient(p, v, n) > 0;
            if (precedes(p, v) && precedes(n, v))
                v.type = convex ? EndVertex : MergeVertex;
            else if (precedes(v, p) && precedes(v, n))
                v.type = convex ? StartVertex : SplitVertex;
        }
        m_queue.push_back(v);
        std::push_heap(m_queue.begin(), m_queue.end(), Less());
        m_incident[v.index].insert(v.index);
    }
}

double TriangulationPolygon::keyAt(const TriangulationEdge& e, double y)
{
    if (e.start->y != e.end->y)
        return e.start->x + (y - e.start->y) * (e.end->x - e.start->x) / (e.end->y - e.start->y);
    return std::min(e.start->x, e.end->x);
}

void TriangulationPolygon::updateBSTKeys(double y) const
{
    m_tree.forEach([y](Tree::Node* node) {
        node->key = keyAt(*node->value, y);
        node->value->key = node->key;
    });
}

void TriangulationPolygon::insertEdgeIntoBST(TriangulationEdge* edge, double y) const
{
    edge->key = keyAt(*edge, y);
    if (m_tree.insert(edge->key, edge))
        return;
    edge->key += 1e-8;
    m_tree.insert(edge->key, edge);
}

TriangulationEdge* TriangulationPolygon::edgeLeftOf(const TriangulationPoint& v) const
{
    if (m_tree.empty())
        return nullptr;
    m_tree.splay(v.x);
    Tree::Node* r = m_tree.root();
    if (v.x > r->key)
        return r->value;
    Tree::Node* n = r->left;
    if (!n)
        return nullptr;
    while (n->right)
        n = n->right;
    return n->value;
}

void TriangulationPolygon::addDiagonal(std::uint64_t a, std::uint64_t b) const
{
    TriangulationEdge edge;
    edge.id = m_edges.size();
    edge.type = 2;
    edge.start = &m_points[a];
    edge.end = &m_points[b];
    m_edges.push_back(edge);
    m_incident[a].insert(edge.id);
    m_incident[b].insert(edge.id);
    m_diagonals[edge.id] = &m_edges.back();
}

void TriangulationPolygon::endEdge(std::uint64_t v) const
{
    TriangulationEdge& ep = m_edges[prev(v)];
    if (m_points[ep.helper].type == MergeVertex)
        addDiagonal(v, ep.helper);
    m_tree.remove(ep.key);
}

bool TriangulationPolygon::handleVertex(std::uint64_t v) const
{
    const TriangulationPoint& point = m_points[v];
    updateBSTKeys(point.y);
    TriangulationEdge& ev = m_edges[v];
    switch (point.type) {
    case StartVertex:
        ev.helper = v;
        insertEdgeIntoBST(&ev, point.y);
        return true;
    case EndVertex:
        endEdge(v);
        return true;
    case MergeVertex: {
        endEdge(v);
        TriangulationEdge* ej = edgeLeftOf(point);
        if (!ej) {
            GetLogger()->error("Failed to partition. handleMergeVertex\n");
            return false;
        }
        if (m_points[ej->helper].type == MergeVertex)
            addDiagonal(v, ej->helper);
        ej->helper = v;
        return true;
    }
    case SplitVertex: {
        TriangulationEdge* ej = edgeLeftOf(point);
        if (!ej) {
            GetLogger()->error("Failed to partition. handleSplitVertex\n");
            return false;
        }
        addDiagonal(v, ej->helper);
        ej->helper = v;
        ev.helper = v;
        insertEdgeIntoBST(&ev, point.y);
        return true;
    }
    case UpVertex: {
        TriangulationEdge* ej = edgeLeftOf(point);
        if (!ej) {
            GetLogger()->error("Failed to partition. handleVertexUp\n");
            return false;
        }
        if (m_points[ej->helper].type == MergeVertex)
            addDiagonal(v, ej->helper);
        ej->helper = v;
        return true;
    }
    case DownVertex:
        endEdge(v);
        ev.helper = v;
        insertEdgeIntoBST(&ev, point.y);
        return true;
    default:
        GetLogger()->error("Failed to partition. No duplicated points please!\n");
        return false;
    }
}

bool TriangulationPolygon::partition2Monotone() const
{
    if (m_queue.empty() || m_queue.front().type != StartVertex) {
        GetLogger()->error("Failed to partition. Please check your input polygon:\n1)orientations?\n2)duplicated points?\n");
        return false;
    }
    while (!m_queue.empty()) {
        std::pop_heap(m_queue.begin(), m_queue.end(), Less());
        const TriangulationPoint v = m_queue.back();
        m_queue.pop_back();
        if (!handleVertex(v.index))
            return false;
    }
    return true;
}

double TriangulationPolygon::angleCos(const TriangulationPoint& a, const TriangulationPoint& b,
                                      const TriangulationPoint& c)
{
    const double ax = a.x - b.x;
    const double ay = a.y - b.y;
    const double cx = c.x - b.x;
    const double cy = c.y - b.y;
    return (cy * ay + cx * ax) / std::sqrt((ax * ax + ay * ay) * (cx * cx + cy * cy));
}

std::uint64_t TriangulationPolygon::selectNextEdge(TriangulationEdge* q) const
{
    const IdSet& set = m_incident[q->end->index];
    if (set.empty())
        return 0;
    if (set.size() == 1)
        return *set.begin();
    double bestLeft = -2;
    double bestOther = 2;
    std::uint64_t left = 0;
    std::uint64_t other = 0;
    for (std::uint64_t t : set) {
        if (t == q->id)
            continue;
        TriangulationEdge& e = m_edges[t];
        if (e.start != q->end)
            std::swap(e.start, e.end);
        const double o = orient(*q->start, *q->end, *e.end);
        const double c = angleCos(*q->start, *q->end, *e.end);
        if (o > 0 && c > bestLeft) {
            bestLeft = c;
            left = t;
        } else if (c < bestOther) {
            bestOther = c;
            other = t;
        }
    }
    return left != 0 ? left : other;
}

void TriangulationPolygon::addTriangle(std::uint64_t a, std::uint64_t b, std::uint64_t c) const
{
    const std::uint64_t lo = std::min({a, b, c});
    const std::uint64_t hi = std::max({a, b, c});
    const std::uint64_t mid = a + b + c - lo - hi;
    const std::uint64_t n = m_points.size();
    if (m_reversed) {
        m_triangles.push_back(static_cast<std::uint16_t>(n - 1 - lo));
        m_triangles.push_back(static_cast<std::uint16_t>(n - 1 - mid));
        m_triangles.push_back(static_cast<std::uint16_t>(n - 1 - hi));
    } else {
        m_triangles.push_back(static_cast<std::uint16_t>(lo));
        m_triangles.push_back(static_cast<std::uint16_t>(mid));
        m_triangles.push_back(static_cast<std::uint16_t>(hi));
    }
}

void TriangulationPolygon::triangulateMonotone(const ArenaVector<std::uint64_t>& list) const
{
    const std::size_t m = list.size();
    if (m < 3)
        return;
    ArenaVector<TriangulationPoint> queue{ArenaAllocator<TriangulationPoint>(m_arena)};
    queue.reserve(m);
    for (std::size_t k = 0; k < m; ++k) {
        TriangulationPoint copy = m_points[list[k]];
        copy.leftChain = precedes(m_points[list[k]], m_points[list[(k + 1) % m]]) ? 1 : 0;
        queue.push_back(copy);
        std::push_heap(queue.begin(), queue.end(), Less());
    }
    auto pop = [&] {
        std::pop_heap(queue.begin(), queue.end(), Less());
        TriangulationPoint top = queue.back();
        queue.pop_back();
        return top;
    };
    ArenaDeque<TriangulationPoint> stack{ArenaAllocator<TriangulationPoint>(m_arena)};
    stack.push_back(pop());
    stack.push_back(pop());
    while (queue.size() >= 2) {
        const TriangulationPoint u = queue.front();
        if (u.leftChain == stack.back().leftChain) {
            while (stack.size() >= 2) {
                const TriangulationPoint& f = stack[stack.size() - 1];
                const TriangulationPoint& i = stack[stack.size() - 2];
                const double o = orient(u, i, f);
                if ((o > 0 && f.leftChain) || (o < 0 && !f.leftChain)) {
                    addTriangle(u.index, i.index, f.index);
                    stack.pop_back();
                } else {
                    break;
                }
            }
            stack.push_back(u);
        } else {
            const TriangulationPoint t = stack.back();
            while (stack.size() >= 2) {
                addTriangle(u.index, stack[stack.size() - 1].index, stack[stack.size() - 2].index);
                stack.pop_back();
            }
            stack.pop_back();
            stack.push_back(t);
            stack.push_back(u);
        }
        pop();
    }
    if (queue.empty())
        return;
    const TriangulationPoint w = queue.front();
    while (stack.size() >= 2) {
        addTriangle(w.index, stack[stack.size() - 1].index, stack[stack.size() - 2].index);
        stack.pop_back();
    }
}

void TriangulationPolygon::triangulateMonotones() const
{
    const std::size_t edgeCount = m_edges.size();
    const std::size_t diagonals = m_diagonals.size();
    std::vector<bool> visited(edgeCount, false);
    std::size_t remaining = edgeCount;
    std::size_t cursor = 0;
    if (remaining <= diagonals)
        return;
    ArenaVector<std::uint64_t> piece{ArenaAllocator<std::uint64_t>(m_arena)};
    // Each contour edge is walked once and each diagonal once per direction; a walk that takes
    // longer is going round a non-simple outline.
    std::size_t steps = 0;
    const std::size_t stepLimit = 2 * edgeCount + 2 * diagonals + 8;
    auto fail = [] {
        GetLogger()->error(
            "Triangulation failed. Please check your input polygon:\n1)orientations?\n2)with duplicated points?\n3)is a simple one?\n");
    };
    for (;;) {
        if (cursor >= edgeCount)
            return;
        TriangulationEdge* q = &m_edges[cursor];
        const TriangulationPoint* s = q->start;
        piece.clear();
        piece.push_back(s->index);
        for (;;) {
            if (++steps > stepLimit) {
                fail();
                return;
            }
            if (q->type == 1) {
                visited[q->id] = true;
                if (q->id == cursor) {
                    while (cursor < edgeCount && visited[cursor])
                        ++cursor;
                }
                m_incident[q->start->index].erase(q->id);
                --remaining;
            }
            if (q->end == s) {
                triangulateMonotone(piece);
                if (remaining > diagonals)
                    break;
                return;
            }
            piece.push_back(q->end->index);
            const std::uint64_t f = selectNextEdge(q);
            if (f == 0) {
                fail();
                return;
            }
            const TriangulationPoint* previousEnd = q->end;
            q = &m_edges[f];
            if (q->start != previousEnd)
                std::swap(q->start, q->end);
        }
    }
}

void TriangulationPolygon::triangulate() const
{
    if (m_points.empty())
        return;
    const std::size_t n = m_points.size();
    if (m_triangles.capacity() < 3 * n - 6)
        m_triangles.reserve(3 * n - 6);
    if (partition2Monotone())
        triangulateMonotones();
}

const ArenaVector<std::uint16_t>& TriangulationPolygon::getTriangulation() const
{
    if (!m_done && !m_points.empty() && m_triangles.empty()) {
        m_done = true;
        try {
            triangulate();
        } catch (const std::bad_alloc&) {
            GetLogger()->error("Triangulation ran out of frame memory");
            m_triangles.clear();
        }
    }
    return m_triangles;
}

} // namespace F2::renderer::canvas::path
