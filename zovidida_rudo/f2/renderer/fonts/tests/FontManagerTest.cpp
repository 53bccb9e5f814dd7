#include "FontFixture.h"
#include "f2/renderer/fonts/MVRasterFont.h"

namespace F2 {
namespace {

using FontManagerTest = testing::FontFixture;

TEST_F(FontManagerTest, OneFontPerNameWhateverTheSize)
{
    platform.resources.erase("fontdefaultcfg.txt");
    auto first = manager->getFont("default", 64);
    auto second = manager->getFont("default", 12);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getBaseMetrics().lineHeight, 64);
    // A fallback request for a loaded name ignores its data.
    EXPECT_EQ(manager->getFallbackFont("default", nullptr, 10), first);
    EXPECT_EQ(GetRenderer().loadFont("default", 3), first);
}

TEST_F(FontManagerTest, NoDataGivesARasterFont)
{
    auto font = manager->getFallbackFont("emoji", nullptr, 53);
    EXPECT_NE(dynamic_cast<MVRasterFont*>(font.get()), nullptr);
    EXPECT_EQ(font->getPixelScaleFactor(), 1.0f);
}

TEST_F(FontManagerTest, FactorChangeReachesEveryFontAndEqualFactorsTouchNothing)
{
    auto plain = manager->getFont("default", 53);
    auto fallback = manager->getFallbackFont("NotoSansThai-Regular.ttf",
                                             platform.resourceFactory("default.ttf")->createDataSource(), 53);
    plain->getRepresentation({U'A', 20});
    const auto version = MVFont::cacheVersion;
    manager->setPixelScaleFactor(1.0f + 1e-8f);
    EXPECT_EQ(MVFont::cacheVersion, version);
    manager->setPixelScaleFactor(2.0f);
    EXPECT_EQ(plain->getPixelScaleFactor(), 2.0f);
    EXPECT_EQ(fallback->getPixelScaleFactor(), 2.0f);
    EXPECT_GT(MVFont::cacheVersion, version);
    auto later = manager->getFont("later", 20);
    EXPECT_EQ(later->getPixelScaleFactor(), 2.0f);
}

} // namespace
} // namespace F2
