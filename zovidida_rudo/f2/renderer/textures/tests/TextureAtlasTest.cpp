#include <gtest/gtest.h>

#include "f2/renderer/textures/TextureAtlas.h"
#include "f2/renderer/textures/testing/FakeTextureDevice.h"

using namespace F2::renderer;
using F2::renderer::testing::FakeTexture;
using F2::renderer::testing::FakeTextureDevice;

namespace {
using Bytes = std::vector<std::uint8_t>;
}

TEST(TextureAtlas, LookupBlockSitsAtOriginAndFirstAllocationBesideIt)
{
    FakeTextureDevice device;
    for (const bool memoryManager : {false, true}) {
        SCOPED_TRACE(memoryManager);
        TextureAtlas atlas(&device, 2048, 2048, 2, RGBA, false, memoryManager);
        auto* texture = static_cast<FakeTexture*>(atlas.getTexture());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getDescription().format, F2::renderer::api::TextureFormatRGBA8);
        for (std::uint32_t x = 0; x < 3; ++x) {
            for (std::uint32_t y = 0; y < 3; ++y)
                EXPECT_EQ(texture->texel(x, y), (Bytes{0, 0, 0, 0}));
            for (std::uint32_t y = 3; y < 7; ++y)
                EXPECT_EQ(texture->texel(x, y), (Bytes{255, 255, 255, 255}));
            for (std::uint32_t y = 7; y < 11; ++y)
                EXPECT_EQ(texture->texel(x, y), (Bytes{0, 0, 0, 255}));
        }
        EXPECT_EQ(atlas.getItemCount(), 0);
        const auto node = atlas.allocate(10, 10);
        EXPECT_EQ(node.texture, texture);
        if (memoryManager) {
            // The lookup rectangle holds the first 16-pixel cell.
            EXPECT_EQ(node.x, 16);
        } else {
            EXPECT_EQ(node.x, 4); // right of the 4 x 12 lookup rectangle
        }
        EXPECT_EQ(node.y, 0);
        EXPECT_EQ(atlas.getItemCount(), 1);
    }
}

TEST(TextureAtlas, PaddingIsClampedAndTinySidesGiveFullUnits)
{
    FakeTextureDevice device;
    TextureAtlas atlas(&device, 1, 64, 5, Alpha, false, false);
    EXPECT_EQ(atlas.getPadding(), 2);
    EXPECT_EQ(atlas.getUnitsPerPixelX(), 32767);
    EXPECT_EQ(atlas.getUnitsPerPixelY(), 512);
}

TEST(TextureAtlas, FullAtlasGivesNullAndMinusOne)
{
    FakeTextureDevice device;
    for (const bool memoryManager : {false, true}) {
        TextureAtlas atlas(&device, 64, 64, 2, RGBA, false, memoryManager);
        const auto node = atlas.allocate(100, 10);
        EXPECT_EQ(node.texture, nullptr);
        EXPECT_EQ(node.x, -1);
        EXPECT_EQ(node.y, -1);
        int placed = 0;
        while (atlas.allocate(14, 14).texture != nullptr)
            ++placed;
        EXPECT_GT(placed, 0);
        EXPECT_EQ(atlas.getItemCount(), placed);
    }
}

TEST(TextureAtlas, ReleaseFreesOnlyWithTheMemoryManager)
{
    FakeTextureDevice device;
    TextureAtlas skyline(&device, 256, 256, 2, RGBA, false, false);
    const auto a = skyline.allocate(20, 20);
    EXPECT_FALSE(skyline.release(a.x, a.y, 20, 20));

    TextureAtlas cells(&device, 256, 256, 2, RGBA, false, true);
    const auto b = cells.allocate(20, 20);
    EXPECT_TRUE(cells.release(b.x, b.y, 20, 20));
    EXPECT_EQ(cells.getItemCount(), 0);
    EXPECT_FALSE(cells.release(b.x, b.y, 20, 20)); // a second free is refused
    EXPECT_EQ(cells.getItemCount(), 0);
    const auto again = cells.allocate(20, 20);
    EXPECT_EQ(again.x, b.x);
    EXPECT_EQ(again.y, b.y);
}

TEST(TextureAtlas, DestructionGivesTheTextureBack)
{
    FakeTextureDevice device;
    {
        TextureAtlas atlas(&device, 128, 128, 2, LA, false, true);
    }
    EXPECT_EQ(device.created, 1);
    EXPECT_EQ(device.destroyed, 1);
}
