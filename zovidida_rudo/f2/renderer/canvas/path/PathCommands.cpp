#include "f2/renderer/canvas/path/PathCommands.h"

#include <algorithm>
#include <cmath>

namespace F2::renderer::canvas::path {
namespace {

vec2f toClipSpace(const vec2f& p, const vec2_t<std::uint32_t>& size)
{
    const float w = static_cast<float>(size.x);
    const float h = static_cast<float>(size.y);
    return {2.0f * p.x / w - 1.0f, 1.0f - 2.0f * p.y / h};
}

bool unreasonable(float extent)
{
    return !std::isfinite(extent) || extent <= -2147483648.0f || extent >= 2147483648.0f;
}

std::uint16_t clamp16(std::uint32_t v)
{
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(v, 0xFFFF));
}

vec2f reproject(float x, float y, const PathHost& host, const rect_t<float>& rect,
                const vec2_t<std::uint32_t>& oldSize, float oldScale)
{
    const float g = oldScale / host.pixelScale();
    vec2f p{static_cast<float>(oldSize.x) * (x + 1.0f) * 0.5f - rect.left,
            static_cast<float>(oldSize.y) * (1.0f - y) * 0.5f - rect.top};
    p = p / g;
    return toClipSpace(p, host.targetSize());
}

template <typename Command>
Command* cloneChain(const Command* head, const PathHost& host, Arena& arena, const rect_t<float>& rect)
{
    Command* newHead = head->cloneCommand(host, arena, rect);
    for (const PathCommand* c = head->next; c; c = c->next)
        newHead->chain(static_cast<const Command*>(c)->cloneCommand(host, arena, rect));
    return newHead;
}

} // namespace

rect_t<std::uint32_t> PathHost::screenClipPixels() const
{
    const rect_t<float> clip = screenClip();
    if (isEmpty(clip))
        return UnsetBounds;
    auto whole = [](float v, bool up) {
        const float r = up ? std::ceil(v) : std::floor(v);
        return static_cast<std::uint32_t>(std::clamp(r, 0.0f, 4294967040.0f));
    };
    return {whole(clip.left, false), whole(clip.top, false), whole(clip.right, true), whole(clip.bottom, true)};
}

rect_t<std::uint32_t> getScreenSpaceAABB(const rect_t<float>& rect)
{
    if (isEmpty(rect) || !std::isfinite(rect.left) || !std::isfinite(rect.top) || !std::isfinite(rect.right) ||
        !std::isfinite(rect.bottom))
        return UnsetBounds;
    auto whole = [](float v, bool up) {
        const float r = up ? std::ceil(v) : std::floor(v);
        return static_cast<std::uint32_t>(std::clamp(r, 0.0f, 4294967040.0f));
    };
    return {whole(rect.left, false), whole(rect.top, false), whole(rect.right, true), whole(rect.bottom, true)};
}

void PathCommand::setClip(const rect_t<std::uint32_t>& clip)
{
    clipRect[0] = clamp16(clip.left);
    clipRect[1] = clamp16(clip.top);
    clipRect[2] = clamp16(clip.right);
    clipRect[3] = clamp16(clip.bottom);
}

void PathCommand::chain(PathCommand* command)
{
    if (!command)
        return;
    PathCommand* tail = last ? last : this;
    tail->next = command;
    last = command->last ? command->last : command;
    command->last = nullptr;
    if (command->bounds.left == UnsetBounds.left && command->bounds.top == UnsetBounds.top)
        return;
    if (bounds.left == UnsetBounds.left && bounds.top == UnsetBounds.top) {
        bounds = command->bounds;
        return;
    }
    bounds.left = std::min(bounds.left, command->bounds.left);
    bounds.top = std::min(bounds.top, command->bounds.top);
    bounds.right = std::max(bounds.right, command->bounds.right);
    bounds.bottom = std::max(bounds.bottom, command->bounds.bottom);
}

bool DrawPathInteriorCommand<V2C>::setUp(const PathHost& host, const rect_t<float>& rect, const vec2f* points,
                                          std::size_t count)
{
    targetSize = host.targetSize();
    pixelScale = host.pixelScale();
    // Set before the discard test, so a discarded fill still tells what kind it is.
    topology = TriangleList;
    vertexFormat = static_cast<std::uint8_t>(VertexFormat::V2C);
    if (unreasonable(rect.width()) || unreasonable(rect.height())) {
        flags |= DiscardFlag;
        return false;
    }
    bounds = getScreenSpaceAABB(intersection(rect, host.screenClip()));
    const Brush& brush = host.brush();
    vertices.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const vec2f p = toClipSpace(points[i], targetSize);
        vertices.push_back({p.x, p.y, brush.getColor(host.brushCanvas(), points[i], rect, i, 0)});
    }
    return true;
}

