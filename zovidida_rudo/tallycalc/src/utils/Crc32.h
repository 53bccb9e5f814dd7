#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tallyx {

// Slicing-by-eight tables of the reflected CRC-32 (polynomial 0xEDB88320). Table 0 is the
// classic byte table; table k+1 advances table k by one more zero byte.
extern const std::array<std::array<std::uint32_t, 256>, 8> lookup;

// Standard CRC-32 (the one of zip and PNG). `crc` is the CRC of the bytes before these, 0 for
// a fresh start, so runs chain: crc32(b, nb, crc32(a, na, 0)) is the CRC of a followed by b.
std::uint32_t crc32(const void* data, std::size_t length, std::uint32_t crc);

} // namespace tallyx
