#include "f2/renderer/canvas/path/PathBuilder.h"

#include <cmath>
#include <new>

#include "f2/renderer/canvas/path/Bezier.h"

namespace F2::renderer::canvas::path {
namespace {

constexpr float TwoPi = 6.2831855f;

vec2f normalise(const vec2f& v)
{
    const float length = std::sqrt(lengthSquared(v));
    return v / length;
}

vec2f onEllipse(const vec2f& centre, float rx, float ry, float angle)
{
    return {centre.x + std::cos(angle) * rx, centre.y - std::sin(angle) * ry};
}

float normaliseAngle(float angle)
{
    if (angle < -TwoPi || angle > TwoPi)
        angle = std::fmod(angle, TwoPi);
    return angle;
}

} // namespace

void PathBuilder::clear()
{
    m_subPath = nullptr;
    m_pendingFill = nullptr;
    m_pendingStroke = nullptr;
}

void PathBuilder::beginPath()
{
    if (m_subPath) {
        m_subPath->reset();
        return;
    }
    try {
        m_subPath = arenaNew<SubPath>(m_arena, m_host, m_arena);
    } catch (const std::bad_alloc&) {
        m_subPath = nullptr;
    }
}

void PathBuilder::submitSubPath()
{
    if (!m_subPath || m_subPath->points.empty())
        return;
    if (!m_subPath->finished)
        m_subPath->closePath(false, 0, 0);
    finalizeSubPath();
}

void PathBuilder::endPath()
{
    submitSubPath();
    if (m_pendingFill)
        m_host->insertCommand(m_pendingFill);
    if (m_pendingStroke)
        m_host->insertCommand(m_pendingStroke);
    m_pendingFill = nullptr;
    m_pendingStroke = nullptr;
}

void PathBuilder::moveTo(const vec2f& p)
{
    submitSubPath();
    m_current = p;
}

void PathBuilder::addToSubPath(const vec2f& p)
{
    if (m_subPath->points.empty())
        m_subPath->addPoint(m_current);
    m_subPath->addPoint(p);
    m_current = p;
}

void PathBuilder::lineTo(const vec2f& p)
{
    if (!m_subPath)
        return;
    addToSubPath(p);
}

void PathBuilder::line(const vec2f& from, const vec2f& to)
{
    submitSubPath();
    m_current = from;
    lineTo(to);
    submitSubPath();
}

void PathBuilder::quadraticTo(const vec2f& control, const vec2f& end)
{
    Bezier::quadratic(this, m_current, control, end, 0);
}

void PathBuilder::quadratic(const vec2f& start, const vec2f& control, const vec2f& end)
{
    submitSubPath();
    m_current = start;
    quadraticTo(control, end);
    submitSubPath();
}

void PathBuilder::cubicTo(const vec2f& c1, const vec2f& c2, const vec2f& end)
{
    Bezier::cubic(this, m_current, c1, c2, end, 0, 0);
}

void PathBuilder::cubic(const vec2f& start, const vec2f& c1, const vec2f& c2, const vec2f& end)
{
    submitSubPath();
    m_current = start;
    cubicTo(c1, c2, end);
    submitSubPath();
}

void PathBuilder::arcTo(const vec2f& tangent, const vec2f& end)
{
    const vec2f p = m_current;
    if (!isFinite(p) || !isFinite(tangent) || !isFinite(end))
        return;
    const vec2f d = end - p;
    const vec2f u = normalise(tangent);
    const float radius = lengthSquared(d) / (2 * (d.x * u.y - d.y * u.x));
    if (!std::isfinite(radius))
        return;
    const vec2f centre{p.x + radius * u.y, p.y - radius * u.x};
    const float s = radius > 0 ? 1.0f : -1.0f;
    const float r = std::fabs(radius);
    vec2f q = centre + normalise(p + u - centre) * r;
    vec2f n = normalise(q - centre);
    vec2f t = vec2f{n.y, -n.x} * s;
    // About one unit of arc per step; the bound keeps a huge circle from taking forever.
    for (std::size_t step = 0; lengthSquared(q - end) - 2 >= 1.1920929e-7f && step < MaxArcSegments; ++step) {
        if (!isFinite(q))
            break;
        if (m_subPath)
            addToSubPath(q);
        else
            m_current = q;
        n = normalise(q + t - centre);
        q = centre + n * r;
        t = vec2f{n.y, -n.x} * s;
    }
    if (m_subPath)
        addToSubPath(end);
}

void PathBuilder::arc(const vec2f& start, const vec2f& tangent, const vec2f& end)
{
    submitSubPath();
    m_current = start;
    arcTo(tangent, end);
    submitSubPath();
}

void PathBuilder::ellipse(const vec2f& centre, float rx, float ry, float angle0, float angle1)
{
    if (!std::isfinite(angle0) || !std::isfinite(angle1) || !std::isfinite(rx) || !std::isfinite(ry) ||
        !isFinite(centre))
        return;
    float a0 = normaliseAngle(angle0);
    float a1 = normaliseAngle(angle1);
    if (a0 > a1)
        std::swap(a0, a1);
    submitSubPath();
    m_current = onEllipse(centre, rx, ry, a0);
    ellipseArc(centre, rx, ry, a0, a1);
    submitSubPath();
}

void PathBuilder::ellipseArc(const vec2f& centre, float rx, float ry, float angle0, float angle1)
{
    if (!(rx > 0) || !(ry > 0) || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(angle0) ||
        !std::isfinite(angle1) || !isFinite(centre))
        return;
    const float penWidth = m_host->pen().width;
    const float count = std::ceil(std::max((rx + ry - 2 * penWidth) * 3, 0.0f) * (angle1 - angle0) / TwoPi * 0.5f);
    std::size_t segments = 3;
    if (std::isfinite(count) && count >= 4)
        segments = count >= static_cast<float>(MaxArcSegments) ? MaxArcSegments : static_cast<std::size_t>(count);
    for (std::size_t i = 1; i < segments; ++i) {
        const vec2f p = onEllipse(centre, rx, ry, angle0 + static_cast<float>(i) * (angle1 - angle0) / segments);
        if (m_subPath)
            addToSubPath(p);
        else
            m_current = p;
    }
    const vec2f last = onEllipse(centre, rx, ry, angle1);
    if (m_subPath)
        addToSubPath(last);
    else
        m_current = last;
}

void PathBuilder::rectangle(const rect_t<float>& r)
{
    submitSubPath();
    m_current = {r.left, r.top};
    lineTo({r.right, r.top});
    lineTo({r.right, r.bottom});
    lineTo({r.left, r.bottom});
    if (!m_subPath)
        return;
    m_subPath->closePath(true, 0, 0);
    finalizeSubPath();
}

void PathBuilder::roundRectangle(const rect_t<float>& r, float rx, float ry)
{
    if (!std::isfinite(rx) || !std::isfinite(ry))
        return;
    if (std::fabs(rx) < 2.3841858e-7f && std::fabs(ry) < 2.3841858e-7f) {
        rectangle(r);
        return;
    }
    const float w = r.right - r.left;
    const float h = r.bottom - r.top;
    const float cx = w <= 2 * rx ? w / 2 : rx;
    const float cy = h <= 2 * ry ? h / 2 : ry;
    submitSubPath();
    m_current = {r.left + cx, r.top};
    ellipseArc({r.left + cx, r.top + cy}, cx, cy, 1.5707964f, 3.1415927f);
    lineTo({r.left, r.bottom - cy});
    ellipseArc({r.left + cx, r.bottom - cy}, cx, cy, 3.1415927f, 4.712389f);
    lineTo({r.right - cx, r.bottom});
    ellipseArc({r.right - cx, r.bottom - cy}, cx, cy, 4.712389f, 6.2831855f);
    lineTo({r.right, r.top + cy});
    ellipseArc({r.right - cx, r.top + cy}, cx, cy, 0.0f, 1.5707964f);
    if (!m_subPath)
        return;
    m_subPath->closePath(true, 0, 0);
    finalizeSubPath();
}

void PathBuilder::closeSubPath(std::size_t skipStart, std::size_t skipEnd)
{
    if (!m_subPath)
        return;
    m_subPath->closePath(true, skipStart, skipEnd);
    finalizeSubPath();
}

bool PathBuilder::compatible(const PathCommand& a, const PathCommand& b)
{
    for (int i = 0; i < 4; ++i) {
        if (a.clipRect[i] != b.clipRect[i])
            return false;
    }
    return a.renderState == b.renderState && a.topology == b.topology && a.vertexFormat == b.vertexFormat &&
           !a.discarded() && !b.discarded();
}

bool PathBuilder::overlaps(const rect_t<std::uint32_t>& a, const rect_t<std::uint32_t>& b)
{
    if (a.left > a.right || b.left > b.right)
        return false;
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

void PathBuilder::finalizeSubPath()
{
    if (!m_subPath)
        return;
    if (PathCommand* fill = m_subPath->fillCommand) {
        fill->renderState = m_host->pathFillEffect();
        if (!m_pendingFill) {
            m_pendingFill = fill;
        } else if (compatible(*m_pendingFill, *fill) &&
                   (!m_pendingStroke || !overlaps(m_pendingStroke->bounds, fill->bounds))) {
            m_pendingFill->chain(fill);
        } else {
            m_host->insertCommand(m_pendingFill);
            m_pendingFill = fill;
            if (m_pendingStroke)
                m_host->insertCommand(m_pendingStroke);
            m_pendingStroke = nullptr;
        }
    }
    if (PathCommand* stroke = m_subPath->strokeCommand) {
        stroke->renderState = m_host->pathStrokeEffect();
        if (!m_pendingStroke) {
            m_pendingStroke = stroke;
        } else if (compatible(*m_pendingStroke, *stroke)) {
            m_pendingStroke->chain(stroke);
        } else {
            if (m_pendingFill)
                m_host->insertCommand(m_pendingFill);
            m_pendingFill = nullptr;
            m_host->insertCommand(m_pendingStroke);
            m_pendingStroke = stroke;
        }
    }
    m_subPath->reset();
}

} // namespace F2::renderer::canvas::path
