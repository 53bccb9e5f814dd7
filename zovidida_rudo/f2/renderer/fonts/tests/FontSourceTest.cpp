#include <gtest/gtest.h>

#include "f2/renderer/fonts/FontSource.h"
#include "f2/renderer/fonts/MVFreeTypeFace.h"
#include "f2/renderer/fonts/testing/FakeFontPlatform.h"
#include FT_TRUETYPE_TABLES_H

namespace F2 {
namespace {

std::uint32_t be16(const std::vector<std::uint8_t>& data, std::size_t at)
{
    return (static_cast<std::uint32_t>(data[at]) << 8) | data[at + 1];
}

TEST(SfntWriter, OffsetTableForSixteenAndTwentyTables)
{
    struct Case {
        std::size_t tables;
        std::uint32_t searchRange, entrySelector, rangeShift;
    };
    for (const Case& c : {Case{16, 256, 4, 0}, Case{20, 256, 4, 64}, Case{1, 16, 0, 0}, Case{3, 32, 1, 16}}) {
        std::vector<SfntTable> tables(c.tables);
        for (std::size_t i = 0; i < c.tables; ++i)
            tables[i] = {SfntTag("tab0") + static_cast<std::uint32_t>(i), std::vector<std::uint8_t>(i + 1, 1)};
        const auto file = BuildSfnt(tables);
        EXPECT_EQ(be16(file, 4), c.tables);
        EXPECT_EQ(be16(file, 6), c.searchRange) << c.tables;
        EXPECT_EQ(be16(file, 8), c.entrySelector) << c.tables;
        EXPECT_EQ(be16(file, 10), c.rangeShift) << c.tables;
        // Table data starts on 4-byte boundaries.
        for (std::size_t i = 0; i < c.tables; ++i)
            EXPECT_EQ(be16(file, 12 + 16 * i + 10) % 4, 0u);
    }
}

TEST(SfntWriter, RebuiltFontOpensWithTheSameGlyphs)
{
    const std::string bytes = testing::ReadFileBytes(testing::NotoFontPath("NotoSans-Regular.ttf"));
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(MVFreeTypeLibrary::get(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                                 static_cast<FT_Long>(bytes.size()), 0, &face),
              0);
    std::vector<SfntTable> tables;
    FT_ULong count = 0;
    FT_Sfnt_Table_Info(face, 0, nullptr, &count);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_ULong tag = 0, length = 0;
        FT_Sfnt_Table_Info(face, i, &tag, &length);
        SfntTable table{static_cast<std::uint32_t>(tag), std::vector<std::uint8_t>(length)};
        FT_Load_Sfnt_Table(face, tag, 0, table.data.data(), &length);
        tables.push_back(std::move(table));
    }
    auto rebuilt = MVFreeTypeFace::createFace(std::make_shared<FontSource>(BuildSfnt(tables)));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(FT_Get_Char_Index(rebuilt->getFTFace(), 'A'), FT_Get_Char_Index(face, 'A'));
    EXPECT_NE(rebuilt->getGlyph('A', 20, false).glyph, nullptr);
    FT_Done_Face(face);
}

TEST(FontSource, MarkReadAndReset)
{
    FontSource source(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    std::uint8_t buffer[16];
    EXPECT_FALSE(source.mark(10));
    EXPECT_TRUE(source.mark(6));
    EXPECT_TRUE(source.reset());
    EXPECT_EQ(source.read(buffer, 10), 4u);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(source.read(buffer, 1), 0u);
    EXPECT_FALSE(source.mark(100));
    EXPECT_TRUE(source.reset());
    EXPECT_EQ(source.peek(buffer, 2), 2u);
    EXPECT_EQ(source.read(buffer, 2), 2u);
    source.close();
    EXPECT_FALSE(source.reset());
    EXPECT_EQ(source.read(buffer, 1), 0u);
}

} // namespace
} // namespace F2
