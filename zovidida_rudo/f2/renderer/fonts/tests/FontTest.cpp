#include <cmath>

#include "FontFixture.h"
#include "f2/renderer/fonts/MVFreeTypeFace.h"
#include "f2/renderer/textures/TextureAtlas.h"

namespace F2 {
namespace {

using FontTest = testing::FontFixture;

TEST_F(FontTest, CodePointsThatDrawNothingGetTheEmptyRecord)
{
    auto font = manager->getFont("default", MVFont::SDF_PREFERRED_PIXELSIZE);
    for (const char32_t c : {U'\n', U'\x7F', U'\u200B', U'\uFFFF', U'\x01'}) {
        const MVFont::Symbol* symbol = font->getRepresentation({c, 20});
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->texture, nullptr) << static_cast<unsigned>(c);
        EXPECT_EQ(symbol->advance, 0);
        EXPECT_EQ(symbol->glyphIndex, 0u);
        EXPECT_TRUE(std::isinf(symbol->bounds.left));
        EXPECT_EQ(font->getRepresentation({c, 20}), symbol);
    }
    const MVFont::Symbol* a = font->getRepresentation({U'A', 20});
    ASSERT_NE(a->texture, nullptr);
    EXPECT_GT(a->advance, 0);
    EXPECT_EQ(a->symbol, static_cast<std::uint32_t>('A'));
    EXPECT_EQ(a->fontHeight, 20);
    EXPECT_LT(a->quad.left, a->bounds.left);
    EXPECT_LE(a->texCoords.right, 32767);
    EXPECT_EQ(a->texCoords.left % 32, 0);
}

TEST_F(FontTest, KatakanaMiddleDotIsDrawnAsABullet)
{
    auto font = manager->getFont("default", MVFont::SDF_PREFERRED_PIXELSIZE);
    const MVFont::Symbol* dot = font->getRepresentation({0x30FB, 24});
    EXPECT_EQ(dot, font->getRepresentation({0x2022, 24}));
    EXPECT_EQ(dot->symbol, 0x2022u);
    EXPECT_EQ(font->getRepresentation({0x30FB, 24}), dot);
}

TEST_F(FontTest, ConfigurationSetsTheBaseLineHeightAndScalesGivePixelHeights)
{
    auto font = manager->getFont("default", MVFont::SDF_PREFERRED_PIXELSIZE);
    EXPECT_EQ(font->getBaseMetrics().lineHeight, 53);
    EXPECT_EQ(font->getPixelHeightForScale(0.5f), 27u);
    EXPECT_EQ(font->getPixelHeightForScale(-12.0f), 12u);
    EXPECT_EQ(font->getPixelHeightForScale(1.0f), 53u);
    // Absurd heights are capped rather than handed to FreeType.
    EXPECT_EQ(font->getPixelHeightForScale(-1e9f), MVFont::MAX_PIXEL_HEIGHT);
    EXPECT_EQ(font->getPixelHeightForScale(std::nanf("")), 0u);
    EXPECT_EQ(&font->getMetricsForFontHeight(0), &MVFont::emptyMetrics);
    const auto& metrics = font->getMetricsForFontHeight(20);
    EXPECT_GT(metrics.lineHeight, 0);
    EXPECT_EQ(&font->getMetricsForFontHeight(20), &metrics);
}

TEST_F(FontTest, ScaleFactorChangeResetsOnce)
{
    auto font = std::make_shared<MVFont>(&device, "default", 53.0f);
    const auto before = MVFont::cacheVersion;
    font->setPixelScaleFactor(1.0f);
    EXPECT_EQ(MVFont::cacheVersion, before);
    font->getRepresentation({U'A', 16});
    font->setPixelScaleFactor(2.0f);
    EXPECT_EQ(MVFont::cacheVersion, before + 1);
    font->setPixelScaleFactor(2.0f);
    EXPECT_EQ(MVFont::cacheVersion, before + 1);
    EXPECT_TRUE(MVFont::textures.empty());

    // At factor 2 a 16-pixel glyph is rendered at 32 and its boxes come back halved.
    const MVFont::Symbol* big = font->getRepresentation({U'H', 16});
    font->setPixelScaleFactor(1.0f);
    const MVFont::Symbol* plain = font->getRepresentation({U'H', 16});
    EXPECT_NEAR(big->bounds.width(), plain->bounds.width(), 2.0f);
}

TEST_F(FontTest, FullAtlasOpensANewOneAndEarlierRecordsKeepTheirTexture)
{
    auto font = manager->getFont("default", MVFont::SDF_PREFERRED_PIXELSIZE);
    const MVFont::Symbol* first = font->getRepresentation({U'W', 500});
    ASSERT_NE(first->texture, nullptr);
    auto* firstTexture = first->texture;
    const std::u32string letters = U"MWQBDGHKNOR@%&";
    for (char32_t c : letters) {
        font->getRepresentation({c, 500});
        if (MVFont::textures.size() > 1)
            break;
    }
    ASSERT_GT(MVFont::textures.size(), 1u);
    EXPECT_EQ(first->texture, firstTexture);
    EXPECT_EQ(MVFont::textures.back()->getTexture(), font->getRepresentation({U'%', 500})->texture);
}

TEST_F(FontTest, SymbolSetSendsOtherCharactersToTheFallback)
{
    addFont("digits", "NotoSans-Regular.ttf");
    platform.resources["fontdigitscfg.txt"] = "lineHeight > 40\nsymbolset > 48-57; ;65-64\nfallback > default\n";
    auto font = manager->getFont("digits", 40);
    EXPECT_TRUE(font->isSymbolAllowed(U'5'));
    EXPECT_FALSE(font->isSymbolAllowed(U'A'));
    EXPECT_EQ(font->getAllowedSymbols().size(), 10u);
    auto fallback = manager->getFont("default", 53);
    const MVFont::Symbol* a = font->getRepresentation({U'A', 20});
    EXPECT_EQ(a->texture, fallback->getRepresentation({U'A', 20})->texture);
    EXPECT_EQ(a->texCoords.left, fallback->getRepresentation({U'A', 20})->texCoords.left);

    MVFont ranges(&device, "none", 10.0f);
    ranges.loadSymbolSet("1114100-1114200;-5;0-1114111x");
    EXPECT_LE(ranges.getAllowedSymbols().size(), 0x110000u);
}

TEST_F(FontTest, SystemFontNamesReadOnlyPlainFilesOfTheDataFolder)
{
    platform.files["mine.ttf"] = platform.resources["default.ttf"];
    EXPECT_NE(MVFont::getDataStream("sys:mine"), nullptr);
    for (const char* refused : {"sys:../secret", "sys:a/b", "xsys:mine", "sys:", "sys:..", "sys:sys:mine"})
        EXPECT_EQ(MVFont::getDataStream(refused), nullptr) << refused;
    EXPECT_EQ(platform.fileRequests, std::vector<std::string>{"mine.ttf"});
}

TEST_F(FontTest, LineWidthReadsSurrogatePairsAsOneCharacter)
{
    addFont("linear", "NotoSansLinearB-Regular.ttf");
    auto font = manager->getFont("linear", 53);
    const UString pair(u"\U00010000");
    const float pixels = -30.0f;
    const MVFont::Symbol* glyph = font->getRepresentation({0x10000, 30});
    ASSERT_NE(glyph->texture, nullptr);
    EXPECT_EQ(font->getLineWidth(pair, pixels), glyph->advance);
    EXPECT_EQ(font->getLineWidth(pair, pixels, 1), 0.0f);
    EXPECT_EQ(font->getLineWidth(UString(u""), pixels), 0.0f);
    EXPECT_EQ(font->getLineWidth(pair, pixels, 100), glyph->advance);
}

TEST_F(FontTest, DumpWritesOnePngPerAtlas)
{
    auto font = manager->getFont("default", 53);
    font->getRepresentation({U'A', 20});
    font->dumpCache();
    ASSERT_EQ(platform.saved.count("font_cache_0.png"), 1u);
    EXPECT_EQ(platform.saved["font_cache_0.png"].substr(1, 3), "PNG");
}

TEST_F(FontTest, MissingFontHasNoFaceAndNoMetrics)
{
    auto font = manager->getFont("absent", 40);
    EXPECT_EQ(font->getFace(), nullptr);
    EXPECT_EQ(font->getBaseMetrics().lineHeight, 0);
    EXPECT_EQ(font->getRepresentation({U'A', 20})->texture, nullptr);
    EXPECT_EQ(font->getLineWidth(UString(u"abc"), 1.0f), 0.0f);
}

TEST_F(FontTest, FallbackRingsEndWhileLoading)
{
    addFont("ringa", "NotoSans-Regular.ttf");
    addFont("ringb", "NotoSans-Regular.ttf");
    platform.resources["fontringacfg.txt"] = "symbolset > 48\nfallback > ringb\n";
    platform.resources["fontringbcfg.txt"] = "symbolset > 49\nfallback > ringa\n";
    auto a = manager->getFont("ringa", 30);
    EXPECT_EQ(a->getRepresentation({U'Z', 20})->texture, nullptr);
}

} // namespace
} // namespace F2
