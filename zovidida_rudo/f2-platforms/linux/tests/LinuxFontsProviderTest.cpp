#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <fstream>

#include "f2-platforms/linux/AppCoreLinux.h"
#include "f2-platforms/linux/LinuxFontsProvider.h"
#include "f2/renderer/fonts/MVFreeTypeFace.h"
#include "f2/renderer/fonts/testing/FakeFontPlatform.h"

namespace F2 {
namespace {

namespace fs = std::filesystem;

// fontconfig on a configuration of its own that lists only the test fonts.
class LinuxFontsProviderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = fs::temp_directory_path() / ("kestrel-fonts-" + std::to_string(::getpid()));
        fs::create_directories(folder / "fonts");
        for (const char* file : {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf",
                                 "NotoSansThai-Regular.ttf"})
            fs::copy_file(testing::NotoFontPath(file), folder / "fonts" / file, fs::copy_options::overwrite_existing);
        fs::copy_file(KESTREL_WQY_TTC, folder / "fonts" / "wqy-microhei.ttc", fs::copy_options::overwrite_existing);
        for (const char* file : {"DejaVuSans-ExtraLight.ttf", "DejaVuSans-Oblique.ttf"})
            fs::copy_file(fs::path("/usr/share/fonts/truetype/dejavu") / file, folder / "fonts" / file,
                          fs::copy_options::overwrite_existing);
        std::ofstream(folder / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>"
                                             << (folder / "fonts").string() << "</dir>\n<cachedir>"
                                             << (folder / "cache").string() << "</cachedir>\n</fontconfig>\n";
        config = FcConfigCreate();
        ASSERT_TRUE(FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>((folder / "fonts.conf").c_str()),
                                         FcTrue));
        ASSERT_TRUE(FcConfigBuildFonts(config));
        provider = new LinuxFontsProvider(config);
    }
    static void TearDownTestSuite()
    {
        delete provider;
        FcConfigDestroy(config);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    static std::string fileOf(FallbackFontFamily family, const std::string& locale)
    {
        const auto* face = provider->findFace(family, locale);
        return face != nullptr ? fs::path(face->file).filename().string() : std::string();
    }

    static inline fs::path folder;
    static inline FcConfig* config = nullptr;
    static inline LinuxFontsProvider* provider = nullptr;
};

TEST_F(LinuxFontsProviderTest, WeightsLanguagesAndPreferredFamilies)
{
    EXPECT_EQ(fileOf(FallbackFontFamily::Normal, "en_US"), "NotoSans-Regular.ttf");
    EXPECT_EQ(fileOf(FallbackFontFamily::Bold, "en_US"), "NotoSans-Bold.ttf");
    EXPECT_EQ(fileOf(FallbackFontFamily::Thin, "en_US"), "DejaVuSans-ExtraLight.ttf");
    // The empty locale is Russian.
    EXPECT_EQ(fileOf(FallbackFontFamily::Normal, ""), fileOf(FallbackFontFamily::Normal, "ru_RU"));
    EXPECT_EQ(fileOf(FallbackFontFamily::Normal, "zh_CN"), "wqy-microhei.ttc");
    EXPECT_EQ(fileOf(FallbackFontFamily::Normal, "th_TH"), "NotoSansThai-Regular.ttf");
    EXPECT_EQ(fileOf(FallbackFontFamily::Normal, "sv_SE"), "NotoSans-Regular.ttf");
    EXPECT_EQ(provider->getFont(FallbackFontFamily::Normal, "xx_XX"), nullptr);
    // Slanted faces never become fallbacks: only upright faces appear anywhere.
    for (const auto family : {FallbackFontFamily::Normal, FallbackFontFamily::Thin, FallbackFontFamily::Bold})
        for (const auto& [language, locale] : LinuxFontsProvider::supportedLanguages()) {
            const std::string file = fileOf(family, locale);
            EXPECT_EQ(file.find("Italic"), std::string::npos) << locale;
            EXPECT_EQ(file.find("Oblique"), std::string::npos) << locale;
        }
}

TEST_F(LinuxFontsProviderTest, CollectionFaceIsRebuiltAndOpens)
{
    auto factory = provider->getFont(FallbackFontFamily::Normal, "zh_CN");
    ASSERT_NE(factory, nullptr);
    EXPECT_FALSE(factory->uri().empty());
    auto face = MVFreeTypeFace::createFace(factory->createDataSource());
    ASSERT_NE(face, nullptr);
    EXPECT_NE(face->getGlyph(0x4E2D, 24, false).glyph, nullptr);
    std::uint8_t head[4] = {};
    factory->createDataSource()->read(head, 4);
    EXPECT_EQ(head[0], 0);
    EXPECT_EQ(head[1], 1);
}

TEST_F(LinuxFontsProviderTest, CoreFillsFallbacksWithSystemArchiveAndEmojiFonts)
{
    const fs::path data = folder / "data";
    AppCoreLinux::Options options;
    options.dataPath = (folder / "data").string();
    options.tempPath = (folder / "temp").string();
    options.archivePath = (folder / "absent.vdat").string();
    AppCoreLinux core(options);
    FallbackFonts fonts;
    auto kept = std::make_shared<MVRasterFontFactory>("mine");
    fonts.localeFonts["ko_KO"] = kept;
    core.getFallbackFonts(*provider, FallbackFontFamily::Bold, fonts);
    ASSERT_NE(fonts.defaultFont, nullptr);
    EXPECT_EQ(fonts.localeFonts["ko_KO"], kept);
    // The fixture has no bold Chinese face; the normal family has one.
    EXPECT_EQ(fonts.localeFonts.count("zh_CN"), 0u);
    FallbackFonts normal;
    core.getFallbackFonts(*provider, FallbackFontFamily::Normal, normal);
    EXPECT_NE(normal.localeFonts.count("zh_CN"), 0u);
    ASSERT_NE(fonts.localeFonts.count("emoji"), 0u);
    EXPECT_EQ(fonts.localeFonts["emoji"]->createDataSource(), nullptr);
    // Without an archive there are no script fonts.
    EXPECT_EQ(fonts.localeFonts.count("th_TH"), 0u);
}

} // namespace
} // namespace F2
