#include "f2/renderer/canvas/path/PolygonPartitioner.h"

#include <cmath>
#include <new>

#include "f2/renderer/canvas/path/Predicates.h"

namespace F2::renderer::canvas::path {
namespace {

constexpr double EpsilonF = 1.1920928955078125e-7;

struct Link {
    PolygonEdge* edge = nullptr;
    std::size_t startIndex = NoIndex;
    std::size_t next = NoIndex;
    bool present() const { return next != NoIndex; }
};

struct PseudoVertex {
    vec2f point;
    std::size_t index = NoIndex;
    Link first;
    Link second;
    int winding = 0;
    int flag = 0;
    bool hasLink() const { return first.present() || second.present(); }
    void give(const Link& link)
    {
        if (!first.edge)
            first = link;
        else
            second = link;
    }
};

double squaredDistance(const vec2f& p, const vec2f& q)
{
    const float dx = p.x - q.x;
    const float dy = p.y - q.y;
    return static_cast<double>(dx * dx + dy * dy);
}

} // namespace

bool PolygonPartitioner::coincide(const vec2f& p, const vec2f& q)
{
    const double c = squaredDistance(p, q);
    return c < (c + 1) * EpsilonF;
}

double PolygonPartitioner::collinearity(const vec2f& p, const vec2f& m, const vec2f& q)
{
    const double o = orient2d(p.x, p.y, m.x, m.y, q.x, q.y);
    return 4 * o * o / squaredDistance(p, q);
}

int CollinearityHelper::pushPoint(const vec2f& p)
{
    if (m_points.size() >= 3) {
        const vec2f q2 = m_points[m_points.size() - 2];
        const vec2f q1 = m_points.back();
        if (PolygonPartitioner::coincide(p, q2)) {
            m_points.pop_back();
            return 2;
        }
        if (PolygonPartitioner::collinearity(q2, q1, p) < 0.01) {
            m_points.back() = p;
            return 1;
        }
    }
    m_points.push_back(p);
    return 0;
}

double PolygonEdge::heightAt(double x) const
{
    if (std::fabs(start.x - end.x) < EpsilonF)
        return maxY;
    return start.y + (end.y - start.y) * (x - start.x) / (end.x - start.x);
}

void PolygonEdge::addIntersection(Intersection* crossing)
{
    if (crossing->vertexIndex == startIndex || crossing->vertexIndex == endIndex)
        return;
    if (swapped)
        crossings.push_front(crossing);
    else
        crossings.push_back(crossing);
}

PolygonPartitioner::PolygonPartitioner(Arena* arena, Points* points)
    : m_arena(arena)
    , m_points(points)
    , m_edges(ArenaAllocator<PolygonEdge>(arena))
    , m_intersections(ArenaAllocator<Intersection>(arena))
    , m_descriptors(ArenaAllocator<PolygonDescriptor>(arena))
{
    if (!allFinite(points->data(), points->size()))
        return;
    simplify();
    if (m_points->size() >= 3)
        buildEdges();
}

void PolygonPartitioner::simplify()
{
    Points& pts = *m_points;
    long i = static_cast<long>(pts.size()) - 3;
    while (i >= -2) {
        const long n = static_cast<long>(pts.size());
        if (n < 3)
            return;
        if (i > n - 3)
            i = n - 3;
        const long previous = ((i % n) + n) % n;
        const long middle = (((i + 1) % n) + n) % n;
        const long next = i + 2;
        if (previous == middle || middle == next) {
            --i;
            continue;
        }
        if (coincide(pts[previous], pts[next])) {
            const long hi = std::max(middle, next);
            const long lo = std::min(middle, next);
            pts.erase(pts.begin() + hi);
            pts.erase(pts.begin() + lo);
            --i;
        } else if (coincide(pts[next], pts[middle])) {
            pts.erase(pts.begin() + std::max(next, middle));
        } else if (coincide(pts[previous], pts[middle])) {
            pts.erase(pts.begin() + std::max(previous, middle));
        } else if (collinearity(pts[previous], pts[middle], pts[next]) < 0.1) {
            pts.erase(pts.begin() + middle);
            --i;
        } else {
            --i;
        }
    }
}

void PolygonPartitioner::buildEdges()
{
    const Points& pts = *m_points;
    const std::size_t n = pts.size();
    m_edges.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        PolygonEdge edge(m_arena);
        vec2d a = toDouble(pts[j]);
        vec2d b = toDouble(pts[(j + 1) % n]);
        if (b.x < a.x || (b.x == a.x && b.y < a.y)) {
            std::swap(a, b);
            edge.swapped = true;
        }
        edge.start = a;
        edge.end = b;
        edge.minY = std::min(a.y, b.y);
        edge.maxY = std::max(a.y, b.y);
        edge.startIndex = j;
        edge.endIndex = (j + 1) % n;
        m_edges.push_back(std::move(edge));
    }
    for (std::size_t j = 0; j < n; ++j) {
        m_edges[j].next = &m_edges[(j + 1) % n];
        m_edges[j].previous = &m_edges[(j + n - 1) % n];
    }
    int running = 0;
    bool changed = false;
    for (std::size_t j = 0; j + 1 < n; ++j) {
        const float dx = pts[j].x - pts[j + 1].x;
        int direction = 0;
        if (!(std::fabs(dx) < std::max(std::fabs(dx), 1.0f) * static_cast<float>(EpsilonF)))
            direction = dx > 0 ? 1 : -1;
        if (j == 0) {
            running = direction;
            continue;
        }
        if (direction == 0)
            continue;
        if (running == 0) {
            running = direction;
        } else if (direction != running) {
            changed = true;
            running = direction;
        }
    }
    m_monotone = !changed;
}

