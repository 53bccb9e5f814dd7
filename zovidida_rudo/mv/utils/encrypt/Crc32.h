#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace F2 {

// The standard (zlib) CRC-32. Pass the previous result as crc to continue a running
// checksum; 0 starts a new one.
std::uint32_t crc32(const void* data, std::size_t length, std::uint32_t crc = 0);

// The CRC-32 of a whole file; 0 when it cannot be opened. A read error ends the file
// early and the result covers what was read.
std::uint32_t crc32(const std::string& path);

} // namespace F2
