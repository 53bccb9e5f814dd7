// Font configurations from the archive: a font's cfg text (symbol sets, scales, line heights),
// a raster font's "_font.cfg" and its remote-image descriptor, all from one input split at
// a 0 byte.
#include <cstdint>
#include <memory>
#include <string>

#include "f2/core/MVRenderer.h"
#include "f2/renderer/fonts/FontManager.h"
#include "f2/renderer/fonts/MVRasterFont.h"
#include "f2/renderer/fonts/testing/FakeFontPlatform.h"
#include "f2/renderer/testing/RecordingDevice.h"
#include "mv/utils/log/Logger.h"

namespace {

struct World {
    F2::renderer::testing::RecordingDevice device;
    F2::testing::FakeFontPlatform platform;
    std::string fontBytes;

    World()
    {
        F2::GetLogger()->set_level(spdlog::level::off);
        fontBytes = F2::testing::ReadFileBytes(F2::testing::NotoFontPath("NotoSans-Regular.ttf"));
        F2::SetFontPlatform(&platform);
        F2::MVRasterFont::setDeviceOverride(&device);
        F2::MVRasterFont::setImageFetcher([](const std::string&, F2::MVRasterFont::ImageCallback) {});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World* world = new World();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto first = input.find('\0');
    const auto second = first == std::string::npos ? std::string::npos : input.find('\0', first + 1);
    const std::string fontConfig = input.substr(0, first);
    const std::string rasterConfig = first == std::string::npos ? std::string() : input.substr(first + 1, second - first - 1);
    const std::string descriptor = second == std::string::npos ? std::string() : input.substr(second + 1);

    world->platform.resources.clear();
    world->platform.resources["fuzz.ttf"] = world->fontBytes;
    world->platform.resources["fontfuzzcfg.txt"] = fontConfig;
    world->platform.resources["fuzz_font.cfg"] = rasterConfig + "\nRemote Config: fuzz.json\n";
    world->platform.resources["fuzz.json"] = descriptor;
    {
        F2::renderer::fonts::FontManager manager(&world->device);
        F2::GetRenderer().setFontManager(&manager);
        auto font = manager.getFont("fuzz", 30);
        (void)font->getRepresentation({0x41, font->getPixelHeightForScale(1.0f)});
        (void)font->getLineWidth(F2::UString(u"A5"), 0.5f);

        F2::MVRasterFont raster("fuzz");
        raster.setPixelScaleFactor(2.0f);
        for (const std::uint32_t code : raster.getSymbols()) {
            (void)raster.getRepresentation({code, 20});
            break;
        }
        if (auto* remote = raster.getRemoteImages())
            for (const auto& [imageSize, codes] : remote->uris)
                for (const auto& [code, uris] : codes) {
                    if (const F2::RemoteImage* image = remote->getImage(imageSize, code))
                        if (image->texCoords.right > 32767 || image->texCoords.left < 0)
                            __builtin_trap();
                    break;
                }
        F2::GetRenderer().setFontManager(nullptr);
    }
    F2::MVFont::textures.clear();
    return 0;
}