std::size_t PolygonPartitioner::partition(FillRule)
{
    if (m_edges.empty())
        return 0;
    Points& pts = *m_points;
    const std::size_t count = pts.size();
    ArenaVector<PseudoVertex> vertices(count, PseudoVertex{}, ArenaAllocator<PseudoVertex>(m_arena));
    for (std::size_t i = 0; i < count; ++i) {
        vertices[i].point = pts[i];
        vertices[i].index = i;
    }
    const std::size_t edgeCount = m_edges.size();
    for (std::size_t e = 0; e < edgeCount; ++e) {
        PolygonEdge& edge = m_edges[e];
        std::size_t t = edge.startIndex;
        for (Intersection* x : edge.crossings) {
            if (x->vertexIndex >= count)
                continue;
            vertices[t].give({&edge, edge.startIndex, x->vertexIndex});
            t = x->vertexIndex;
        }
        vertices[t].give({&edge, edge.startIndex, edge.endIndex});
        PseudoVertex& start = vertices[edge.startIndex];
        if (!start.second.edge) {
            PolygonEdge* before = &m_edges[(e + edgeCount - 1) % edgeCount];
            start.second = {before, before->startIndex, NoIndex};
        }
    }

    pts.clear();
    pts.reserve(count + 2 * m_intersections.size());
    ArenaVector<std::size_t> stack{ArenaAllocator<std::size_t>(m_arena)};
    ArenaVector<vec2f> loop{ArenaAllocator<vec2f>(m_arena)};
    ArenaVector<std::size_t> loopVertices{ArenaAllocator<std::size_t>(m_arena)};
    CollinearityHelper helper(m_arena);
    std::size_t lowest = 0;
    // Every link is used once; the bound only guards against a walk that cannot close.
    const std::size_t stepLimit = 4 * count + 16;

    for (;;) {
        while (!stack.empty() && !vertices[stack.back()].hasLink())
            stack.pop_back();
        std::size_t s;
        if (!stack.empty()) {
            s = stack.back();
        } else {
            while (lowest < count && !vertices[lowest].hasLink())
                ++lowest;
            if (lowest == count)
                break;
            s = lowest;
        }
        PseudoVertex& S = vertices[s];
        int w0;
        vec2f reference{0, 0};
        if (S.first.present()) {
            w0 = S.second.present() ? 0 : S.winding;
            if (S.second.edge)
                reference = toFloat(S.second.edge->outlineFirst());
        } else {
            w0 = S.winding;
            if (S.first.edge)
                reference = toFloat(S.first.edge->outlineFirst());
        }

        loop.clear();
        loopVertices.clear();
        loop.push_back(S.point);
        loopVertices.push_back(s);
        stack.push_back(s);
        std::size_t c = s;
        std::size_t v = s;
        int walkWinding = 0;
        int walkFlag = 0;
        for (std::size_t step = 0; step < stepLimit; ++step) {
            PseudoVertex& V = vertices[v];
            std::size_t next;
            if (!V.hasLink()) {
                next = V.index + 1;
            } else {
                const PseudoVertex& C = vertices[c];
                const std::size_t k = V.first.startIndex;
                Link* taken = &V.first;
                if (V.second.present() && (k == C.first.startIndex || k == C.second.startIndex))
                    taken = &V.second;
                if (!taken->present())
                    taken = taken == &V.first ? &V.second : &V.first;
                next = taken->next;
                taken->next = NoIndex;
                c = v;
            }
            if (next >= count)
                break;
            loop.push_back(vertices[next].point);
            loopVertices.push_back(next);
            if (loop.size() == 3) {
                const vec2f A = S.point;
                const vec2f B = loop[1];
                auto sideOf = [&](const vec2f& X) {
                    return (X.y - A.y) * B.x + (A.y - B.y) * X.x + (B.y - X.y) * A.x;
                };
                const bool outlineVertex = (S.first.edge && S.first.startIndex == s) ||
                                           (S.second.edge && S.second.startIndex == s);
                int stepWinding;
                if (outlineVertex) {
                    const vec2f P = S.second.edge ? toFloat(S.second.edge->start) : A;
                    const float value = sideOf(P);
                    if (value <= 0 || value != value) {
                        walkFlag = 1;
                        stepWinding = 1;
                    } else {
                        walkFlag = 0;
                        stepWinding = -1;
                    }
                } else if (sideOf(reference) > 0) {
                    stepWinding = S.flag == 0 ? -1 : -2;
                    walkFlag = 0;
                } else {
                    stepWinding = S.flag == 1 ? 1 : 2;
                    walkFlag = 1;
                }
                walkWinding = w0 + stepWinding;
                for (std::size_t k = 0; k < 3; ++k) {
                    vertices[loopVertices[k]].winding = walkWinding;
                    vertices[loopVertices[k]].flag = walkFlag;
                }
            } else if (loop.size() > 3) {
                vertices[next].winding = walkWinding;
                vertices[next].flag = walkFlag;
            }
            if (next == s)
                break;
            v = next;
        }
        loop.pop_back();

        const int winding = vertices[s].winding;
        if (winding != 1 && winding != -1)
            continue;
        helper.clear();
        const std::size_t written = pts.size();
        std::size_t first = written;
        long n = 0;
        for (const vec2f& p : loop) {
            switch (helper.pushPoint(p)) {
            case 0:
                pts.push_back(p);
                ++n;
                break;
            case 1:
                pts.back() = p;
                break;
            default:
                pts.pop_back();
                --n;
                break;
            }
        }
        if (n > 0) {
            const int r = helper.pushPoint(pts[first]);
            if (r == 1) {
                pts.pop_back();
                --n;
            } else if (r == 2 && n >= 2) {
                pts.resize(pts.size() - 2);
                n -= 2;
            }
        }
        if (n > 0 && pts.size() >= 2 && first + 2 < pts.size()) {
            const int r = helper.pushPoint(pts[first + 1]);
            if (r == 2) {
                first += 2;
                n -= 2;
            } else if (r == 1) {
                first += 1;
                n -= 1;
            }
        }
        if (n > 2)
            m_descriptors.push_back({first, static_cast<std::size_t>(n), winding});
        else
            pts.resize(written);
    }
    return m_descriptors.size();
}

std::pair<std::size_t, std::size_t> PolygonPartitioner::getSimplePolygon(std::size_t i) const
{
    if (m_descriptors.empty())
        return {0, m_points->size()};
    return {m_descriptors[i].first, m_descriptors[i].count};
}

} // namespace F2::renderer::canvas::path
