// Map and update ranges: offsets and sizes come from callers and must never wrap around, and
// texture byte sizes must agree between the 32-bit upload arithmetic and the 64-bit checks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "f2-platforms/renderer/GL/GLImage.h"
#include "f2-platforms/renderer/GL/GLTextureFormat.h"

using namespace F2::renderer;
using namespace F2::renderer::GL;

namespace {

template <typename T>
T take(const std::uint8_t*& p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t need = 3 * sizeof(std::uint64_t) + 2 * sizeof(std::uint32_t) + 1;
    if (size < need)
        return 0;
    auto copy = std::make_unique<std::uint8_t[]>(size);
    std::memcpy(copy.get(), data, size);
    const std::uint8_t* p = copy.get();

    const auto offset = take<std::uint64_t>(p);
    const auto length = take<std::uint64_t>(p);
    const auto total = take<std::uint64_t>(p);
    const unsigned __int128 end = static_cast<unsigned __int128>(offset) + length;
    if (rangeInside(offset, length, total) != (end <= total))
        std::abort();

    const auto width = take<std::uint32_t>(p);
    const auto height = take<std::uint32_t>(p);
    const auto format = static_cast<api::TextureFormat>(take<std::uint8_t>(p) % api::TextureFormatCount);
    for (API a : {APIOpenGL2, APIOpenGL3, APIES2, APIES3}) {
        const GLTextureFormat& f = GLTextureFormat::GetGLFormat(format, a, true);
        const std::uint64_t wide = f.areaSize64(width, height);
        if (!f.compressed) {
            const unsigned __int128 exact = static_cast<unsigned __int128>(width) * height * f.bitsPerPixel / 8;
            const std::uint64_t saturated = exact > ~std::uint64_t{0} ? ~std::uint64_t{0} : static_cast<std::uint64_t>(exact);
            if (wide != saturated)
                std::abort();
        }
        // Small images cannot wrap the 32-bit upload arithmetic: both forms must agree there.
        const std::uint32_t w = width & 0xFFF;
        const std::uint32_t h = height & 0xFFF;
        if (f.areaSize(w, h) != f.areaSize64(w, h))
            std::abort();
    }
    return 0;
}
