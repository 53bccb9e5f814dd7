#include "FontFixture.h"
#include "f2/renderer/fonts/MVFreeTypeFace.h"
#include "f2/renderer/fonts/MVRasterFont.h"

namespace F2 {
namespace {

// A Latin interface font whose default fallback is another Latin font, with the archive's
// script fonts by locale, as the platform gives them.
class FallbackTest : public testing::FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        addFont("latin", "NotoSans-Bold.ttf");
        for (const char* script : {"Thai", "Devanagari", "Arabic", "Bengali"})
            platform.resources[std::string("NotoSans") + script + "-Regular.ttf"] =
                testing::ReadFileBytes(testing::NotoFontPath(std::string("NotoSans") + script + "-Regular.ttf"));
        platform.resources["fontdefaultcfg.txt"] = "lineHeight > 53\nfallback > fallback:normal\n";
        platform.resources["fontNotoSansThai-Regularcfg.txt"] = "lineHeight > 53\nscale > 0.8\n";
        FallbackFonts fonts;
        fonts.defaultFont = platform.resourceFactory("latin.ttf");
        fonts.localeFonts["th_TH"] = platform.resourceFactory("NotoSansThai-Regular.ttf");
        fonts.localeFonts["hi_IN"] = platform.resourceFactory("NotoSansDevanagari-Regular.ttf");
        fonts.localeFonts["ar_KW"] = platform.resourceFactory("NotoSansArabic-Regular.ttf");
        fonts.localeFonts["bn_BD"] = platform.resourceFactory("NotoSansBengali-Regular.ttf");
        fonts.localeFonts["emoji"] = std::make_shared<MVRasterFontFactory>("emoji");
        platform.fallbacks[FallbackFontFamily::Normal] = fonts;
        font = manager->getFont("default", 53);
    }
    std::shared_ptr<MVFont> font;
};

TEST_F(FallbackTest, ThaiComesFromTheArchiveFontInALatinInterface)
{
    ASSERT_EQ(platform.familiesAsked, std::vector<FallbackFontFamily>{FallbackFontFamily::Normal});
    const MVFont::Symbol* ko = font->getRepresentation({0x0E01, 30});
    ASSERT_NE(ko->texture, nullptr);
    auto thai = manager->getFont("NotoSansThai-Regular.ttf", 1);
    ASSERT_NE(thai->getFace(), nullptr);
    EXPECT_EQ(ko->glyphIndex, FT_Get_Char_Index(thai->getFace()->getFTFace(), 0x0E01));
    // The archive's configuration for the Thai font applies to it.
    EXPECT_FLOAT_EQ(thai->getScale(), 0.8f);
    EXPECT_EQ(font->getRepresentation({0x0E01, 30}), ko);
    // Cyrillic comes from the default fallback font.
    auto latin = manager->getFont("latin.ttf", 1);
    EXPECT_EQ(font->getDefaultFallbackFont({0x0416, 30}), latin);
}

TEST_F(FallbackTest, LocaleInterfaceAsksItsOwnFontFirst)
{
    MVLocalization::setCurrentLanguage("th", "th_TH");
    auto thai = font->getFallbackFont({0x0E01, 30});
    ASSERT_NE(thai, nullptr);
    EXPECT_EQ(thai->getName(), "NotoSansThai-Regular");
    EXPECT_EQ(font->getLocaleSpecificFallbackFont("th_TH", {U'\u0416', 30}), nullptr);
    MVLocalization::setCurrentLanguage("en", "en_US");
}

std::u32string shapedPart(const MVFont::ShapeInfo& info, std::size_t from, std::size_t to)
{
    return info.symbols.substr(from, to - from);
}

TEST_F(FallbackTest, ShapingTable)
{
    struct Case {
        const char* name;
        std::u32string text;
        std::uint32_t base;
    };
    const Case cases[] = {
        {"thai inside latin", U"a\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35b", 0x11000000},
        {"devanagari with joiner", U"a\u0915\u094D\u200D\u0937b", 0x10000000},
        {"joiner ends the run", U"\u0915\u093F\u200Dx", 0x10000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MVFont::ShapeInfo info = font->shapeString(c.text);
        ASSERT_EQ(info.symbols.size(), info.clusters.size());
        ASSERT_EQ(info.symbols.size(), info.directions.size());
        ASSERT_GE(info.symbols.size(), 2u);
        const char32_t last = c.text.back();
        EXPECT_EQ(info.symbols.back(), last);
        EXPECT_EQ(info.clusters.back(), c.text.size() - 1);
        for (std::size_t i = 0; i < info.symbols.size(); ++i) {
            EXPECT_EQ(info.directions[i], 4);
            EXPECT_LT(info.clusters[i], c.text.size());
            const bool latin = info.symbols[i] < 0x80;
            if (!latin) {
                EXPECT_GE(info.symbols[i], c.base);
                EXPECT_LT(info.symbols[i], c.base + 0x1000000);
            }
        }
        // The shaped codes draw through the fallback chain.
        const MVFont::Symbol* shaped = font->getRepresentation({info.symbols[info.symbols.size() - 2], 30});
        EXPECT_NE(shaped->texture, nullptr);
    }
    const auto abc = font->shapeString(U"abc");
    EXPECT_EQ(abc.symbols, U"abc");
    EXPECT_EQ(abc.clusters, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_TRUE(font->shapeString(U"").symbols.empty());
}

TEST_F(FallbackTest, ArabicBesideLatinIsInVisualOrder)
{
    const std::u32string arabic = U"\u0645\u0631\u062D\u0628\u0627";
    const auto mixed = font->shapeString(arabic + U" abc");
    ASSERT_GE(mixed.symbols.size(), 5u);
    EXPECT_EQ(shapedPart(mixed, 0, 4), U"abc ");
    EXPECT_EQ(mixed.directions[3], 4);
    for (std::size_t i = 4; i < mixed.symbols.size(); ++i) {
        EXPECT_GE(mixed.symbols[i], 0x13000000u);
        EXPECT_EQ(mixed.directions[i], 5);
        EXPECT_LT(mixed.clusters[i], arabic.size());
    }

    const auto twoWords = font->shapeString(arabic + U" " + arabic);
    std::size_t space = twoWords.symbols.find(U' ');
    ASSERT_NE(space, std::u32string::npos);
    EXPECT_EQ(twoWords.directions[space], 5);
    // The second word comes first: its clusters lie after the space.
    EXPECT_GT(twoWords.clusters[0], arabic.size());
    EXPECT_LT(twoWords.clusters.back(), arabic.size());
}

} // namespace
} // namespace F2
