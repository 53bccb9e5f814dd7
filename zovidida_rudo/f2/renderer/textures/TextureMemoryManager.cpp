#include "f2/renderer/textures/TextureMemoryManager.h"

#include <bit>

namespace F2::renderer {

namespace {
std::uint32_t floorLog2(std::uint32_t n) { return n == 0 ? 0 : static_cast<std::uint32_t>(std::bit_width(n) - 1); }
} // namespace

TextureMemoryManager::TextureMemoryManager(unsigned width, unsigned height, unsigned cellSize)
    : m_width(width), m_widthShift(floorLog2(width)), m_height(height), m_heightShift(floorLog2(height)),
      m_cellSize(cellSize == 0 ? 1 : cellSize), m_cellShift(floorLog2(m_cellSize)), m_cellsX(width / m_cellSize),
      m_cellsY(height / m_cellSize)
{
    m_cells = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(m_cellsX) * m_cellsY);
    m_columnFree = std::make_unique<std::int32_t[]>(m_cellsX);
    m_rowFree = std::make_unique<std::int32_t[]>(m_cellsY);
    for (std::uint32_t c = 0; c < m_cellsX; ++c)
        m_columnFree[c] = static_cast<std::int32_t>(m_cellsY);
    for (std::uint32_t r = 0; r < m_cellsY; ++r)
        m_rowFree[r] = static_cast<std::int32_t>(m_cellsX);
}

std::int32_t TextureMemoryManager::cell(std::uint32_t column, std::uint32_t row) const
{
    if (column >= m_cellsX || row >= m_cellsY)
        return -1; // outside the grid reads as occupied
    return m_cells[static_cast<std::size_t>(row) * m_cellsX + column];
}

bool TextureMemoryManager::isFree(std::uint32_t column, std::uint32_t row) const { return cell(column, row) == 0; }

bool TextureMemoryManager::place(std::uint32_t column, std::uint32_t row, std::uint32_t cw, std::uint32_t ch)
{
    for (std::uint32_t r = row; r < row + ch; ++r)
        for (std::uint32_t c = column; c < column + cw; ++c)
            if (!isFree(c, r))
                return false;
    const std::int32_t marker = m_nextMarker++;
    if (m_nextMarker <= 0)
        m_nextMarker = 1;
    for (std::uint32_t r = row; r < row + ch; ++r)
        for (std::uint32_t c = column; c < column + cw; ++c)
            m_cells[static_cast<std::size_t>(r) * m_cellsX + c] = marker;
    for (std::uint32_t c = column; c < column + cw; ++c)
        m_columnFree[c] -= static_cast<std::int32_t>(ch);
    for (std::uint32_t r = row; r < row + ch; ++r)
        m_rowFree[r] -= static_cast<std::int32_t>(cw);
    m_usedCells += static_cast<std::int32_t>(cw * ch);
    m_allocations[marker] = CellBox{column, row, cw, ch};
    return true;
}

TextureMemoryManager::TextureRect TextureMemoryManager::allocate(const TextureRect& request)
{
    const std::uint32_t w = request.width;
    const std::uint32_t h = request.height;
    if (w > m_width || h > m_height || w == 0 || h == 0)
        return {};
    const std::uint32_t cw = (w + m_cellSize - 1) >> m_cellShift;
    const std::uint32_t ch = (h + m_cellSize - 1) >> m_cellShift;
    if (cw > m_cellsX || ch > m_cellsY)
        return {};

    if (w < h) {
        for (std::uint32_t c = 0; c < m_cellsX; ++c) {
            if (m_columnFree[c] < static_cast<std::int32_t>(ch) || m_columnFree[c] == 0)
                continue;
            // The topmost run of ch free cells in this column.
            std::uint32_t run = 0;
            std::int64_t found = -1;
            for (std::uint32_t r = 0; r < m_cellsY; ++r) {
                run = isFree(c, r) ? run + 1 : 0;
                if (run == ch) {
                    found = static_cast<std::int64_t>(r + 1 - ch);
                    break;
                }
            }
            if (found < 0 || c + cw > m_cellsX)
                continue;
            const auto r = static_cast<std::uint32_t>(found);
            if (place(c, r, cw, ch))
                return {c << m_cellShift, r << m_cellShift, w, h};
        }
    } else {
        for (std::uint32_t r = 0; r < m_cellsY; ++r) {
            if (m_rowFree[r] < static_cast<std::int32_t>(cw) || m_rowFree[r] == 0)
                continue;
            std::uint32_t run = 0;
            std::int64_t found = -1;
            for (std::uint32_t c = 0; c < m_cellsX; ++c) {
                run = isFree(c, r) ? run + 1 : 0;
                if (run == cw) {
                    found = static_cast<std::int64_t>(c + 1 - cw);
                    break;
                }
            }
            if (found < 0 || r + ch > m_cellsY)
                continue;
            const auto c = static_cast<std::uint32_t>(found);
            if (place(c, r, cw, ch))
                return {c << m_cellShift, r << m_cellShift, w, h};
        }
    }
    return {};
}

bool TextureMemoryManager::deallocate(const TextureRect& rect)
{
    if (rect.width == 0 || rect.height == 0)
        return false;
    const std::uint32_t c0 = rect.x >> m_cellShift;
    const std::uint32_t r0 = rect.y >> m_cellShift;
    const std::uint32_t c1 = (rect.x + rect.width - 1) >> m_cellShift;
    const std::uint32_t r1 = (rect.y + rect.height - 1) >> m_cellShift;
    const std::int32_t marker = cell(c0, r0);
    const auto allocation = m_allocations.find(marker);
    if (marker <= 0 || allocation == m_allocations.end())
        return false;
    const CellBox& box = allocation->second;
    if (box.column != c0 || box.row != r0 || box.columns != c1 - c0 + 1 || box.rows != r1 - r0 + 1)
        return false;
    for (std::uint32_t r = r0; r <= r1; ++r)
        for (std::uint32_t c = c0; c <= c1; ++c)
            m_cells[static_cast<std::size_t>(r) * m_cellsX + c] = 0;
    for (std::uint32_t c = c0; c <= c1; ++c)
        m_columnFree[c] += static_cast<std::int32_t>(box.rows);
    for (std::uint32_t r = r0; r <= r1; ++r)
        m_rowFree[r] += static_cast<std::int32_t>(box.columns);
    m_usedCells -= static_cast<std::int32_t>(box.rows * box.columns);
    m_allocations.erase(allocation);
    return true;
}

} // namespace F2::renderer
