#include "FontFixture.h"
#include "f2/renderer/fonts/MVRasterFont.h"
#include "f2/renderer/textures/Image.h"

namespace F2 {
namespace {

// The emoji font with remote pictures only; fetches are held until the test delivers them.
class RasterFontTest : public testing::FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        MVRasterFont::setDeviceOverride(&device);
        MVRasterFont::setImageFetcher([this](const std::string& url, MVRasterFont::ImageCallback callback) {
            fetched.push_back(url);
            pending.push_back(std::move(callback));
        });
        platform.resources["emoji_font.cfg"] =
            "Symbols: 8987 128512\n Sizes: 99\nSizes: 56 24\nBaseline: 0.2381\nRemote Config: emoji_descriptor.json\n";
        std::string json = "{";
        for (const int size : {24, 56, 120, 300})
            json += "\"" + std::to_string(size) + "\":{\"128516\":{\"webp\":\"https://cdn.example/" +
                    std::to_string(size) + ".webp\",\"png\":\"x\"},\"128517\":{\"webp\":\"http://plain/" +
                    std::to_string(size) + "\"},\"128518\":{\"webp\":\"https://cdn.example/b\"}},";
        json += "\"0\":{\"1\":{}}}";
        platform.resources["emoji_descriptor.json"] = json;
    }
    void TearDown() override
    {
        MVRasterFont::setImageFetcher(nullptr);
        MVRasterFont::setDeviceOverride(nullptr);
        FontFixture::TearDown();
    }
    std::vector<std::string> fetched;
    std::vector<MVRasterFont::ImageCallback> pending;
};

TEST_F(RasterFontTest, ConfigurationAndSizeChoiceAtScaleTwo)
{
    MVRasterFont font("emoji");
    EXPECT_EQ(font.getSizes(), (std::vector<std::uint32_t>{24, 56}));
    EXPECT_NEAR(font.getBaseline(), 0.2381f * 0.825f, 1e-6f);
    EXPECT_TRUE(font.hasGlyph({8987, 20}));
    EXPECT_TRUE(font.hasGlyph({128516, 20})); // from the descriptor
    EXPECT_FALSE(font.hasGlyph({65, 20}));
    font.setPixelScaleFactor(2.0f);
    EXPECT_EQ(font.chooseSize(20), 56u);
    EXPECT_EQ(font.chooseSize(10), 24u);
    EXPECT_EQ(font.chooseSize(40), 56u);
    EXPECT_EQ(font.chooseSize(12), 24u);
}

TEST_F(RasterFontTest, RemotePicturesArePackedOnShelvesInsideTheAtlas)
{
    MVRasterFont font("emoji");
    font.setPixelScaleFactor(1.0f);
    auto* remote = font.getRemoteImages();
    ASSERT_NE(remote, nullptr);
    // Mixed 24 and 56 pictures: every placement stays inside its texture on both axes.
    for (int round = 0; round < 12; ++round) {
        for (const std::uint32_t size : {24u, 56u}) {
            remote->uris[size][900000 + static_cast<std::uint32_t>(round)] = {"https://cdn.example/x", ""};
            const RemoteImage* image = remote->getImage(size, 900000 + static_cast<std::uint32_t>(round));
            ASSERT_NE(image, nullptr);
            EXPECT_GE(image->texCoords.left, 0);
            EXPECT_GE(image->texCoords.top, 0);
            EXPECT_LE(image->texCoords.right, 32767);
            EXPECT_LE(image->texCoords.bottom, 32767);
            EXPECT_LE(remote->shelfY + static_cast<std::int32_t>(size), remote->atlasSize);
        }
    }
    EXPECT_GE(remote->textures.size(), 1u);

    const MVFont::Symbol* glyph = font.getRepresentation({128516, 24});
    ASSERT_NE(glyph->texture, nullptr);
    EXPECT_GT(glyph->advance, 0);
    EXPECT_EQ(fetched.back(), "https://cdn.example/24.webp");
    // Plain http is never fetched.
    const auto fetches = fetched.size();
    font.getRepresentation({128517, 24});
    EXPECT_EQ(fetched.size(), fetches);
}

TEST_F(RasterFontTest, ThirdLargePictureOpensAShelfAndAHugeOneGetsItsOwnTexture)
{
    MVRasterFont font("emoji");
    auto* remote = font.getRemoteImages();
    const RemoteImage* a = remote->getImage(120, 128516);
    const RemoteImage* b = remote->getImage(120, 128517);
    const RemoteImage* c = remote->getImage(120, 128518);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->texture, c->texture);
    EXPECT_EQ(remote->shelfY, 122);
    const RemoteImage* huge = remote->getImage(300, 128516);
    ASSERT_NE(huge, nullptr);
    EXPECT_NE(huge->texture, a->texture);
    EXPECT_EQ(huge->texture->getWidth(), 300u);
    EXPECT_EQ(remote->getImage(24, 42), nullptr);
}

std::unique_ptr<renderer::Image> solidImage(std::uint32_t size)
{
    auto image = std::make_unique<renderer::Image>();
    image->assign(size, size, renderer::RGBA, std::vector<std::uint8_t>(size * size * 4, 200));
    return image;
}

TEST_F(RasterFontTest, WrongSizedAndLatePicturesAreDropped)
{
    {
        auto font = std::make_unique<MVRasterFont>("emoji");
        font->getRemoteImages()->getImage(24, 128516);
        font->getRemoteImages()->getImage(56, 128516);
        ASSERT_EQ(pending.size(), 2u);
        auto* texture = static_cast<renderer::testing::RecordingTexture*>(font->getRemoteImages()->textures.back());
        const int updates = texture->updates;
        pending[0](solidImage(300), true); // oversized: refused
        EXPECT_EQ(texture->updates, updates);
        pending[0](solidImage(24), true);
        EXPECT_GT(texture->updates, updates);
    }
    // The font and its textures are gone; the late picture touches nothing.
    pending[1](solidImage(56), true);
    SUCCEED();
}

TEST_F(RasterFontTest, OtherRasterFontsKeepTheirBaselineAndMissingConfigDrawsNothing)
{
    platform.resources["flags_font.cfg"] = "Symbols: 1\nSizes: 0 24\nBaseline: 0.5\n";
    MVRasterFont flags("flags");
    EXPECT_FLOAT_EQ(flags.getBaseline(), 0.5f);
    EXPECT_EQ(flags.getSizes(), std::vector<std::uint32_t>{24});
    MVRasterFont none("none");
    none.setPixelScaleFactor(1.0f);
    EXPECT_TRUE(none.getSymbols().empty());
    EXPECT_EQ(none.getRepresentation({1, 20})->texture, nullptr);
}

} // namespace
} // namespace F2
