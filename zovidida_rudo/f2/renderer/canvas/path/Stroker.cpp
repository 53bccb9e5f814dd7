#include "f2/renderer/canvas/path/Stroker.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "f2/renderer/canvas/path/Predicates.h"

namespace F2::renderer::canvas::path {
namespace {

constexpr double CcwLimit = 2.220446049250313e-16;
constexpr float Epsilon23 = 1.1920929e-7f;
// The dash walk gives up after this many pattern entries on one run: a pattern that small
// against a path that long is far beyond what the strip could index anyway.
constexpr std::size_t DashStepLimit = 1u << 18;

vec2f rotate(const vec2f& v, float c, float s)
{
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

bool isCcw(Stroker::PointType t)
{
    return t == Stroker::PointType::JoinCcw || t == Stroker::PointType::DegenerateJoinCcw;
}

// Intersection of the lines a1 + t*d1 and a2 + u*d2, in double.
vec2f intersect(const vec2f& a1, const vec2f& d1, const vec2f& a2, const vec2f& d2)
{
    const double den = static_cast<double>(d1.x) * d2.y - static_cast<double>(d1.y) * d2.x;
    const double wx = static_cast<double>(a2.x) - a1.x;
    const double wy = static_cast<double>(a2.y) - a1.y;
    const double t = (wx * d2.y - wy * d2.x) / den;
    return {static_cast<float>(a1.x + t * d1.x), static_cast<float>(a1.y + t * d1.y)};
}

// Where the line through p along d meets {x : x.n = c}, in double.
vec2f onCutLine(const vec2f& p, const vec2f& d, const vec2f& n, double c)
{
    const double pn = static_cast<double>(p.x) * n.x + static_cast<double>(p.y) * n.y;
    const double dn = static_cast<double>(d.x) * n.x + static_cast<double>(d.y) * n.y;
    const double a = (c - pn) / dn;
    return {static_cast<float>(p.x + a * d.x), static_cast<float>(p.y + a * d.y)};
}

} // namespace

Stroker::Stroker(Arena* arena, const rect_t<float>& visibleRect, const Pen& pen, float scale, float minimumWidth,
                 const vec2f* points, std::size_t count, bool closed)
    : m_arena(arena)
    , m_color(pen.color)
    , m_dashPattern(pen.dashPattern)
    , m_dashOffset(pen.dashOffset)
    , m_miterLimit(pen.miterLimit)
    , m_width(pen.width)
    , m_style(pen.style)
    , m_cap(pen.capStyle)
    , m_join(pen.joinStyle)
    , m_colorSource(pen.colorSource)
    , m_adaptiveDash(pen.adaptiveDash)
    , m_baseWidth(std::max(pen.width * scale, minimumWidth))
    , m_fullWidth(m_baseWidth + 0.5f)
    , m_dashScale(std::max(pen.width, minimumWidth) * scale)
    , m_points(ArenaAllocator<StrokePoint>(arena))
    , m_closed(closed)
{
    exactinit();
    if (count < 2 || !points || !allFinite(points, count) || !std::isfinite(m_fullWidth) || !(m_fullWidth > 0)) {
        m_refused = true;
        return;
    }
    try {
        classify(visibleRect, points, count, closed);
    } catch (const std::bad_alloc&) {
        m_refused = true;
    }
}

float Stroker::getScreenSpaceContourLength(const vec2f* points, std::size_t count) const
{
    float length = 0;
    for (std::size_t k = 0; k + 1 < count; ++k)
        length += std::sqrt(lengthSquared(points[k + 1] - points[k]));
    if (m_closed && count > 1)
        length += std::sqrt(lengthSquared(points[0] - points[count - 1]));
    return length;
}

float Stroker::getAdaptiveDashWidth(float length) const
{
    const float s = m_dashScale;
    const std::size_t n = m_dashPattern.size();
    float sum = 0;
    for (float e : m_dashPattern)
        sum += e;
    const float period = sum * s;
    const float first = n % 2 ? 0.0f : m_dashPattern[0] * s;
    const float steps = std::floor((length - first) / period);
    const long long k = steps > 0 && steps < 1e9f ? static_cast<long long>(steps) : 0;
    float fitted = static_cast<float>(k) * period;
    std::size_t i = 0;
    std::size_t guard = 0;
    while (length > fitted && guard++ < DashStepLimit) {
        const std::size_t j = (i + 1) % n;
        const float ei = m_dashPattern[i] * s;
        const float ej = m_dashPattern[j] * s;
        if (fitted + ei + ej >= length) {
            fitted += ei;
            break;
        }
        fitted += ei + ej;
        i = j == 0 ? 0 : (j + 1) % n;
    }
    if (!(fitted > 0))
        return s;
    return length * s / fitted;
}

std::size_t Stroker::getPointsInArc(float radius, float startAngle, float endAngle) const
{
    const float n = std::ceil((endAngle - startAngle) * radius * 0.5f) + 1.0f;
    if (!std::isfinite(n) || n < 0 || n >= 18446744073709551616.0f)
        return 3;
    const std::size_t odd = static_cast<std::size_t>(n) | 1u;
    return odd < 5 ? 3 : odd;
}

void Stroker::classify(const rect_t<float>& rect, const vec2f* p, std::size_t n, bool closed)
{
    // A pattern that cannot advance (no positive length, or a broken entry) strokes solid.
    bool usable = m_dashPattern.size() >= 2;
    float sum = 0;
    for (float e : m_dashPattern) {
        if (!std::isfinite(e) || e < 0)
            usable = false;
        sum += e;
    }
    if (!(sum > 0) || !std::isfinite(sum) || !std::isfinite(m_dashScale) || !(m_dashScale > 0))
        usable = false;

    if (!usable) {
        addPoint(closed ? PointType::Interior : PointType::Start, closed ? p[n - 1] : p[0], p[0], p[1], 0);
        for (std::size_t k = 1; k + 1 < n; ++k)
            addPoint(PointType::Interior, p[k - 1], p[k], p[k + 1], 0);
        addPoint(closed ? PointType::Interior : PointType::End, p[n - 2], p[n - 1], closed ? p[0] : p[n - 1], 0);
        return;
    }

    m_dashed = true;
    float sigma = m_dashScale;
    float start = m_dashOffset * m_dashScale;
    if (m_adaptiveDash) {
        sigma = getAdaptiveDashWidth(getScreenSpaceContourLength(p, n));
        start = 0;
    }
    const float period = sum * sigma;
    if (!std::isfinite(start) || !(period > 0) || !std::isfinite(period)) {
        start = 0;
    } else {
        start = std::fmod(start, period);
        if (start < 0)
            start += period;
    }
    std::size_t i = 0;
    float entryEnd = m_dashPattern[0] * sigma;
    std::size_t guard = 0;
    while (start >= entryEnd && guard++ < 2 * m_dashPattern.size() + 2) {
        i = (i + 1) % m_dashPattern.size();
        entryEnd += m_dashPattern[i] * sigma;
    }
    m_dashStart = start;
    processDashes(rect, p, n, i, entryEnd, sigma);
}

void Stroker::processDashes(const rect_t<float>& rect, const vec2f* p, std::size_t n, std::size_t index,
                            float entryEnd, float sigma)
{
    const std::size_t entries = m_dashPattern.size();
    float pos = m_dashStart;
    bool on = index % 2 == 0;
    bool open = false;
    const float margin = 0.5f * sigma;
    auto visible = [&](const vec2f& a, const vec2f& b) {
        const float left = std::min(a.x, b.x) - margin;
        const float right = std::max(a.x, b.x) + margin;
        const float top = std::min(a.y, b.y) - margin;
        const float bottom = std::max(a.y, b.y) + margin;
        return left <= rect.right && rect.left <= right && top <= rect.bottom && rect.top <= bottom;
    };
    const std::size_t segments = m_closed ? n : n - 1;
    std::size_t steps = 0;
    vec2f current = p[0];
    for (std::size_t k = 0; k < segments; ++k) {
        const vec2f q = p[(k + 1) % n];
        const vec2f afterQ = p[(k + 2) % n];
        // Dashed closed runs end their last piece at the first point rather than joining it
        // to the first piece, which may lie across a gap.
        const bool last = k + 1 == segments;
        const PointType endType = last ? PointType::End : PointType::Interior;
        float remaining = std::sqrt(lengthSquared(q - current));
        if (!(remaining > 0)) {
            current = q;
            continue;
        }
        while (remaining > 0) {
            if (++steps > DashStepLimit) {
                m_refused = true;
                return;
            }
            const float r = entryEnd - pos;
            if (r >= remaining) {
                if (on && (open || visible(current, q))) {
                    if (!open)
                        addPoint(PointType::Start, current, current, q, 0);
                    addPoint(endType, current, q, afterQ, 0);
                    open = endType != PointType::End;
                }
                pos += remaining;
                remaining = 0;
            } else {
                const float t = r / remaining;
                const vec2f x = current + (q - current) * t;
                if (on && (open || visible(current, x))) {
                    if (!open)
                        addPoint(PointType::Start, current, current, q, 0);
                    addPoint(PointType::End, current, x, q, 0);
                }
                open = false;
                current = x;
                index = (index + 1) % entries;
                remaining -= r;
                pos += r;
                entryEnd += m_dashPattern[index] * sigma;
                on = index % 2 == 0;
            }
            if (m_refused)
                return;
        }
        current = q;
    }
}

void Stroker::addPoint(PointType type, const vec2f& previous, const vec2f& current, const vec2f& next, std::size_t depth)
{
    if (m_points.size() >= MaxVertices) {
        m_refused = true;
        return;
    }
    const float hw = m_fullWidth * 0.5f;
    StrokePoint point;
    point.position = current;
    point.type = type;
    if (type == PointType::Start) {
        point.direction = robustNormal(next - current);
        point.positiveExtent = hw;
        point.negativeExtent = -hw;
        m_points.push_back(point);
        return;
    }
    if (type == PointType::End) {
        point.direction = robustNormal(current - previous);
        point.positiveExtent = hw;
        point.negativeExtent = -hw;
        m_points.push_back(point);
        return;
    }
    const double o = orient2d(previous.x, previous.y, current.x, current.y, next.x, next.y);
    const bool ccw = o > CcwLimit;
    const vec2f c = next - previous;
    const float c2 = lengthSquared(c);
    if (4 * hw * hw > c2 || 4 * o * o / c2 < 0.25) {
        const float along = dot(c, current - previous);
        if (-Epsilon23 < along && along < c2 + Epsilon23) {
            point.direction = robustNormal(current - previous);
            point.positiveExtent = hw;
            point.negativeExtent = -hw;
            point.type = ccw ? PointType::JoinCcw : PointType::Join;
        } else {
            const vec2f h = current - (previous + next) * 0.5f;
            point.direction = robustUnit(h);
            const float length = robustLength(h);
            point.positiveExtent = length;
            point.negativeExtent = -length;
            point.type = ccw ? PointType::DegenerateJoinCcw : PointType::DegenerateJoin;
        }
        m_points.push_back(point);
        return;
    }
    const vec2f d1 = current - previous;
    const vec2f d2 = next - current;
    const vec2f m1 = robustNormal(d1);
    const vec2f m2 = robustNormal(d2);
    const vec2f plus = intersect(previous + m1 * hw, d1, current + m2 * hw, d2);
    const vec2f minus = intersect(previous - m1 * hw, d1, current - m2 * hw, d2);
    const float lPlus = robustLength(plus - current);
    const float lMinus = robustLength(minus - current);
    const float inner = ccw ? lPlus : lMinus;
    const float a1 = std::sqrt(lengthSquared(d1));
    const float a2 = std::sqrt(lengthSquared(d2));
    if (inner > hw + std::min(a1, a2) && depth <= 1) {
        if (a1 > a2) {
            const vec2f x = previous + robustUnit(d1) * (a1 - a2);
            addPoint(type, previous, x, current, depth + 1);
            addPoint(type, x, current, next, depth + 1);
        } else {
            const vec2f x = next - robustUnit(d2) * (a2 - a1);
            addPoint(type, previous, current, x, depth + 1);
            addPoint(type, current, x, next, depth + 1);
        }
        return;
    }
    point.direction = robustUnit(plus - current);
    point.positiveExtent = lPlus;
    point.negativeExtent = -lMinus;
    point.type = ccw ? PointType::JoinCcw : PointType::Join;
    m_points.push_back(point);
}

void Stroker::emit(Stroke* stroke, const vec2f& position, float distance, float width) const
{
    stroke->vertices.push_back({position, distance, width});
}

void Stroker::preallocateTargetArrays(Stroke* stroke) const
{
    const float w = m_fullWidth;
    const std::size_t na = getPointsInArc(w, 0, 3.1415927f);
    const std::size_t nc = m_cap == CapStyle::Round ? na : 2;
    std::size_t v = 0;
    std::size_t i = 0;
    for (const StrokePoint& p : m_points) {
        switch (p.type) {
        case PointType::Start:
            v += nc;
            i += nc;
            break;
        case PointType::End:
            v += nc;
            i += nc + 2;
            break;
        default: {
            const float outer = p.type == PointType::Join ? p.positiveExtent : -p.negativeExtent;
            if (m_join == JoinStyle::Round) {
                v += na + 1;
                i += 2 * (na + 1);
            } else if (m_join == JoinStyle::Bevel) {
                v += 3;
                i += 4;
            } else if (w * m_miterLimit >= outer) {
                v += 2;
                i += 2;
            } else {
                v += 3;
                i += 4;
            }
        }
        }
    }
    if (m_closed)
        i += 2;
    v = std::min(v, MaxVertices);
    i = std::min(i, 4 * MaxVertices);
    if (stroke->vertices.capacity() < v)
        stroke->vertices.reserve(v);
    if (stroke->indices.capacity() < i + 2)
        stroke->indices.reserve(i + 2);
}

Stroker::Stroke Stroker::stroke() const
{
    Stroke result(m_arena);
    result.width = m_fullWidth;
    result.strip = true;
    if (m_refused || m_points.empty())
        return result;
    try {
        preallocateTargetArrays(&result);
        for (std::size_t k = 0; k < m_points.size(); ++k) {
            if (k > 0)
                m_runningDistance += std::sqrt(lengthSquared(m_points[k].position - m_points[k - 1].position));
            switch (m_points[k].type) {
            case PointType::Start:
            case PointType::End:
                handleStartEnd(&result, m_points[k]);
                break;
            case PointType::Join:
            case PointType::JoinCcw:
                handleBevel(&result, k);
                break;
            default:
                handleBevelDegenerate(&result, k);
                break;
            }
            if (result.vertices.size() > MaxVertices)
                break;
        }
        if (m_closed && !m_dashed && result.vertices.size() >= 2) {
            result.indices.push_back(0);
            result.indices.push_back(1);
        }
    } catch (const std::bad_alloc&) {
        result.vertices.clear();
    }
    m_runningDistance = 1.0f;
    // Past 16-bit indices the strip would wrap onto unrelated vertices: draw nothing instead.
    if (result.vertices.size() > MaxVertices || result.vertices.empty()) {
        result.vertices.clear();
        result.indices.clear();
    }
    return result;
}

void Stroker::handleStartEnd(Stroke* stroke, const StrokePoint& point) const
{
    const std::size_t base = stroke->vertices.size();
    const auto index = [](std::size_t i) { return static_cast<std::uint16_t>(i); };
    const float width = point.positiveExtent - point.negativeExtent;
    const float d = m_runningDistance;
    const bool start = point.type == PointType::Start;
    if (start && base > 0 && !stroke->indices.empty()) {
        stroke->indices.push_back(stroke->indices.back());
        stroke->indices.push_back(index(base));
    }
    const vec2f negative = point.position + point.direction * point.negativeExtent;
    const vec2f positive = point.position + point.direction * point.positiveExtent;
    switch (m_cap) {
    default: // an unknown cap ends flat: without a cross-section the strip would run on across the gap
    case CapStyle::Flat:
    case CapStyle::Square: {
        vec2f shift{0, 0};
        if (m_cap == CapStyle::Square) {
            const vec2f t{point.direction.y, -point.direction.x};
            const float hw = m_fullWidth * 0.5f;
            shift = start ? t * -hw : t * hw;
        }
        emit(stroke, negative + shift, -d, width);
        emit(stroke, positive + shift, d, width);
        stroke->indices.push_back(index(base));
        stroke->indices.push_back(index(base + 1));
        break;
    }
    case CapStyle::Round: {
        const std::size_t n = getPointsInArc(m_fullWidth, 0, 3.1415927f);
        float step = static_cast<float>(3.141592653589793 / static_cast<double>(n - 1));
        if (start)
            step = -step;
        const float c = std::cos(step);
        const float s = std::sin(step);
        const std::size_t half = n / 2;
        vec2f arm = point.direction * point.negativeExtent;
        emit(stroke, negative, -d, width);
        for (std::size_t j = 1; j + 1 < n; ++j) {
            arm = rotate(arm, c, s);
            emit(stroke, point.position + arm, j <= half ? -d : d, width);
        }
        emit(stroke, positive, d, width);
        const std::size_t mid = base + half;
        if (start) {
            stroke->indices.push_back(index(mid));
            for (std::size_t j = 1; j <= half; ++j) {
                stroke->indices.push_back(index(mid - j));
                stroke->indices.push_back(index(mid + j));
            }
        } else {
            for (std::size_t j = 0; j < half; ++j) {
                stroke->indices.push_back(index(base + j));
                stroke->indices.push_back(index(base + n - 1 - j));
            }
            stroke->indices.push_back(index(mid));
        }
        break;
    }
    }
}

void Stroker::handleBevel(Stroke* stroke, std::size_t k) const
{
    const std::size_t n = m_points.size();
    const StrokePoint& current = m_points[k];
    const StrokePoint& previous = m_points[(k + n - 1) % n];
    const StrokePoint& next = m_points[(k + 1) % n];
    const vec2f u1 = robustUnit(previous.position - current.position);
    const vec2f u2 = robustUnit(next.position - current.position);
    const double cosine = static_cast<double>(u1.x) * u2.x + static_cast<double>(u1.y) * u2.y;
    const float g = static_cast<float>(0.5 * m_fullWidth * std::sqrt(std::max(0.0, 1.0 - cosine) * 0.5));
    const float h = current.type == PointType::Join ? -current.negativeExtent : current.positiveExtent;
    switch (m_join) {
    case JoinStyle::Round:
        handleRoundJoin(stroke, previous, current, next);
        break;
    case JoinStyle::Bevel:
        handleRectJoin(stroke, previous, next, current, h + g);
        break;
    default:
        handleRectJoin(stroke, previous, next, current, std::max(m_fullWidth * m_miterLimit, h + g));
        break;
    }
}

void Stroker::handleRectJoin(Stroke* stroke, const StrokePoint& previous, const StrokePoint& next,
                             const StrokePoint& current, float limit) const
{
    const std::size_t base = stroke->vertices.size();
    const auto index = [](std::size_t i) { return static_cast<std::uint16_t>(i); };
    const float d = m_runningDistance;
    const vec2f dir = current.direction;
    const vec2f plus = current.position + dir * current.positiveExtent;
    const vec2f minus = current.position + dir * current.negativeExtent;
    auto plain = [&] {
        stroke->indices.push_back(index(base));
        stroke->indices.push_back(index(base + 1));
        emit(stroke, minus, -d, m_fullWidth);
        emit(stroke, plus, d, m_fullWidth);
    };
    if (!(0.5f + limit < current.positiveExtent - current.negativeExtent)) {
        plain();
        return;
    }
    const vec2f t1 = current.position - previous.position;
    const vec2f t2 = next.position - current.position;
    const bool cw = current.type == PointType::Join;
    const vec2f cutPoint = cw ? minus + dir * limit : plus - dir * limit;
    const double c = static_cast<double>(cutPoint.x) * dir.x + static_cast<double>(cutPoint.y) * dir.y;
    const vec2f through = cw ? plus : minus;
    const vec2f x1 = onCutLine(through, t1, dir, c);
    const vec2f x2 = onCutLine(through, t2, dir, c);
    if (!isFinite(x1) || !isFinite(x2)) {
        plain();
        return;
    }
    if (cw) {
        const float width = limit - current.negativeExtent;
        stroke->indices.insert(stroke->indices.end(), {index(base), index(base + 1), index(base), index(base + 2)});
        emit(stroke, minus, -d, width);
        emit(stroke, x1, d, width);
        emit(stroke, x2, d, width);
    } else {
        const float width = current.positiveExtent + limit;
        stroke->indices.insert(stroke->indices.end(),
                               {index(base), index(base + 1), index(base + 2), index(base + 1)});
        emit(stroke, x1, -d, width);
        emit(stroke, plus, d, width);
        emit(stroke, x2, -d, width);
    }
}

void Stroker::handleBevelDegenerate(Stroke* stroke, std::size_t k) const
{
    const std::size_t n = m_points.size();
    const StrokePoint& current = m_points[k];
    const StrokePoint& previous = m_points[(k + n - 1) % n];
    const StrokePoint& next = m_points[(k + 1) % n];
    const float limit = std::min({m_miterLimit * m_fullWidth, robustLength(previous.position - current.position),
                                  robustLength(next.position - current.position)});
    handleRectJoinDegenerate(stroke, current, limit);
}

void Stroker::handleRectJoinDegenerate(Stroke* stroke, const StrokePoint& current, float limit) const
{
    const std::size_t base = stroke->vertices.size();
    const float d = m_runningDistance;
    const float hw = m_fullWidth * 0.5f;
    const vec2f tip = current.position + current.direction * limit;
    const vec2f e = vec2f{-current.direction.y, current.direction.x} * hw;
    const bool ccw = isCcw(current.type);
    emit(stroke, tip - e, ccw ? d : -d, m_fullWidth);
    emit(stroke, tip + e, ccw ? -d : d, m_fullWidth);
    stroke->indices.push_back(static_cast<std::uint16_t>(ccw ? base + 1 : base));
    stroke->indices.push_back(static_cast<std::uint16_t>(ccw ? base : base + 1));
}

void Stroker::handleRoundJoin(Stroke* stroke, const StrokePoint& previous, const StrokePoint& current,
                              const StrokePoint& next) const
{
    const std::size_t base = stroke->vertices.size();
    const auto index = [](std::size_t i) { return static_cast<std::uint16_t>(i); };
    const float d = m_runningDistance;
    const float w = m_fullWidth;
    const float width = current.positiveExtent - current.negativeExtent;
    const bool cw = current.type == PointType::Join;
    const float sigma = cw ? -1.0f : 1.0f;
    const vec2f inner = current.position + current.direction * (cw ? current.negativeExtent : current.positiveExtent);
    const vec2f d1 = current.position - previous.position;
    const vec2f d2 = next.position - current.position;
    const vec2f m1 = robustUnit(vec2f{-d1.y, d1.x} * sigma);
    const vec2f m2 = robustUnit(vec2f{-d2.y, d2.x} * sigma);
    const vec2f a = inner - m1 * w;
    const vec2f b = inner - m2 * w;
    // Rounding can push the cosine of nearly parallel directions past 1.
    const float cosine = std::clamp(dot(a - inner, b - inner) / (w * w), -1.0f, 1.0f);
    const float theta = std::acos(cosine);
    const std::size_t n = getPointsInArc(w, 0, theta);
    float step = theta / static_cast<float>(n - 1);
    if (cw)
        step = -step;
    const float c = std::cos(step);
    const float s = std::sin(step);
    const std::size_t innerIndex = cw ? base : base + 1;
    if (cw) {
        emit(stroke, inner, -d, width);
        emit(stroke, a, d, width);
    } else {
        emit(stroke, a, -d, width);
        emit(stroke, inner, d, width);
    }
    stroke->indices.push_back(index(base));
    stroke->indices.push_back(index(base + 1));
    vec2f arm = a - inner;
    for (std::size_t j = 1; j < n; ++j) {
        vec2f position;
        if (j + 1 < n) {
            arm = rotate(arm, c, s);
            position = inner + arm;
        } else {
            position = b;
        }
        const std::size_t added = stroke->vertices.size();
        emit(stroke, position, cw ? d : -d, width);
        if (cw) {
            stroke->indices.push_back(index(innerIndex));
            stroke->indices.push_back(index(added));
        } else {
            stroke->indices.push_back(index(added));
            stroke->indices.push_back(index(innerIndex));
        }
    }
}

} // namespace F2::renderer::canvas::path
