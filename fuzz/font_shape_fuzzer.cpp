// Shaping any text: every cluster points into the text and every symbol can be drawn or left empty.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "f2/core/MVRenderer.h"
#include "f2/renderer/fonts/FontManager.h"
#include "f2/renderer/fonts/testing/FakeFontPlatform.h"
#include "f2/renderer/testing/RecordingDevice.h"
#include "mv/utils/log/Logger.h"

namespace {

struct Fonts {
    F2::renderer::testing::RecordingDevice device;
    F2::testing::FakeFontPlatform platform;
    std::unique_ptr<F2::renderer::fonts::FontManager> manager;
    std::shared_ptr<F2::MVFont> font;

    Fonts()
    {
        F2::GetLogger()->set_level(spdlog::level::off);
        platform.resources["default.ttf"] = F2::testing::ReadFileBytes(F2::testing::NotoFontPath("NotoSans-Regular.ttf"));
        platform.resources["fontdefaultcfg.txt"] = "lineHeight > 53\nfallback > fallback:normal\n";
        F2::FallbackFonts fonts;
        for (const auto& [key, file] : {std::pair<const char*, const char*>{"th_TH", "NotoSansThai-Regular.ttf"},
                                        {"hi_IN", "NotoSansDevanagari-Regular.ttf"},
                                        {"bn_BD", "NotoSansBengali-Regular.ttf"},
                                        {"ar_KW", "NotoSansArabic-Regular.ttf"}}) {
            platform.resources[file] = F2::testing::ReadFileBytes(F2::testing::NotoFontPath(file));
            fonts.localeFonts[key] = platform.resourceFactory(file);
        }
        platform.fallbacks[F2::FallbackFontFamily::Normal] = fonts;
        F2::SetFontPlatform(&platform);
        manager = std::make_unique<F2::renderer::fonts::FontManager>(&device);
        F2::GetRenderer().setFontManager(manager.get());
        font = manager->getFont("default", 53);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fonts* fonts = new Fonts();
    // Two bytes a code point, folded into the shaped scripts' neighbourhood and plain text.
    std::u32string text;
    for (std::size_t i = 0; i + 1 < size && text.size() < 256; i += 2) {
        const std::uint32_t raw = static_cast<std::uint32_t>(data[i]) | (static_cast<std::uint32_t>(data[i + 1]) << 8);
        const std::uint32_t pick = raw & 0x7FF;
        const char32_t c = pick < 0x100 ? pick : pick < 0x200 ? 0x0900 + (pick & 0xFF)
                           : pick < 0x280 ? 0x0E00 + (pick & 0x7F) : pick < 0x380 ? 0x0600 + (pick & 0xFF)
                           : pick < 0x400 ? (raw & 1 ? 0x200D : 0x20) : raw;
        text.push_back(c);
    }
    const F2::MVFont::ShapeInfo info = fonts->font->shapeString(text);
    if (info.symbols.size() != info.clusters.size() || info.symbols.size() != info.directions.size())
        __builtin_trap();
    for (std::size_t i = 0; i < info.symbols.size(); ++i) {
        if (info.clusters[i] >= text.size())
            __builtin_trap();
        (void)fonts->font->getRepresentation({info.symbols[i], 20});
    }
    return 0;
}