DrawPathInteriorCommand<V2C>::DrawPathInteriorCommand(const PathHost& host, Arena* arena, const rect_t<float>& rect,
                                                      const vec2f* points, std::size_t count,
                                                      const ArenaVector<std::uint16_t>& triangles)
    : PathGeometryCommand<V2C>(arena)
{
    // A discarded fill keeps no indices: they would point at vertices it does not have.
    if (setUp(host, rect, points, count))
        indices.assign(triangles.begin(), triangles.end());
}

DrawPathInteriorCommand<V2C>::DrawPathInteriorCommand(const PathHost& host, Arena* arena, const rect_t<float>& rect,
                                                      const vec2f* points, std::size_t count)
    : PathGeometryCommand<V2C>(arena)
{
    if (!setUp(host, rect, points, count))
        return;
    if (count == 3) {
        indices.assign({0, 1, 2});
        return;
    }
    if (count != 4)
        return;
    const vec2f& p0 = points[0];
    const vec2f& p1 = points[1];
    const vec2f& p2 = points[2];
    const vec2f& p3 = points[3];
    const vec2f a = p1 - p0;
    const vec2f b = p3 - p2;
    const vec2f c = p0 - p2;
    const float den = a.x * b.y - a.y * b.x;
    const float ca = c.y * a.x - a.y * c.x;
    const float cb = c.y * b.x - c.x * b.y;
    const bool crossing = std::fabs(den) >= 1.1920929e-05f &&
                          (den > 0 ? (0 <= ca && ca <= den && 0 <= cb && cb <= den)
                                   : (den <= ca && ca <= 0 && den <= cb && cb <= 0));
    if (crossing) {
        // The two edges cross at X: the outline is the two lobes (X, p1, p2) and (X, p3, p0).
        const vec2f x = p0 + a * (cb / den);
        const vec2f clip = toClipSpace(x, targetSize);
        vertices.push_back({clip.x, clip.y, host.brush().getColor(host.brushCanvas(), x, rect, 4, 5)});
        indices.assign({1, 2, 4, 3, 0, 4});
        return;
    }
    const vec2f d = p2 - p0;
    const float length = std::sqrt(lengthSquared(d));
    const float s1 = cross(d, p1 - p0) / length;
    const float s3 = cross(d, p3 - p0) / length;
    if (s1 * s3 < 0)
        indices.assign({0, 1, 2, 0, 2, 3});
    else
        indices.assign({0, 1, 3, 1, 2, 3});
}

DrawPathInteriorCommand<V2C>* DrawPathInteriorCommand<V2C>::cloneCommand(const PathHost& host, Arena& arena,
                                                                         const rect_t<float>& rect) const
{
    auto* copy = arenaNew<DrawPathInteriorCommand>(&arena, DrawPathInteriorCommand(&arena));
    static_cast<PathCommand&>(*copy) = static_cast<const PathCommand&>(*this);
    copy->next = nullptr;
    copy->last = nullptr;
    copy->indices.assign(indices.begin(), indices.end());
    copy->vertices.assign(vertices.begin(), vertices.end());
    copy->targetSize = host.targetSize();
    copy->pixelScale = host.pixelScale();
    CommandHelper::recalculateVertices(copy->vertices.data(), copy->vertices.size(), host, rect, targetSize, pixelScale);
    CommandHelper::updateClippingRect(*copy, rect, pixelScale, copy->pixelScale);
    return copy;
}

DrawPathInteriorCommand<V2C>* DrawPathInteriorCommand<V2C>::clone(const PathHost& host, Arena& arena,
                                                                  const rect_t<float>& rect) const
{
    return cloneChain(this, host, arena, rect);
}

