#include "f2/renderer/canvas/path/PathClipper.h"

#include <cmath>
#include <new>

namespace F2::renderer::canvas::path {
namespace {

void planes(const rect_t<float>& rect, details::Line out[4])
{
    out[0] = {1, 0, rect.left};
    out[1] = {0, -1, -rect.bottom};
    out[2] = {-1, 0, -rect.right};
    out[3] = {0, 1, rect.top};
}

float side(const details::Line& line, const vec2f& p)
{
    return line.a * p.x + line.b * p.y - line.c;
}

vec2f crossing(const details::Line& line, const vec2f& p, const vec2f& q)
{
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    // In double: the two products are exact there, which keeps cuts of huge coordinates close.
    const double e = static_cast<double>(p.y) * dx - static_cast<double>(dy) * p.x;
    const double den = static_cast<double>(line.a) * dx + static_cast<double>(line.b) * dy;
    const double x = (static_cast<double>(line.c) * dx - static_cast<double>(line.b) * e) / den;
    const double y = (static_cast<double>(line.a) * e + static_cast<double>(line.c) * dy) / den;
    return {static_cast<float>(x), static_cast<float>(y)};
}

using Point = Stroker::OutputPoint;

// Cuts lie on the rectangle up to rounding; pull the rounding back inside.
void clampInto(vec2f* points, std::size_t count, const rect_t<float>& rect)
{
    for (std::size_t i = 0; i < count; ++i) {
        points[i].x = std::fmin(std::fmax(points[i].x, rect.left), rect.right);
        points[i].y = std::fmin(std::fmax(points[i].y, rect.top), rect.bottom);
    }
}

Point strokeCut(const details::Line& line, const Point& a, const Point& b)
{
    const double dx = static_cast<double>(b.position.x) - a.position.x;
    const double dy = static_cast<double>(b.position.y) - a.position.y;
    const double e = dx * a.position.y - static_cast<double>(a.position.x) * dy;
    const double den = line.a * dx + line.b * dy;
    float t;
    if (std::fabs(dy) > std::fabs(dx)) {
        const float y = static_cast<float>((line.a * e + line.c * dy) / den);
        t = (y - a.position.y) / static_cast<float>(dy);
    } else {
        const float x = static_cast<float>((line.c * dx - line.b * e) / den);
        t = (x - a.position.x) / static_cast<float>(dx);
    }
    Point out;
    out.position = {a.position.x + t * (b.position.x - a.position.x), a.position.y + t * (b.position.y - a.position.y)};
    const float sa = a.distance > 0 ? 1.0f : -1.0f;
    const float sb = b.distance > 0 ? 1.0f : -1.0f;
    const float magnitude = std::fabs(a.distance) + t * (std::fabs(b.distance) - std::fabs(a.distance));
    out.distance = sa + t * (sb - sa) > 0 ? magnitude : -magnitude;
    out.width = a.width + t * (b.width - a.width);
    return out;
}

class IndexLookup {
public:
    IndexLookup(ArenaVector<Point>& points, ArenaVector<std::uint16_t>& indices) : m_points(points), m_indices(indices) {}

    // False when the plane's output passes the 16-bit index range.
    bool addPoint(std::uint32_t key, const Point& point)
    {
        if (m_lru.contains(key))
            return true;
        const std::size_t size = m_points.size();
        const std::size_t from = size > 8 ? size - 8 : 0;
        for (std::size_t i = from; i < size; ++i) {
            if (lengthSquared(m_points[i].position - point.position) < 1.1920929e-7f) {
                m_lru.insert(key, static_cast<std::uint16_t>(i));
                return true;
            }
        }
        if (m_next >= Stroker::MaxVertices)
            return false;
        m_lru.insert(key, static_cast<std::uint16_t>(m_next));
        ++m_next;
        m_points.push_back(point);
        return true;
    }

