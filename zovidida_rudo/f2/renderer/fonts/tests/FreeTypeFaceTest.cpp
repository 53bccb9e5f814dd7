#include <gtest/gtest.h>

#include "f2/renderer/fonts/MVFreeTypeFace.h"
#include FT_BITMAP_H
#include "f2/renderer/fonts/testing/FakeFontPlatform.h"
#include "mv/data/MVMemoryDataSource.h"

namespace F2 {
namespace {

std::shared_ptr<MVDataSource> memorySource(const std::string& bytes)
{
    return std::make_shared<MVMemoryDataSource>(bytes.data(), bytes.size(), true);
}

class FreeTypeFaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bytes = testing::ReadFileBytes(testing::NotoFontPath("NotoSans-Regular.ttf"));
        ASSERT_FALSE(bytes.empty());
        face = MVFreeTypeFace::createFace(memorySource(bytes));
        ASSERT_NE(face, nullptr);
    }
    std::string bytes;
    std::shared_ptr<MVFreeTypeFace> face;
};

TEST_F(FreeTypeFaceTest, MissingCodeGivesNullGlyphAndPrivateCodesUseTheShapingMap)
{
    EXPECT_EQ(face->getGlyph(0xE000, 20, false).glyph, nullptr);
    EXPECT_EQ(face->getGlyph(0x0E01, 20, false).glyph, nullptr);

    const std::uint32_t a = FT_Get_Char_Index(face->getFTFace(), 'A');
    face->glyphIndexMap[0x11000000 + a] = a;
    MVFreeTypeGlyph glyph = face->getGlyph(0x11000000 + a, 20, false);
    ASSERT_NE(glyph.glyph, nullptr);
    EXPECT_EQ(glyph.glyphIndex, a);
    EXPECT_GT(glyph.advance, 0);
    // Loading recorded the hinting deltas at that size and index.
    EXPECT_NE(face->additionalMetrics.find(20, a), nullptr);
}

TEST_F(FreeTypeFaceTest, MetricsThroughTheStreamEqualAFaceOpenedFromMemory)
{
    EXPECT_EQ(face->streamSize(), bytes.size());
    FT_Face direct = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(MVFreeTypeLibrary::get(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                                 static_cast<FT_Long>(bytes.size()), 0, &direct),
              0);
    for (const std::uint64_t size : {12u, 20u, 53u}) {
        ASSERT_EQ(FT_Set_Pixel_Sizes(direct, 0, static_cast<FT_UInt>(size)), 0);
        ASSERT_EQ(FT_Load_Glyph(direct, FT_Get_Char_Index(direct, ' '), FT_LOAD_RENDER), 0);
        const MVFontMetrics expected =
            MakeFontMetrics(direct->size->metrics.ascender, direct->size->metrics.descender, direct->glyph->advance.x);
        const MVFontMetrics got = face->getMetrics(size);
        EXPECT_EQ(got.ascender, expected.ascender) << size;
        EXPECT_EQ(got.descender, expected.descender) << size;
        EXPECT_EQ(got.lineHeight, expected.lineHeight) << size;
        EXPECT_EQ(got.spaceWidth, expected.spaceWidth) << size;
        EXPECT_GT(got.lineHeight, 0);
    }
    FT_Done_Face(direct);
}

TEST(FreeTypeMetrics, AscenderRoundsDownDescenderTowardZero)
{
    const MVFontMetrics metrics = MakeFontMetrics(950, -250, 64 * 5);
    EXPECT_EQ(metrics.ascender, 14);
    EXPECT_EQ(metrics.descender, -3);
    EXPECT_EQ(metrics.lineHeight, 17);
    EXPECT_EQ(metrics.spaceWidth, 5);
    EXPECT_EQ(metrics.scale, 1);
}

TEST_F(FreeTypeFaceTest, KerningIsZeroForCodeZeroAndMonospaceFaces)
{
    EXPECT_EQ(face->getKerning(20, 0, 'A'), 0);
    EXPECT_EQ(face->getKerning(20, 'A', 0), 0);
    face->setMonospace(true);
    EXPECT_EQ(face->getKerning(20, 'A', 'V'), 0);
    EXPECT_EQ(face->referenceGlyph, FT_Get_Char_Index(face->getFTFace(), 'O'));
}

