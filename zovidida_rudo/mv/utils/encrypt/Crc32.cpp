#include "mv/utils/encrypt/Crc32.h"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace F2 {
namespace {

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

// Eight tables let the loop fold eight bytes per step ("slicing by eight").
constexpr Tables makeTables()
{
    Tables lookup{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        }
        lookup[0][i] = value;
    }
    for (std::size_t k = 1; k < 8; ++k) {
        for (std::size_t i = 0; i < 256; ++i) {
            lookup[k][i] = (lookup[k - 1][i] >> 8) ^ lookup[0][lookup[k - 1][i] & 0xFF];
        }
    }
    return lookup;
}

constexpr Tables lookup = makeTables();

} // namespace

std::uint32_t crc32(const void* data, std::size_t length, std::uint32_t crc)
{
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint32_t value = ~crc;
    while (length >= 8) {
        value ^= static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                 static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        value = lookup[7][value & 0xFF] ^ lookup[6][(value >> 8) & 0xFF] ^
                lookup[5][(value >> 16) & 0xFF] ^ lookup[4][value >> 24] ^ lookup[3][p[4]] ^
                lookup[2][p[5]] ^ lookup[1][p[6]] ^ lookup[0][p[7]];
        p += 8;
        length -= 8;
    }
    while (length-- > 0) {
        value = (value >> 8) ^ lookup[0][(value ^ *p++) & 0xFF];
    }
    return ~value;
}

std::uint32_t crc32(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    std::uint32_t crc = 0;
    unsigned char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        crc = crc32(buffer, static_cast<std::size_t>(got), crc);
    }
    ::close(fd);
    return crc;
}

} // namespace F2