    void addTriangle(std::uint32_t k0, std::uint32_t k1, std::uint32_t k2)
    {
        const std::uint16_t a = m_lru.find(k0);
        const std::uint16_t b = m_lru.find(k1);
        const std::uint16_t c = m_lru.find(k2);
        if (a == b || b == c || a == c)
            return;
        m_indices.push_back(a);
        m_indices.push_back(b);
        m_indices.push_back(c);
    }

private:
    ArenaVector<Point>& m_points;
    ArenaVector<std::uint16_t>& m_indices;
    EdgesLRULookup<8> m_lru;
    std::size_t m_next = 0;
};

} // namespace

ArenaVector<vec2f> PathClipper::Clip(Arena* arena, const vec2f* points, std::size_t count, const rect_t<float>& rect)
{
    ArenaVector<vec2f> input{ArenaAllocator<vec2f>(arena)};
    if (count == 0 || !allFinite(points, count))
        return input;
    try {
        input.assign(points, points + count);
        ArenaVector<vec2f> output{ArenaAllocator<vec2f>(arena)};
        output.reserve(count);
        details::Line lines[4];
        planes(rect, lines);
        for (const details::Line& line : lines) {
            output.clear();
            vec2f previous = input.back();
            float previousSide = side(line, previous);
            for (const vec2f& current : input) {
                const float currentSide = side(line, current);
                const bool currentIn = currentSide > 0;
                const bool previousIn = previousSide > 0;
                if (currentIn != previousIn)
                    output.push_back(crossing(line, previous, current));
                if (currentIn)
                    output.push_back(current);
                previous = current;
                previousSide = currentSide;
            }
            input.swap(output);
            if (input.empty())
                return input;
        }
        clampInto(input.data(), input.size(), rect);
        return input;
    } catch (const std::bad_alloc&) {
        return ArenaVector<vec2f>{ArenaAllocator<vec2f>(arena)};
    }
}

Stroker::Stroke PathClipper::ClipStroke(Arena* arena, const Stroker::Stroke& stroke, const rect_t<float>& rect)
{
    Stroker::Stroke result(arena);
    result.width = 0;
    result.strip = false;
    try {
        ArenaVector<Point> points(stroke.vertices.begin(), stroke.vertices.end(), ArenaAllocator<Point>(arena));
        ArenaVector<std::uint16_t> triangles{ArenaAllocator<std::uint16_t>(arena)};
        const auto& s = stroke.indices;
        if (s.size() >= 3) {
            triangles.reserve((s.size() - 2) * 3);
            for (std::size_t i = 0; i + 2 < s.size(); ++i) {
                if (s[i] >= points.size() || s[i + 1] >= points.size() || s[i + 2] >= points.size())
                    continue;
                if (i % 2 == 0) {
                    triangles.insert(triangles.end(), {s[i], s[i + 1], s[i + 2]});
                } else {
                    triangles.insert(triangles.end(), {s[i + 2], s[i + 1], s[i]});
                }
            }
        }
        details::Line lines[4];
        planes(rect, lines);
        for (const details::Line& line : lines) {
            ArenaVector<Point> outPoints{ArenaAllocator<Point>(arena)};
            ArenaVector<std::uint16_t> outIndices{ArenaAllocator<std::uint16_t>(arena)};
            outPoints.reserve(points.size());
            outIndices.reserve(triangles.size());
            IndexLookup lookup(outPoints, outIndices);
            using L = EdgesLRULookup<8>;
            for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
                const std::uint16_t v[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
                bool in[3];
                int inside = 0;
                for (int k = 0; k < 3; ++k) {
                    in[k] = side(line, points[v[k]].position) >= 0; // NaN compares false: outside
                    inside += in[k];
                }
                bool ok = true;
                if (inside == 3) {
                    for (int k = 0; k < 3; ++k)
                        ok = ok && lookup.addPoint(L::key(v[k], v[k]), points[v[k]]);
                    if (ok)
                        lookup.addTriangle(L::key(v[0], v[0]), L::key(v[1], v[1]), L::key(v[2], v[2]));
                } else if (inside == 2) {
                    const int o = !in[0] ? 0 : (in[1] ? 2 : 1);
                    const std::uint16_t O = v[o];
                    const std::uint16_t N = v[(o + 1) % 3];
                    const std::uint16_t P = v[(o + 2) % 3];
                    ok = lookup.addPoint(L::key(P, P), points[P]) &&
                         lookup.addPoint(L::key(P, O), strokeCut(line, points[P], points[O])) &&
                         lookup.addPoint(L::key(O, N), strokeCut(line, points[O], points[N])) &&
                         lookup.addPoint(L::key(N, N), points[N]);
                    if (ok) {
                        lookup.addTriangle(L::key(P, P), L::key(P, O), L::key(N, N));
                        lookup.addTriangle(L::key(P, O), L::key(O, N), L::key(N, N));
                    }
                } else if (inside == 1) {
                    const int i = in[0] ? 0 : (in[1] ? 1 : 2);
                    const std::uint16_t I = v[i];
                    const std::uint16_t N = v[(i + 1) % 3];
                    const std::uint16_t P = v[(i + 2) % 3];
                    ok = lookup.addPoint(L::key(I, I), points[I]) &&
                         lookup.addPoint(L::key(I, N), strokeCut(line, points[I], points[N])) &&
                         lookup.addPoint(L::key(I, P), strokeCut(line, points[I], points[P]));
                    if (ok)
                        lookup.addTriangle(L::key(I, I), L::key(I, N), L::key(I, P));
                }
                if (!ok)
                    return result;
            }
            points.swap(outPoints);
            triangles.swap(outIndices);
        }
        for (Point& p : points)
            clampInto(&p.position, 1, rect);
        result.vertices.swap(points);
        result.indices.swap(triangles);
    } catch (const std::bad_alloc&) {
        result.vertices.clear();
        result.indices.clear();
    }
    return result;
}

} // namespace F2::renderer::canvas::path
