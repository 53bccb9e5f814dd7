#include "tallycalc/src/utils/Crc32.h"

namespace tallyx {
namespace {

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables buildTables()
{
    Tables tables {};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        tables[0][i] = value;
    }
    for (std::size_t k = 1; k < 8; ++k) {
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint32_t previous = tables[k - 1][i];
            tables[k][i] = (previous >> 8) ^ tables[0][previous & 0xFF];
        }
    }
    return tables;
}

std::uint32_t loadLittleEndian32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

constexpr Tables lookup = buildTables();

std::uint32_t crc32(const void* data, std::size_t length, std::uint32_t crc)
{
    const auto* p = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (; length >= 8; length -= 8, p += 8) {
        const std::uint32_t one = loadLittleEndian32(p) ^ crc;
        const std::uint32_t two = loadLittleEndian32(p + 4);
        crc = lookup[7][one & 0xFF] ^ lookup[6][(one >> 8) & 0xFF] ^ lookup[5][(one >> 16) & 0xFF]
            ^ lookup[4][one >> 24] ^ lookup[3][two & 0xFF] ^ lookup[2][(two >> 8) & 0xFF]
            ^ lookup[1][(two >> 16) & 0xFF] ^ lookup[0][two >> 24];
    }
    for (; length > 0; --length, ++p)
        crc = (crc >> 8) ^ lookup[0][(crc ^ *p) & 0xFF];
    return ~crc;
}

} // namespace tallyx
