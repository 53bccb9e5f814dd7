#include <lodepng.h>

#include "FontFixture.h"
#include "f2/core/ResourceLoader.h"
#include "f2/renderer/fonts/MVRasterFont.h"
#include "f2/renderer/textures/TextureManager.h"
#include "mv/data/MVFileStore.h"

namespace F2 {
namespace {

// The archive built into this test program, as the client's resource loader sees it.
class BuiltInArchive : public IResourceArchive {
public:
    bool checkResource(const std::string& name) const override { return store.hasItem(name); }
    std::shared_ptr<MVDataSource> getResourceStream(const std::string& name) const override
    {
        return store.getFileStream(name);
    }
    MVFileStore store{"res.vdat"};
};

// The atlas sprites of the texture manager, offered to the raster font.
class AtlasLookup : public ITextureLookup {
public:
    explicit AtlasLookup(renderer::TextureManager& textures) : m_textures(textures) {}
    const TextureEntry* getTexture(const std::string& name, const std::string&) const override
    {
        const renderer::TextureAtlasItem* item = m_textures.getTexture(name);
        if (item == nullptr)
            return nullptr;
        m_entry.image = item->texture;
        m_entry.width = item->width;
        m_entry.height = item->height;
        m_entry.coords[0] = static_cast<std::uint16_t>(item->left);
        m_entry.coords[1] = static_cast<std::uint16_t>(item->top);
        m_entry.coords[2] = static_cast<std::uint16_t>(item->right);
        m_entry.coords[3] = static_cast<std::uint16_t>(item->bottom);
        return &m_entry;
    }

private:
    renderer::TextureManager& m_textures;
    mutable TextureEntry m_entry;
};

// The shipped emoji font: its configuration and its sprites come from the built archive.
class ShippedEmojiTest : public testing::FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        ASSERT_GT(archive.store.itemCount(), 0u);
        SetResourceLoader(&loader);
        for (const char* name : {"emoji_font.cfg", "emoji_descriptor.json"})
            platform.resources[name] = archive.store.loadFile(name).toStdString();
        textures = std::make_unique<renderer::TextureManager>(&device, renderer::TextureManager::Environment{});
        lookup = std::make_unique<AtlasLookup>(*textures);
        GetRenderer().setTextureManager(lookup.get());
    }
    void TearDown() override
    {
        GetRenderer().setTextureManager(nullptr);
        lookup.reset();
        textures.reset();
        SetResourceLoader(nullptr);
        FontFixture::TearDown();
    }

    BuiltInArchive archive;
    ResourceLoader loader{&archive};
    std::unique_ptr<renderer::TextureManager> textures;
    std::unique_ptr<AtlasLookup> lookup;
};

TEST_F(ShippedEmojiTest, EverySymbolHasASpriteAtEverySize)
{
    MVRasterFont font("emoji");
    ASSERT_EQ(font.getSymbols().size(), 239u);
    ASSERT_EQ(font.getSizes(), (std::vector<std::uint32_t>{24, 56}));
    for (const auto codePoint : font.getSymbols())
        for (const auto size : font.getSizes()) {
            const auto name = "emoji:" + std::to_string(codePoint) + ":" + std::to_string(size);
            const TextureEntry* entry = lookup->getTexture(name, "");
            ASSERT_NE(entry, nullptr) << name;
            EXPECT_EQ(entry->width, size) << name;
            EXPECT_EQ(entry->height, size) << name;
        }
}

TEST_F(ShippedEmojiTest, GrinningFaceDrawsFromTheAtlasAtBothSizes)
{
    MVRasterFont font("emoji");
    font.setPixelScaleFactor(1.0f);
    // 20 pixels asks for the 24 sprite, 40 for the 56 one; both are square, so the advance is
    // the target height over the emoji's scale.
    for (const std::uint64_t height : {20u, 40u}) {
        SCOPED_TRACE(height);
        const std::uint32_t size = font.chooseSize(height);
        EXPECT_EQ(size, height == 20 ? 24u : 56u);
        const TextureEntry* entry = lookup->getTexture("emoji:128512:" + std::to_string(size), "");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->width, size);
        EXPECT_EQ(entry->height, size);

        const MVFont::Symbol* glyph = font.getRepresentation({128512, height});
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->texture, entry->image);
        EXPECT_EQ(glyph->texCoords.left, static_cast<std::int16_t>(entry->coords[0]));
        EXPECT_EQ(glyph->texCoords.bottom, static_cast<std::int16_t>(entry->coords[3]));
        EXPECT_LT(glyph->texCoords.left, glyph->texCoords.right);
        EXPECT_LT(glyph->texCoords.top, glyph->texCoords.bottom);
        EXPECT_FLOAT_EQ(glyph->advance, std::ceil(static_cast<float>(height) / (1.0f / 1.15f)));
    }
}

TEST_F(ShippedEmojiTest, SpritesHoldThePictureNotAnEmptySquare)
{
    // The packed page keeps the colour glyph: the middle of the 56 grinning face is opaque and
    // its corners are clear.
    const std::string json = archive.store.loadFile("atlasses.json").toStdString();
    const auto at = json.find("\"emoji:128512:56\"");
    ASSERT_NE(at, std::string::npos);
    const auto number = [&](const char* field) {
        const auto position = json.find(std::string("\"") + field + "\":", at);
        return std::stoi(json.substr(position + std::string(field).size() + 3));
    };
    const int x = number("x");
    const int y = number("y");
    const auto pageStart = json.rfind("\"atlas_generic", at);
    const auto pageName = json.substr(pageStart + 1, json.find('"', pageStart + 1) - pageStart - 1);
    const std::string png = archive.store.loadFile(pageName + ".png").toStdString();
    std::vector<unsigned char> pixels;
    unsigned width = 0;
    unsigned height = 0;
    ASSERT_EQ(lodepng::decode(pixels, width, height, reinterpret_cast<const unsigned char*>(png.data()), png.size()),
              0u);
    const auto alpha = [&](int px, int py) {
        return pixels[(static_cast<std::size_t>(y + py) * width + static_cast<std::size_t>(x + px)) * 4 + 3];
    };
    EXPECT_EQ(alpha(28, 28), 255);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(55, 55), 0);
}

} // namespace
} // namespace F2