DrawPathStrokeCommand<V2T1C>::DrawPathStrokeCommand(const PathHost& host, Arena* arena, const rect_t<float>& rect,
                                                    Stroker::Stroke* stroke, bool needsClip)
    : PathGeometryCommand<V2T1C>(arena)
{
    targetSize = host.targetSize();
    pixelScale = host.pixelScale();
    topology = stroke->strip ? TriangleStrip : TriangleList;
    vertexFormat = static_cast<std::uint8_t>(VertexFormat::V2T1C);
    bounds = getScreenSpaceAABB(rect);
    const Pen& pen = host.pen();
    const float opacity = host.opacity();
    const Color plain = applyOpacity(pen.color, opacity);
    const std::size_t n = stroke->vertices.size();
    const float total = n ? std::fabs(stroke->vertices.back().distance) : 0.0f;
    vertices.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Stroker::OutputPoint& p = stroke->vertices[k];
        const vec2f clip = toClipSpace(p.position, targetSize);
        const Color color = pen.colorSource ? pen.colorSource->getColor(pen, opacity, static_cast<float>(k) / n,
                                                                        p.position, p.distance, total)
                                            : plain;
        float feather = std::trunc((1.0f / p.width) * 32767.0f);
        if (feather != feather)
            feather = 0;
        vertices.push_back({clip.x, clip.y, color, static_cast<std::int16_t>(p.distance > 0 ? -32768 : 32767),
                            static_cast<std::int16_t>(std::clamp(feather, -32768.0f, 32767.0f))});
    }
    if (needsClip)
        setClip(host.screenClipPixels());
    indices.swap(stroke->indices);
}

DrawPathStrokeCommand<V2T1C>* DrawPathStrokeCommand<V2T1C>::cloneCommand(const PathHost& host, Arena& arena,
                                                                         const rect_t<float>& rect) const
{
    auto* copy = arenaNew<DrawPathStrokeCommand>(&arena, DrawPathStrokeCommand(&arena));
    static_cast<PathCommand&>(*copy) = static_cast<const PathCommand&>(*this);
    copy->next = nullptr;
    copy->last = nullptr;
    copy->indices.assign(indices.begin(), indices.end());
    copy->vertices.assign(vertices.begin(), vertices.end());
    copy->targetSize = host.targetSize();
    copy->pixelScale = host.pixelScale();
    CommandHelper::recalculateVertices(copy->vertices.data(), copy->vertices.size(), host, rect, targetSize, pixelScale);
    CommandHelper::updateClippingRect(*copy, rect, pixelScale, copy->pixelScale);
    return copy;
}

DrawPathStrokeCommand<V2T1C>* DrawPathStrokeCommand<V2T1C>::clone(const PathHost& host, Arena& arena,
                                                                  const rect_t<float>& rect) const
{
    return cloneChain(this, host, arena, rect);
}

namespace CommandHelper {

void recalculateVertices(V2C* vertices, std::size_t count, const PathHost& host, const rect_t<float>& rect,
                         const vec2_t<std::uint32_t>& oldSize, float oldScale)
{
    for (std::size_t i = 0; i < count; ++i) {
        const vec2f p = reproject(vertices[i].x, vertices[i].y, host, rect, oldSize, oldScale);
        vertices[i].x = p.x;
        vertices[i].y = p.y;
    }
}

void recalculateVertices(V2T1C* vertices, std::size_t count, const PathHost& host, const rect_t<float>& rect,
                         const vec2_t<std::uint32_t>& oldSize, float oldScale)
{
    for (std::size_t i = 0; i < count; ++i) {
        const vec2f p = reproject(vertices[i].x, vertices[i].y, host, rect, oldSize, oldScale);
        vertices[i].x = p.x;
        vertices[i].y = p.y;
    }
}

void updateClippingRect(PathCommand& command, const rect_t<float>& rect, float oldScale, float newScale)
{
    // The drawn area in the new target, grown by half a (scaled) pixel so edge pixels stay.
    const float ratio = newScale / oldScale;
    const float grow = 0.5f * ratio;
    const rect_t<float> area{0, 0, rect.width() * ratio + grow, rect.height() * ratio + grow};
    rect_t<float> clip = area;
    if (command.hasClip()) {
        const rect_t<float> old{(command.clipRect[0] - rect.left) * ratio - grow, (command.clipRect[1] - rect.top) * ratio - grow,
                                (command.clipRect[2] - rect.left) * ratio + grow, (command.clipRect[3] - rect.top) * ratio + grow};
        clip = intersection(old, area);
    }
    command.setClip(getScreenSpaceAABB(clip));
}

} // namespace CommandHelper

} // namespace F2::renderer::canvas::path