MVFreeTypeGlyph syntheticBitmap(unsigned width, unsigned rows, int pitch, unsigned char mode,
                                std::vector<unsigned char> pixels)
{
    MVFreeTypeGlyph result;
    FT_Glyph glyph = nullptr;
    if (FT_New_Glyph(MVFreeTypeLibrary::get(), FT_GLYPH_FORMAT_BITMAP, &glyph) != 0)
        return result;
    FT_Bitmap source;
    FT_Bitmap_Init(&source);
    source.width = width;
    source.rows = rows;
    source.pitch = pitch;
    source.pixel_mode = mode;
    source.num_grays = mode == FT_PIXEL_MODE_GRAY ? 256 : 2;
    source.buffer = pixels.data();
    FT_Bitmap_Copy(MVFreeTypeLibrary::get(), &source, &reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap);
    result.glyph = glyph;
    result.isBitmap = true;
    return result;
}

TEST(FreeTypeGlyph, TexelsHaveAZeroBorderAndMonochromeBecomesFullCoverage)
{
    std::vector<unsigned char> grey(5 * 7);
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<unsigned char>(i + 1);
    MVFreeTypeGlyph glyph = syntheticBitmap(5, 7, 5, FT_PIXEL_MODE_GRAY, grey);
    const auto texels = glyph.getTexels();
    ASSERT_EQ(texels.size(), 7u * 9u);
    for (std::size_t y = 0; y < 9; ++y)
        for (std::size_t x = 0; x < 7; ++x) {
            const bool border = x == 0 || y == 0 || x == 6 || y == 8;
            const std::uint8_t expected = border ? 0 : grey[(y - 1) * 5 + (x - 1)];
            EXPECT_EQ(texels[y * 7 + x], expected) << x << "," << y;
        }

    MVFreeTypeGlyph mono = syntheticBitmap(10, 2, 2, FT_PIXEL_MODE_MONO, {0xA5, 0xC0, 0x00, 0x40});
    const auto bits = mono.getTexels();
    ASSERT_EQ(bits.size(), 12u * 4u);
    const std::uint8_t row1[10] = {255, 0, 255, 0, 0, 255, 0, 255, 255, 255};
    for (std::size_t x = 0; x < 10; ++x)
        EXPECT_EQ(bits[1 * 12 + 1 + x], row1[x]) << x;
    for (const auto value : bits)
        EXPECT_TRUE(value == 0 || value == 255);
    EXPECT_EQ(bits[2 * 12 + 1 + 9], 255);
    EXPECT_EQ(bits[2 * 12 + 1 + 8], 0);

    MVFreeTypeGlyph empty = syntheticBitmap(0, 0, 0, FT_PIXEL_MODE_GRAY, {});
    EXPECT_EQ(empty.getTexels(), std::vector<std::uint8_t>(4, 0));
}

TEST(FreeTypeFaceCreation, NullGarbageAndTruncatedDataGiveNoFace)
{
    EXPECT_EQ(MVFreeTypeFace::createFace(nullptr), nullptr);
    EXPECT_EQ(MVFreeTypeFace::createFace(memorySource("")), nullptr);
    EXPECT_EQ(MVFreeTypeFace::createFace(memorySource(std::string(1000, 'x'))), nullptr);
    const std::string bytes = testing::ReadFileBytes(testing::NotoFontPath("NotoSans-Regular.ttf"));
    // A cut font either fails to open or opens without reading past the data.
    for (const std::size_t cut : {std::size_t{12}, std::size_t{300}, bytes.size() / 2}) {
        auto face = MVFreeTypeFace::createFace(memorySource(bytes.substr(0, cut)));
        if (face)
            (void)face->getGlyph('A', 20, false);
    }
}

TEST(FreeTypeFaceCreation, FaceFromCollectionFileOpensTheFirstFace)
{
    const std::string bytes = testing::ReadFileBytes(KESTREL_WQY_TTC);
    ASSERT_FALSE(bytes.empty());
    auto face = MVFreeTypeFace::createFace(memorySource(bytes));
    ASSERT_NE(face, nullptr);
    EXPECT_NE(face->getGlyph(0x4E2D, 24, false).glyph, nullptr);
}

} // namespace
} // namespace F2
