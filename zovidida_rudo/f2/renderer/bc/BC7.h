#pragma once

#include <cstdint>

namespace F2::renderer::bc7 {

// Encodes one 4 x 4 RGBA block (64 bytes, row by row) as a single-subset mode-6 block.
// refinements: least-squares passes over the endpoints (0 = bounding box only).
void encodeBlockMode6(const std::uint8_t* rgba, std::uint8_t* block, int refinements, bool tryAllPBits);
// Decodes one 16-byte block into 64 bytes of RGBA; an invalid mode gives transparent black.
void decodeBlock(const std::uint8_t* block, std::uint8_t* rgba);

} // namespace F2::renderer::bc7
