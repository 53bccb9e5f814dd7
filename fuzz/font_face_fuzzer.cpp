// Font files from anywhere (the data folder, rebuilt system fonts): opening a face, metrics,
// glyphs, texels and kerning must stay inside the bytes given.
#include <cstdint>
#include <vector>

#include "f2/renderer/fonts/MVFreeTypeFace.h"
#include "mv/data/MVMemoryDataSource.h"
#include "mv/utils/log/Logger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        F2::GetLogger()->set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    std::vector<std::uint8_t> bytes(data, data + size);
    auto face = F2::MVFreeTypeFace::createFace(
        std::make_shared<F2::MVMemoryDataSource>(bytes.data(), bytes.size(), false));
    if (!face)
        return 0;
    for (const std::uint64_t pixels : {9u, 20u}) {
        (void)face->getMetrics(pixels);
        for (const std::uint32_t code : {0x41u, 0x56u, 0x20u, 0x0E01u, 0x4E2Du}) {
            F2::MVFreeTypeGlyph glyph = face->getGlyph(code, pixels, pixels == 9);
            if (glyph.glyph != nullptr)
                (void)glyph.getTexels();
        }
        (void)face->getKerning(pixels, 0x41, 0x56);
    }
    return 0;
}
