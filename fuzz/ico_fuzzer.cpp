// ICO decoding of untrusted bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "mv/utils/IcoDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size heap copy, so the sanitizer sees a read one past the end.
    auto buffer = std::make_unique<std::uint8_t[]>(size);
    if (size > 0) {
        std::memcpy(buffer.get(), data, size);
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
    if (F2::IcoDecoder::decode(buffer.get(), size, width, height, pixels)) {
        if (width == 0 || width > 255 || height == 0 || height > 255 ||
            pixels.size() != static_cast<std::size_t>(width) * height * 4) {
            std::abort();
        }
    }
    return 0;
}
