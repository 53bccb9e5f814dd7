#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace F2 {

// Decodes the largest image of a Windows icon (ICO) file into RGBA, top row first.
// Handles uncompressed bitmaps of 1, 4, 8, 24 and 32 bits per pixel; other depths (and
// PNG-compressed entries) give a transparent image of the entry's size.
class IcoDecoder {
public:
    // False for a malformed header, no usable directory entry, or data that ends before
    // the chosen image does. width and height may hold an entry's size even then.
    static bool decode(const std::uint8_t* data, std::size_t size, std::uint32_t& width,
                       std::uint32_t& height, std::vector<std::uint8_t>& pixels);
};

} // namespace F2
