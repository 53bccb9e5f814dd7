#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include "f2/renderer/fonts/FontTypes.h"
#include "f2/renderer/fonts/MVFontDataCache.h"
#include "mv/data/MVDataSource.h"

namespace F2 {

// The process's one FreeType library, made on first use and released at exit.
class MVFreeTypeLibrary {
public:
    static FT_Library get();
};

// One loaded glyph on its way to an atlas.
class MVFreeTypeGlyph {
public:
    MVFreeTypeGlyph() = default;
    ~MVFreeTypeGlyph();
    MVFreeTypeGlyph(MVFreeTypeGlyph&& other) noexcept;
    MVFreeTypeGlyph& operator=(MVFreeTypeGlyph&& other) noexcept;
    MVFreeTypeGlyph(const MVFreeTypeGlyph&) = delete;
    MVFreeTypeGlyph& operator=(const MVFreeTypeGlyph&) = delete;

    // Converts the glyph to a bitmap in place when it is not one; false when that fails.
    bool toBitmap();
    // Coverage texels with a one-texel zero border, (width + 2) x (rows + 2); empty when the
    // glyph cannot become a bitmap.
    std::vector<std::uint8_t> getTexels();

    FT_Glyph glyph = nullptr;
    std::uint32_t glyphIndex = 0;
    std::int32_t advance = 0; // whole pixels
    bool isBitmap = false;
};

// One FreeType face over a data source, with the hinting deltas of the glyphs it loaded.
//
// Threads: the frame thread only.
class MVFreeTypeFace {
public:
    struct additional_metrics_t {
        std::int32_t lsbDelta = 0;
        std::int32_t rsbDelta = 0;
    };

    // Null when source is null or FreeType cannot open a face from it.
    static std::shared_ptr<MVFreeTypeFace> createFace(std::shared_ptr<MVDataSource> source);
    ~MVFreeTypeFace();
    MVFreeTypeFace(const MVFreeTypeFace&) = delete;
    MVFreeTypeFace& operator=(const MVFreeTypeFace&) = delete;

    // A null glyph when the code has no glyph (index 0) or FreeType fails.
    MVFreeTypeGlyph getGlyph(std::uint32_t code, std::uint64_t pixelSize, bool scaled);
    MVFontMetrics getMetrics(std::uint64_t pixelSize);
    std::int32_t getKerning(std::uint64_t pixelSize, std::uint32_t left, std::uint32_t right);
    void resetMetricsCache() { additionalMetrics.clear(); }

    // The glyph index of code: the shaping map first, then the character map.
    std::uint32_t glyphIndexFor(std::uint32_t code) const;
    bool setPixelSize(std::uint64_t pixelSize);
    void setMonospace(bool on);
    bool isMonospace() const { return monospace; }
    FT_Face getFTFace() const { return ftFace; }
    // The data's size as the stream reports it to FreeType.
    std::uint64_t streamSize() const { return stream.size; }

    FT_Face ftFace = nullptr;
    std::uint64_t currentPixelSize = 0;
    std::unordered_map<std::uint32_t, std::uint32_t> glyphIndexMap;
    MVFontDataCache<additional_metrics_t> additionalMetrics;
    std::uint32_t referenceGlyph = 0;

private:
    MVFreeTypeFace() = default;

    FT_StreamRec stream{};
    FT_Open_Args openArgs{};
    std::shared_ptr<MVDataSource> dataSource;
    bool monospace = false;
};

// Line metrics from FreeType's size metrics and the reference glyph's advance (26.6 units):
// the ascender rounds down, the descender toward zero.
MVFontMetrics MakeFontMetrics(long ascender, long descender, long advance);

// The size of a source's data, found from where it can be marked; the source is left at 0.
std::uint64_t MeasureDataSource(MVDataSource& source);

} // namespace F2
