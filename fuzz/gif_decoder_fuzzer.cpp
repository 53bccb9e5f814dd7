// Decodes GIF bytes frame by frame from an exact-size copy, so any read past the end is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "f2/media/video/GIFDecoder.h"

using F2::media::video::AnimatedGIF;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(copy.get(), data, size);

    AnimatedGIF gif;
    if (!gif.initialize(copy.get(), size))
        return 0;
    const int width = gif.getWidth();
    const int height = gif.getHeight();
    const std::uint8_t* pixels = nullptr;
    int delay = 0;
    unsigned checksum = 0;
    for (int frame = 0; frame < 64 && gif.getNextFrameData(&pixels, &delay); ++frame) {
        if (gif.getWidth() != width || gif.getHeight() != height)
            std::abort();
        if (pixels && width > 0 && height > 0) {
            // Touch the last pixel: the canvas must cover the whole screen.
            checksum += pixels[(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) - 1) * 4 + 3];
        }
    }
    return static_cast<int>(checksum & 0);
}
