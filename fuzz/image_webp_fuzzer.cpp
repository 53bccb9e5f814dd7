// Decodes arbitrary bytes as WebP: no crash, no allocation beyond the decoder caps.
#include <cstddef>
#include <cstdint>

#include "f2/renderer/textures/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    F2::renderer::Image image;
    if (image.loadWebP(data, size) && !image.isUsable())
        __builtin_trap();
    return 0;
}
