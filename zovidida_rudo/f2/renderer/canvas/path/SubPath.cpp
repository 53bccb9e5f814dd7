#include "f2/renderer/canvas/path/SubPath.h"

#include <cmath>
#include <new>

#include "f2/renderer/canvas/path/PathClipper.h"
#include "f2/renderer/canvas/path/PolygonPartitioner.h"
#include "f2/renderer/canvas/path/TriangulationPolygon.h"

namespace F2::renderer::canvas::path {
namespace {

rect_t<float> boundsOf(const vec2f* points, std::size_t count)
{
    rect_t<float> box = emptyRect();
    for (std::size_t i = 0; i < count; ++i)
        include(box, points[i]);
    return box;
}

} // namespace

SubPath::SubPath(PathHost* host, Arena* arena) : canvas(host), allocator(arena), points(ArenaAllocator<vec2f>(arena))
{
    points.reserve(PointBlock);
}

void SubPath::reset()
{
    points.clear();
    fillCommand = nullptr;
    strokeCommand = nullptr;
    bounds = emptyRect();
    hasPendingPoint = false;
    finished = false;
    closed = false;
}

void SubPath::append(const vec2f& point)
{
    if (points.size() == points.capacity())
        points.reserve(points.size() + PointBlock);
    points.push_back(point);
    lastPoint = point;
    hasPendingPoint = false;
}

void SubPath::addPoint(const vec2f& point)
{
    const vec2f p = canvas->toDevicePixels(point);
    include(bounds, p);
    try {
        if (points.empty()) {
            firstPoint = p;
            append(p);
            return;
        }
        if (std::fabs(p.x - lastPoint.x) > 0.9999999f || std::fabs(p.y - lastPoint.y) > 0.9999999f) {
            append(p);
        } else {
            pendingPoint = p;
            hasPendingPoint = true;
        }
    } catch (const std::bad_alloc&) {
        // The frame's memory is exhausted: the point is dropped with the rest of the frame.
    }
}

void SubPath::closePath(bool closedPath, std::size_t skipStart, std::size_t skipEnd)
{
    if (finished)
        return;
    closed = closedPath;
    finished = true;
    if (points.empty())
        return;
    if (hasPendingPoint) {
        if (points.size() < 2)
            append(pendingPoint);
        else
            points.back() = lastPoint = pendingPoint;
        hasPendingPoint = false;
    }
    if (canvas->brush().getType() != Brush::BrushType::None && points.size() > 2)
        fill(canvas->brush());
    const Pen& pen = canvas->pen();
    if (pen.style != PenStyle::None && skipStart + skipEnd + 1 < points.size())
        stroke(pen, skipStart, skipEnd);
}

void SubPath::fill(const Brush&)
{
    try {
        if (!allFinite(points.data(), points.size()))
            return;
        ArenaVector<vec2f> copy(points.begin(), points.end(), ArenaAllocator<vec2f>(allocator));
        const float limit = static_cast<float>(canvas->logicalWidth() * canvas->logicalHeight());
        for (const vec2f& p : copy) {
            if (std::fabs(p.x) > limit || std::fabs(p.y) > limit) {
                copy = PathClipper::Clip(allocator, copy.data(), copy.size(), canvas->screenClip());
                break;
            }
        }
        const rect_t<float> box = boundsOf(copy.data(), copy.size());
        const rect_t<float> clip = canvas->screenClip();
        if (isEmpty(box) || isEmpty(clip) || !intersects(box, clip))
            return;
        const bool inside = within(box, clip);
        if (copy.size() < 3)
            return;
        DrawPathInteriorCommand<V2C>* head = nullptr;
        if (copy.size() <= 4) {
            head = arenaNew<DrawPathInteriorCommand<V2C>>(allocator, *canvas, allocator, bounds, copy.data(), copy.size());
        } else {
            PolygonPartitioner partitioner(allocator, &copy);
            const std::size_t loops = partitioner.partition(FillRule::NonZero);
            for (std::size_t i = 0; i < loops; ++i) {
                const auto [first, count] = partitioner.getSimplePolygon(i);
                TriangulationPolygon triangulation(allocator, copy.data() + first, count);
                const auto& triangles = triangulation.getTriangulation();
                if (triangles.empty())
                    break;
                auto* command = arenaNew<DrawPathInteriorCommand<V2C>>(allocator, *canvas, allocator, bounds,
                                                                       copy.data() + first, count, triangles);
                if (!head)
                    head = command;
                else
                    head->chain(command);
            }
        }
        if (!head)
            return;
        if (!inside)
            head->setClip(canvas->screenClipPixels());
        fillCommand = head;
    } catch (const std::bad_alloc&) {
        // Out of frame memory: this fill is not drawn.
    }
}

void SubPath::stroke(const Pen& pen, std::size_t skipStart, std::size_t skipEnd)
{
    try {
        if (skipStart + skipEnd >= points.size())
            return;
        const std::size_t n = points.size() - skipStart - skipEnd;
        if (n < 2 || !allFinite(points.data() + skipStart, n))
            return;
        const rect_t<float> clip = canvas->screenClip();
        const float scale = canvas->pixelScale();
        // A pen or scale that is not a number has no width to draw with.
        if (!std::isfinite(pen.width * scale) || !std::isfinite(canvas->minimumStrokeWidth()))
            return;
        Stroker::Stroke result(allocator);
        if (n <= 2 && pen.capStyle != CapStyle::Round && pen.dashPattern.size() < 2) {
            const float w = std::max(scale * pen.width, canvas->minimumStrokeWidth()) + 0.5f;
            const float hw = w / 2;
            const vec2f p0 = points[skipStart];
            const vec2f p1 = points[skipStart + 1];
            vec2f t = p1 - p0;
            const float length = std::sqrt(lengthSquared(t));
            if (length > 1.1920929e-7f)
                t = t / length;
            const vec2f q = vec2f{-t.y, t.x} * hw;
            const vec2f e = pen.capStyle == CapStyle::Square ? t * hw : vec2f{0, 0};
            result.vertices.push_back({p0 - e - q, -1.0f, w});
            result.vertices.push_back({p0 - e + q, 1.0f, w});
            result.vertices.push_back({p1 + e - q, -(length + 1), w});
            result.vertices.push_back({p1 + e + q, length + 1, w});
            result.indices.assign({0, 1, 2, 3});
            result.width = w;
            result.strip = true;
        } else {
            const bool loop = skipStart == 0 && skipEnd == 0 && closed;
            Stroker stroker(allocator, clip, pen, scale, canvas->minimumStrokeWidth(), points.data() + skipStart, n, loop);
            result = stroker.stroke();
        }
        rect_t<float> box = emptyRect();
        for (const auto& v : result.vertices)
            include(box, v.position);
        if (isEmpty(clip) || isEmpty(box) || !intersects(box, clip))
            return;
        const bool needsClip = !within(box, clip);
        strokeCommand = arenaNew<DrawPathStrokeCommand<V2T1C>>(allocator, *canvas, allocator, intersection(box, clip),
                                                               &result, needsClip);
    } catch (const std::bad_alloc&) {
        // Out of frame memory: this stroke is not drawn.
    }
}

} // namespace F2::renderer::canvas::path
