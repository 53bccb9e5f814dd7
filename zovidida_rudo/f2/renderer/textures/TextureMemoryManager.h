#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace F2::renderer {

// First-fit allocator of rectangles on a grid of square cells of a texture.
class TextureMemoryManager {
public:
    struct TextureRect {
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    TextureMemoryManager(unsigned width, unsigned height, unsigned cellSize);

    // (x, y, request width, request height) on success, all zero on failure; the request's
    // x and y are ignored.
    TextureRect allocate(const TextureRect& request);
    // Frees the cells the rectangle covers when every one of them is held by one allocation
    // made with exactly this rectangle; false otherwise (a double free or a foreign rectangle).
    bool deallocate(const TextureRect& rect);

    std::int32_t usedCells() const { return m_usedCells; }

private:
    bool isFree(std::uint32_t column, std::uint32_t row) const;
    std::int32_t cell(std::uint32_t column, std::uint32_t row) const;
    bool place(std::uint32_t column, std::uint32_t row, std::uint32_t cw, std::uint32_t ch);

    std::uint32_t m_width;
    std::uint32_t m_widthShift;
    std::uint32_t m_height;
    std::uint32_t m_heightShift;
    std::uint32_t m_cellSize;
    std::uint32_t m_cellShift;
    std::uint32_t m_cellsX;
    std::uint32_t m_cellsY;
    std::int32_t m_usedCells = 0;
    std::unique_ptr<std::int32_t[]> m_cells;
    std::unique_ptr<std::int32_t[]> m_columnFree;
    std::unique_ptr<std::int32_t[]> m_rowFree;
    // Each allocation marks its cells with its own number, so a free can tell whose they are.
    std::int32_t m_nextMarker = 1;
    struct CellBox {
        std::uint32_t column, row, columns, rows;
    };
    std::unordered_map<std::int32_t, CellBox> m_allocations;
};

} // namespace F2::renderer
