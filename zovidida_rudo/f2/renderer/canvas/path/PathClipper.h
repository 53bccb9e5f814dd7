#pragma once

#include <cstddef>
#include <cstdint>

#include "f2/renderer/canvas/path/Arena.h"
#include "f2/renderer/canvas/path/Geometry.h"
#include "f2/renderer/canvas/path/Stroker.h"

namespace F2::renderer::canvas::path {

namespace details {
// Boundary of a half plane: s = a*x + b*y - c, positive on the kept side.
struct Line {
    float a;
    float b;
    float c;
};
} // namespace details

// Maps an edge key to an output index with a small table of recent keys; consecutive strip
// triangles share edges, so eight slots find nearly every shared vertex and cut.
template <std::size_t N>
class EdgesLRULookup {
public:
    static std::uint32_t key(std::uint16_t i, std::uint16_t j)
    {
        const std::uint32_t lo = i < j ? i : j;
        const std::uint32_t hi = i < j ? j : i;
        return lo | (hi << 16);
    }
    void reset()
    {
        m_used = 0;
        m_counter = 0;
    }
    // The stored value (refreshing its slot), or 0xFFFF.
    std::uint16_t find(std::uint32_t key)
    {
        for (std::size_t i = 0; i < m_used; ++i) {
            if (m_slots[i].key == key) {
                m_slots[i].stamp = ++m_counter;
                return m_slots[i].value;
            }
        }
        return 0xFFFF;
    }
    bool contains(std::uint32_t key)
    {
        for (std::size_t i = 0; i < m_used; ++i) {
            if (m_slots[i].key == key) {
                m_slots[i].stamp = ++m_counter;
                return true;
            }
        }
        return false;
    }
    void insert(std::uint32_t key, std::uint16_t value)
    {
        std::size_t slot = m_used;
        for (std::size_t i = 0; i < m_used; ++i) {
            if (m_slots[i].key == key) {
                slot = i;
                break;
            }
        }
        if (slot == m_used) {
            if (m_used < N) {
                ++m_used;
            } else {
                slot = 0;
                for (std::size_t i = 1; i < N; ++i) {
                    if (m_slots[i].stamp < m_slots[slot].stamp)
                        slot = i;
                }
            }
        }
        m_slots[slot] = {key, ++m_counter, value};
    }

private:
    struct Slot {
        std::uint32_t key;
        std::uint32_t stamp;
        std::uint16_t value;
    };
    Slot m_slots[N]{};
    std::size_t m_used = 0;
    std::uint32_t m_counter = 0;
};

// Clips closed outlines and stroke strips against an axis-aligned rectangle, all memory from
// the frame arena.
class PathClipper {
public:
    // The outline clipped to rect (a point exactly on an edge counts as outside). Empty when
    // nothing is left, when a point is not finite, or when the arena cannot hold the input.
    static ArenaVector<vec2f> Clip(Arena* arena, const vec2f* points, std::size_t count, const rect_t<float>& rect);
    // The strip clipped to rect as a triangle list (strip flag clear, width 0); triangles left
    // with two equal corners are dropped. A plane whose output would pass 65,536 points
    // gives an empty result rather than wrapped indices.
    static Stroker::Stroke ClipStroke(Arena* arena, const Stroker::Stroke& stroke, const rect_t<float>& rect);
};

} // namespace F2::renderer::canvas::path
