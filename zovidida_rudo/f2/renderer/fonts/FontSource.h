#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mv/data/MVDataSource.h"

namespace F2 {

// A whole font file in memory, as system fonts are handed to FreeType.
class FontSource : public MVDataSource {
public:
    explicit FontSource(std::vector<std::uint8_t> data) : m_data(std::move(data)) {}

    std::uint64_t read(void* destination, std::uint64_t count) override;
    std::uint64_t peek(void* destination, std::uint64_t count) override;
    // Only positions inside the data can be marked.
    bool mark(std::uint64_t position) override;
    bool reset() override;
    void close() override;

    std::uint64_t size() const { return m_data.size(); }

private:
    std::vector<std::uint8_t> m_data;
    std::uint64_t m_position = 0;
    std::uint64_t m_markPosition = 0;
};

// One table of a font: its four-letter tag and its bytes.
struct SfntTable {
    std::uint32_t tag = 0;
    std::vector<std::uint8_t> data;
};

// A single-face font file (big-endian sfnt layout) holding the tables in the given order:
// the offset table, one record per table with its checksum, then each table padded to 4.
std::vector<std::uint8_t> BuildSfnt(const std::vector<SfntTable>& tables);

constexpr std::uint32_t SfntTag(const char (&text)[5])
{
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

} // namespace F2
