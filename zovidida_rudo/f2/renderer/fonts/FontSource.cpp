#include "f2/renderer/fonts/FontSource.h"

#include <algorithm>
#include <cstring>

namespace F2 {

namespace {

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<std::uint8_t>(value >> 8);
    out[at + 1] = static_cast<std::uint8_t>(value);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<std::uint8_t>(value >> 24);
    out[at + 1] = static_cast<std::uint8_t>(value >> 16);
    out[at + 2] = static_cast<std::uint8_t>(value >> 8);
    out[at + 3] = static_cast<std::uint8_t>(value);
}

std::size_t padded(std::size_t length)
{
    return (length + 3) & ~std::size_t{3};
}

} // namespace

std::uint64_t FontSource::peek(void* destination, std::uint64_t count)
{
    if (m_data.empty() || m_position >= m_data.size())
        return 0;
    const std::uint64_t n = std::min<std::uint64_t>(count, m_data.size() - m_position);
    std::memcpy(destination, m_data.data() + m_position, n);
    return n;
}

std::uint64_t FontSource::read(void* destination, std::uint64_t count)
{
    const std::uint64_t n = peek(destination, count);
    m_position += n;
    return n;
}

bool FontSource::mark(std::uint64_t position)
{
    if (position >= m_data.size())
        return false;
    m_markPosition = position;
    return true;
}

bool FontSource::reset()
{
    if (m_data.empty())
        return false;
    m_position = m_markPosition;
    return true;
}

void FontSource::close()
{
    m_data.clear();
    m_data.shrink_to_fit();
}

std::vector<std::uint8_t> BuildSfnt(const std::vector<SfntTable>& tables)
{
    const std::size_t n = tables.size();
    std::size_t size = 12 + 16 * n;
    bool cff = false;
    for (const auto& table : tables) {
        size += padded(table.data.size());
        cff = cff || table.tag == SfntTag("CFF ");
    }
    std::vector<std::uint8_t> out(size, 0);
    std::uint32_t power = 1;
    std::uint32_t log = 0;
    while (n > 0 && power * 2 <= n) {
        power *= 2;
        ++log;
    }
    const std::uint32_t searchRange = n > 0 ? 16 * power : 0;
    put32(out, 0, cff ? SfntTag("OTTO") : 0x00010000u);
    put16(out, 4, static_cast<std::uint32_t>(n));
    put16(out, 6, searchRange);
    put16(out, 8, n > 0 ? log : 0);
    put16(out, 10, static_cast<std::uint32_t>(16 * n) - searchRange);

    std::size_t offset = 12 + 16 * n;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& table = tables[i];
        std::memcpy(out.data() + offset, table.data.data(), table.data.size());
        std::uint32_t checksum = 0;
        for (std::size_t at = offset; at < offset + padded(table.data.size()); at += 4)
            checksum += (static_cast<std::uint32_t>(out[at]) << 24) | (static_cast<std::uint32_t>(out[at + 1]) << 16) |
                        (static_cast<std::uint32_t>(out[at + 2]) << 8) | out[at + 3];
        const std::size_t record = 12 + 16 * i;
        put32(out, record, table.tag);
        put32(out, record + 4, checksum);
        put32(out, record + 8, static_cast<std::uint32_t>(offset));
        put32(out, record + 12, static_cast<std::uint32_t>(table.data.size()));
        offset += padded(table.data.size());
    }
    return out;
}

} // namespace F2
