#pragma once

#include <cstddef>
#include <cstdint>

#include "f2/core/Color.h"
#include "f2/renderer/canvas/path/Arena.h"
#include "f2/renderer/canvas/path/PathHost.h"
#include "f2/renderer/canvas/path/Stroker.h"

namespace F2::renderer::canvas {

// Fill vertex: position in normalised device coordinates and colour.
struct V2C {
    float x;
    float y;
    Color color;
};
static_assert(sizeof(V2C) == 12);

// Stroke vertex: the two 16-bit values are read as normalised numbers by the stroke shader:
// across is +1 on the negative side and -1 on the positive side, feather is 1 / width.
struct V2T1C {
    float x;
    float y;
    Color color;
    std::int16_t across;
    std::int16_t feather;
};
static_assert(sizeof(V2T1C) == 16);

enum class VertexFormat : std::uint8_t { V2T1C = 0, V2C = 4 };

} // namespace F2::renderer::canvas

namespace F2::renderer::canvas::path {

// The fields of a canvas draw command that path commands fill in; the canvas's command type
// carries the same ones.
class PathCommand {
public:
    static constexpr std::uint32_t DiscardFlag = 0x80000000u;
    enum Topology : std::uint8_t { TriangleList = 1, TriangleStrip = 2 };

    virtual ~PathCommand() = default;

    bool discarded() const { return (flags & DiscardFlag) != 0; }
    bool hasClip() const { return clipRect[0] || clipRect[1] || clipRect[2] || clipRect[3]; }
    void setClip(const rect_t<std::uint32_t>& clip);

    std::uint16_t clipRect[4] = {0, 0, 0, 0}; // left, top, right, bottom; all 0: none
    std::uint8_t renderState = 0xff;
    std::uint8_t topology = 0;
    std::uint8_t vertexFormat = 0;
    std::uint32_t flags = 0;
    rect_t<std::uint32_t> bounds = UnsetBounds;
    vec2_t<std::uint32_t> targetSize{0, 0};
    float pixelScale = 1.0f;
    PathCommand* next = nullptr;
    PathCommand* last = nullptr;

    // Appends command to this head's chain and grows the head's bounds to cover it.
    void chain(PathCommand* command);
};

// The commands' vertices and indices, batched by a generator with
// writeCommandData(head, vertices, bytes, indices, count) for the head and every chained one.
template <typename Vertex>
class PathGeometryCommand : public PathCommand {
public:
    explicit PathGeometryCommand(Arena* arena)
        : indices(ArenaAllocator<std::uint16_t>(arena)), vertices(ArenaAllocator<Vertex>(arena))
    {
    }
    ~PathGeometryCommand() override
    {
        indices.clear();
        vertices.clear();
    }

    template <typename Generator>
    void process(Generator* generator)
    {
        for (PathCommand* c = this; c; c = c->next) {
            auto* command = static_cast<PathGeometryCommand*>(c);
            generator->writeCommandData(this, command->vertices.data(), command->vertices.size() * sizeof(Vertex),
                                        command->indices.data(), command->indices.size());
        }
    }

    ArenaVector<std::uint16_t> indices;
    ArenaVector<Vertex> vertices;
};

template <typename Vertex>
class DrawPathInteriorCommand;
template <typename Vertex>
class DrawPathStrokeCommand;

template <>
class DrawPathInteriorCommand<V2C> : public PathGeometryCommand<V2C> {
public:
    // General fill: the triangle list indexes points (copied).
    DrawPathInteriorCommand(const PathHost& host, Arena* arena, const rect_t<float>& bounds, const vec2f* points,
                            std::size_t count, const ArenaVector<std::uint16_t>& triangles);
    // Three or four points that form their own triangles; four crossing points get a fifth
    // vertex at the crossing.
    DrawPathInteriorCommand(const PathHost& host, Arena* arena, const rect_t<float>& bounds, const vec2f* points,
                            std::size_t count);

    // A copy of the chain for another target (re-projected; rect: the area drawn from).
    DrawPathInteriorCommand* clone(const PathHost& host, Arena& arena, const rect_t<float>& rect) const;
    DrawPathInteriorCommand* cloneCommand(const PathHost& host, Arena& arena, const rect_t<float>& rect) const;

private:
    explicit DrawPathInteriorCommand(Arena* arena) : PathGeometryCommand<V2C>(arena) {}
    bool setUp(const PathHost& host, const rect_t<float>& bounds, const vec2f* points, std::size_t count);
};

template <>
class DrawPathStrokeCommand<V2T1C> : public PathGeometryCommand<V2T1C> {
public:
    // Takes over the stroke's indices; needsClip gives it the canvas clip.
    DrawPathStrokeCommand(const PathHost& host, Arena* arena, const rect_t<float>& bounds, Stroker::Stroke* stroke,
                          bool needsClip);

    DrawPathStrokeCommand* clone(const PathHost& host, Arena& arena, const rect_t<float>& rect) const;
    DrawPathStrokeCommand* cloneCommand(const PathHost& host, Arena& arena, const rect_t<float>& rect) const;

private:
    explicit DrawPathStrokeCommand(Arena* arena) : PathGeometryCommand<V2T1C>(arena) {}
};

namespace CommandHelper {
void recalculateVertices(V2C* vertices, std::size_t count, const PathHost& host, const rect_t<float>& rect,
                         const vec2_t<std::uint32_t>& oldSize, float oldScale);
void recalculateVertices(V2T1C* vertices, std::size_t count, const PathHost& host, const rect_t<float>& rect,
                         const vec2_t<std::uint32_t>& oldSize, float oldScale);
void updateClippingRect(PathCommand& command, const rect_t<float>& rect, float oldScale, float newScale);
} // namespace CommandHelper

} // namespace F2::renderer::canvas::path
