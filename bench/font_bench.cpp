// Glyph lookups, cold glyphs and shaping beside the libraries doing the same work bare.
#include <benchmark/benchmark.h>

#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "f2/core/MVRenderer.h"
#include "f2/renderer/fonts/FontManager.h"
#include "f2/renderer/fonts/MVFontDataCache.h"
#include "f2/renderer/fonts/MVFreeTypeFace.h"
#include "f2/renderer/fonts/testing/FakeFontPlatform.h"
#include "f2/renderer/testing/RecordingDevice.h"
#include "mv/utils/log/Logger.h"

namespace {

struct Record {
    float advance = 0;
    std::uint32_t index = 0;
};

// 8 heights of 120 code points each, looked up in a fixed scattered order.
constexpr std::uint64_t kHeights[] = {12, 14, 16, 20, 24, 31, 53, 62};
std::vector<std::pair<std::uint64_t, std::uint32_t>> lookupOrder()
{
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keys;
    for (std::uint32_t i = 0; i < 960; ++i)
        keys.emplace_back(kHeights[(i * 7) % 8], 0x20 + (i * 37) % 120);
    return keys;
}

void BM_DataCache_Find(benchmark::State& state)
{
    auto cache = std::make_unique<F2::MVFontDataCache<Record>>();
    for (const auto height : kHeights)
        for (std::uint32_t c = 0x20; c < 0x20 + 120; ++c)
            cache->add(height, c, Record{static_cast<float>(c), c});
    const auto keys = lookupOrder();
    for (auto _ : state)
        for (const auto& [height, code] : keys)
            benchmark::DoNotOptimize(cache->find(height, code));
}
BENCHMARK(BM_DataCache_Find);

void BM_DataCache_UnorderedMap(benchmark::State& state)
{
    std::unordered_map<std::uint64_t, Record> map;
    for (const auto height : kHeights)
        for (std::uint32_t c = 0x20; c < 0x20 + 120; ++c)
            map[(height << 32) | c] = Record{static_cast<float>(c), c};
    const auto keys = lookupOrder();
    for (auto _ : state)
        for (const auto& [height, code] : keys)
            benchmark::DoNotOptimize(map.find((height << 32) | code));
}
BENCHMARK(BM_DataCache_UnorderedMap);

void BM_DataCache_SortedVector(benchmark::State& state)
{
    std::vector<std::pair<std::uint64_t, Record>> sorted;
    for (const auto height : kHeights)
        for (std::uint32_t c = 0x20; c < 0x20 + 120; ++c)
            sorted.emplace_back((height << 32) | c, Record{static_cast<float>(c), c});
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto keys = lookupOrder();
    for (auto _ : state)
        for (const auto& [height, code] : keys) {
            const std::uint64_t key = (height << 32) | code;
            benchmark::DoNotOptimize(std::lower_bound(sorted.begin(), sorted.end(), key,
                                                      [](const auto& entry, std::uint64_t k) { return entry.first < k; }));
        }
}
BENCHMARK(BM_DataCache_SortedVector);

struct FontWorld {
    F2::renderer::testing::RecordingDevice device;
    F2::testing::FakeFontPlatform platform;
    std::unique_ptr<F2::renderer::fonts::FontManager> manager;
    std::shared_ptr<F2::MVFont> font;

    FontWorld()
    {
        F2::GetLogger()->set_level(spdlog::level::off);
        platform.resources["default.ttf"] = F2::testing::ReadFileBytes(F2::testing::NotoFontPath("NotoSans-Regular.ttf"));
        platform.resources["fontdefaultcfg.txt"] = "lineHeight > 53\nfallback > fallback:normal\n";
        F2::FallbackFonts fonts;
        for (const auto& [key, file] : {std::pair<const char*, const char*>{"hi_IN", "NotoSansDevanagari-Regular.ttf"},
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

FontWorld& world()
{
    static FontWorld* made = new FontWorld();
    return *made;
}

// The 95 printable ASCII characters rendered at 62 pixels, each time from an empty cache.
void BM_ColdGlyphs_Font(benchmark::State& state)
{
    auto& w = world();
    for (auto _ : state) {
        w.font->resetCache();
        for (char32_t c = 0x20; c < 0x7F; ++c)
            benchmark::DoNotOptimize(w.font->getRepresentation({c, 62}));
    }
}
BENCHMARK(BM_ColdGlyphs_Font);

void BM_ColdGlyphs_FreeType(benchmark::State& state)
{
    const std::string bytes = F2::testing::ReadFileBytes(F2::testing::NotoFontPath("NotoSans-Regular.ttf"));
    FT_Face face = nullptr;
    FT_New_Memory_Face(F2::MVFreeTypeLibrary::get(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                       static_cast<FT_Long>(bytes.size()), 0, &face);
    FT_Set_Pixel_Sizes(face, 0, 62);
    for (auto _ : state)
        for (char32_t c = 0x20; c < 0x7F; ++c) {
            FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    FT_Done_Face(face);
}
BENCHMARK(BM_ColdGlyphs_FreeType);

const std::u32string kDevanagari = U"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E \u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F";
const std::u32string kArabic = U"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0627\u0644\u0639\u0631\u0628\u064A";

void shapeWithFont(benchmark::State& state, const std::u32string& text)
{
    auto& w = world();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.font->shapeString(text));
}

void shapeWithHarfBuzz(benchmark::State& state, const std::u32string& text, const char* file, hb_script_t script)
{
    const std::string bytes = F2::testing::ReadFileBytes(F2::testing::NotoFontPath(file));
    hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                            static_cast<int>(text.size()));
        hb_buffer_set_script(buffer, script);
        hb_buffer_set_direction(buffer, hb_script_get_horizontal_direction(script));
        hb_shape(font, buffer, nullptr, 0);
        benchmark::DoNotOptimize(hb_buffer_get_glyph_infos(buffer, nullptr));
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

void BM_Shape_Devanagari_Font(benchmark::State& state) { shapeWithFont(state, kDevanagari); }
void BM_Shape_Devanagari_HarfBuzz(benchmark::State& state)
{
    shapeWithHarfBuzz(state, kDevanagari, "NotoSansDevanagari-Regular.ttf", HB_SCRIPT_DEVANAGARI);
}
void BM_Shape_Arabic_Font(benchmark::State& state) { shapeWithFont(state, kArabic); }
void BM_Shape_Arabic_HarfBuzz(benchmark::State& state)
{
    shapeWithHarfBuzz(state, kArabic, "NotoSansArabic-Regular.ttf", HB_SCRIPT_ARABIC);
}
BENCHMARK(BM_Shape_Devanagari_Font);
BENCHMARK(BM_Shape_Devanagari_HarfBuzz);
BENCHMARK(BM_Shape_Arabic_Font);
BENCHMARK(BM_Shape_Arabic_HarfBuzz);

} // namespace
