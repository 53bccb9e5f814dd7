#include <gtest/gtest.h>

#include <memory>

#include "f2/renderer/textures/TextureAtlasItem.h"

using namespace F2::renderer;

namespace {

const std::unordered_map<std::string, std::string> stockAliases = {
    {"patch3", "9patch:3 scale:2x"},   {"patch10", "9patch:10 scale:2x"}, {"patch20", "9patch:20 scale:2x"},
    {"patch30", "9patch:30 scale:2x"}, {"patch32", "9patch:32 scale:2x"},
};

TextureAtlasItem sized(std::uint16_t width, std::uint16_t height)
{
    TextureAtlasItem item;
    item.width = width;
    item.height = height;
    return item;
}

} // namespace

TEST(TextureAtlasItem, DescriptionWords)
{
    struct Case {
        const char* description;
        std::uint32_t flags;
        NinePatchInfo insets;
        float scale;
        std::uint16_t paddingX, paddingY;
    } cases[] = {
        {"icons/arrow tile:x padding:4", RepeatX, {}, 1.0f, 4, 4},
        {"a tile:y", RepeatY, {}, 1.0f, 0, 0},
        {"a tile:xy", RepeatX | RepeatY, {}, 1.0f, 0, 0},
        {"panel_bg patch10", UseNinePatch, {10, 10, 10, 10}, 0.5f, 0, 0},
        {"a 9patch:4,6", UseNinePatch, {4, 6, 4, 6}, 1.0f, 0, 0},
        {"a 9patch:1,2,3,4", UseNinePatch, {1, 2, 3, 4}, 1.0f, 0, 0},
        {"a padding:3,5", 0, {}, 1.0f, 3, 5},
        // Words that set nothing.
        {"a tile:yx 9patch:1,2,3 scale:3x", 0, {}, 1.0f, 0, 0},
        {"a Tile:x padding:1,2,3 unknown", 0, {}, 1.0f, 0, 0},
        {"a  tile:x", RepeatX, {}, 1.0f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        TextureAtlasItem item = sized(64, 32);
        item.setupFromString(c.description, stockAliases);
        EXPECT_EQ(item.flags, c.flags);
        EXPECT_EQ(item.ninePatch.left, c.insets.left);
        EXPECT_EQ(item.ninePatch.top, c.insets.top);
        EXPECT_EQ(item.ninePatch.right, c.insets.right);
        EXPECT_EQ(item.ninePatch.bottom, c.insets.bottom);
        EXPECT_EQ(item.scale, c.scale);
        EXPECT_EQ(item.paddingX, c.paddingX);
        EXPECT_EQ(item.paddingY, c.paddingY);
    }
}

TEST(TextureAtlasItem, TileOffsets)
{
    struct Case {
        std::uint16_t width, height;
        const char* description;
        std::uint16_t offset;
        bool alongX, onEven;
    } cases[] = {
        {40, 20, "a tileOffset:25%", 10, true, true},
        {40, 20, "a tileOffset:25%,y", 5, false, true},
        {40, 20, "a tileOffset:7", 7, true, true},
        {64, 64, "bricks tile:xy tileOffset:50%,x,odd", 32, true, false},
        {40, 20, "a tileOffset:150%", 20, true, true}, // 60 modulo 40
        {0, 0, "a tileOffset:25%", 0, true, true},     // no width to take a share of
        {0, 20, "a tileOffset:50%,Y,even", 10, false, true},
        {40, 20, "a tileOffset:1e39%", 0, true, true}, // no offset to take from an infinite share
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        TextureAtlasItem item = sized(c.width, c.height);
        item.setupFromString(c.description, {});
        EXPECT_EQ(item.tileOffset, c.offset);
        EXPECT_EQ(item.tileOffsetAlongX, c.alongX);
        EXPECT_EQ(item.tileOffsetOnEven, c.onEven);
    }
}

TEST(TextureAtlasItem, AliasesExpandAgainAndSelfReferenceEnds)
{
    const std::unordered_map<std::string, std::string> aliases = {
        {"outer", "inner tile:x"}, {"inner", "9patch:2"}, {"loop", "loop tile:y"}, {"ping", "pong"}, {"pong", "ping"}};
    TextureAtlasItem nested = sized(8, 8);
    nested.setupFromString("a outer", aliases);
    EXPECT_EQ(nested.flags, UseNinePatch | RepeatX);
    EXPECT_EQ(nested.ninePatch.left, 2);

    TextureAtlasItem looping = sized(8, 8);
    looping.setupFromString("a loop ping", aliases);
    EXPECT_EQ(looping.flags, static_cast<std::uint32_t>(RepeatY));
}

TEST(TextureAtlasItem, CloneResetsTileAndPadding)
{
    TextureAtlasItem item = sized(40, 20);
    item.setupFromString("a tile:x padding:4 tileOffset:7 9patch:3 scale:2x", {});
    item.requestedWidth = 80;
    std::unique_ptr<TextureAtlasItem> copy(item.clone());
    EXPECT_EQ(copy->flags, item.flags);
    EXPECT_EQ(copy->ninePatch.left, 3);
    EXPECT_EQ(copy->scale, 0.5f);
    EXPECT_EQ(copy->width, 40);
    EXPECT_EQ(copy->paddingX, 0);
    EXPECT_EQ(copy->tileOffset, 0);
    EXPECT_EQ(copy->requestedWidth, 0u);
}

TEST(TextureAtlasItem, BuiltInItems)
{
    EXPECT_EQ(TextureAtlasItem::Transparent.flags, 0x20u);
    EXPECT_EQ(TextureAtlasItem::White.top, 4);
    EXPECT_EQ(TextureAtlasItem::Black.bottom, 10);
    EXPECT_EQ(TextureAtlasItem::Black.width, 2);
    EXPECT_EQ(TextureAtlasItem::Black.texture, nullptr);
}
