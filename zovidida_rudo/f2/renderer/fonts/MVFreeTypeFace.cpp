#include "f2/renderer/fonts/MVFreeTypeFace.h"

#include <cstring>
#include <mutex>

#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

struct LibraryHolder {
    FT_Library library = nullptr;
    LibraryHolder()
    {
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    ~LibraryHolder()
    {
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

// FreeType asks for bytes at an offset; the source is moved there first on every call, so a
// damaged font that makes FreeType jump around still reads what it asked for.
unsigned long MVDataSourceStreamRead(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                                     unsigned long count)
{
    auto* source = static_cast<MVDataSource*>(stream->descriptor.pointer);
    if (source == nullptr)
        return count == 0 ? 1 : 0;
    if (offset >= stream->size) {
        // A seek to the very end is allowed; nothing lies there to read.
        if (count == 0)
            return offset == stream->size ? 0 : 1;
        return 0;
    }
    const bool placed = source->mark(offset) && source->reset();
    if (count == 0)
        return placed ? 0 : 1;
    if (!placed)
        return 0;
    return static_cast<unsigned long>(source->read(buffer, count));
}

void MVDataSourceStreamClose(FT_Stream stream)
{
    if (auto* source = static_cast<MVDataSource*>(stream->descriptor.pointer))
        source->close();
    stream->descriptor.pointer = nullptr;
}

} // namespace

FT_Library MVFreeTypeLibrary::get()
{
    static LibraryHolder holder;
    return holder.library;
}

std::uint64_t MeasureDataSource(MVDataSource& source)
{
    // mark(p) holds exactly for positions inside the data.
    if (!source.mark(0))
        return 0;
    std::uint64_t inside = 0;
    std::uint64_t step = 1;
    while (step < (std::uint64_t{1} << 40) && source.mark(inside + step)) {
        inside += step;
        step *= 2;
    }
    for (; step > 0; step /= 2)
        if (source.mark(inside + step))
            inside += step;
    source.mark(0);
    source.reset();
    return inside + 1;
}

MVFreeTypeGlyph::~MVFreeTypeGlyph()
{
    if (glyph != nullptr)
        FT_Done_Glyph(glyph);
}

MVFreeTypeGlyph::MVFreeTypeGlyph(MVFreeTypeGlyph&& other) noexcept
    : glyph(std::exchange(other.glyph, nullptr)), glyphIndex(other.glyphIndex), advance(other.advance),
      isBitmap(other.isBitmap)
{
}

MVFreeTypeGlyph& MVFreeTypeGlyph::operator=(MVFreeTypeGlyph&& other) noexcept
{
    if (this != &other) {
        if (glyph != nullptr)
            FT_Done_Glyph(glyph);
        glyph = std::exchange(other.glyph, nullptr);
        glyphIndex = other.glyphIndex;
        advance = other.advance;
        isBitmap = other.isBitmap;
    }
    return *this;
}

bool MVFreeTypeGlyph::toBitmap()
{
    if (glyph == nullptr)
        return false;
    if (!isBitmap) {
        if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0)
            return false;
        isBitmap = true;
    }
    return glyph->format == FT_GLYPH_FORMAT_BITMAP;
}

std::vector<std::uint8_t> MVFreeTypeGlyph::getTexels()
{
    if (!toBitmap())
        return {};
    const FT_Bitmap& bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap;
    const std::size_t w = bitmap.width;
    const std::size_t h = bitmap.rows;
    const std::size_t line = w + 2;
    std::vector<std::uint8_t> texels(line * (h + 2), 0);
    if (bitmap.buffer == nullptr)
        return texels;
    for (std::size_t y = 0; y < h; ++y) {
        const unsigned char* row = bitmap.pitch >= 0
                                       ? bitmap.buffer + y * static_cast<std::size_t>(bitmap.pitch)
                                       : bitmap.buffer + (h - 1 - y) * static_cast<std::size_t>(-bitmap.pitch);
        std::uint8_t* out = texels.data() + (y + 1) * line + 1;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(out, row, w);
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (std::size_t x = 0; x < w; ++x)
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
        }
    }
    return texels;
}

std::shared_ptr<MVFreeTypeFace> MVFreeTypeFace::createFace(std::shared_ptr<MVDataSource> source)
{
    if (!source)
        return nullptr;
    std::shared_ptr<MVFreeTypeFace> face(new MVFreeTypeFace());
    face->dataSource = std::move(source);
    face->stream.base = nullptr;
    face->stream.size = static_cast<unsigned long>(MeasureDataSource(*face->dataSource));
    face->stream.pos = 0;
    face->stream.descriptor.pointer = face->dataSource.get();
    face->stream.read = MVDataSourceStreamRead;
    face->stream.close = MVDataSourceStreamClose;
    face->openArgs.flags = FT_OPEN_STREAM;
    face->openArgs.stream = &face->stream;

    FT_Library library = MVFreeTypeLibrary::get();
    if (library == nullptr || face->stream.size == 0 ||
        FT_Open_Face(library, &face->openArgs, 0, &face->ftFace) != 0) {
        face->ftFace = nullptr;
        GetLogger()->error("Failed to create FreeType face");
        return nullptr;
    }
    face->referenceGlyph = FT_Get_Char_Index(face->ftFace, 0x20);
    return face;
}

MVFreeTypeFace::~MVFreeTypeFace()
{
    if (ftFace != nullptr)
        FT_Done_Face(ftFace);
    ftFace = nullptr;
    dataSource.reset();
}

bool MVFreeTypeFace::setPixelSize(std::uint64_t pixelSize)
{
    if (pixelSize == currentPixelSize)
        return true;
    if (pixelSize == 0 || pixelSize > 0xFFFF || FT_Set_Pixel_Sizes(ftFace, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return false;
    currentPixelSize = pixelSize;
    return true;
}

void MVFreeTypeFace::setMonospace(bool on)
{
    monospace = on;
    if (on)
        referenceGlyph = FT_Get_Char_Index(ftFace, 'O');
}

std::uint32_t MVFreeTypeFace::glyphIndexFor(std::uint32_t code) const
{
    if (const auto it = glyphIndexMap.find(code); it != glyphIndexMap.end())
        return it->second;
    return FT_Get_Char_Index(ftFace, code);
}

MVFreeTypeGlyph MVFreeTypeFace::getGlyph(std::uint32_t code, std::uint64_t pixelSize, bool scaled)
{
    MVFreeTypeGlyph result;
    if (!setPixelSize(pixelSize))
        return result;
    const std::uint32_t index = glyphIndexFor(code);
    if (index == 0)
        return result;
    const FT_Int32 flags = scaled ? (FT_LOAD_NO_HINTING | FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT)
                                  : (FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT);
    if (FT_Load_Glyph(ftFace, index, flags) != 0)
        return result;
    FT_GlyphSlot slot = ftFace->glyph;
    additionalMetrics.add(pixelSize, index,
                          additional_metrics_t{static_cast<std::int32_t>(slot->lsb_delta),
                                               static_cast<std::int32_t>(slot->rsb_delta)});
    result.glyphIndex = index;
    result.advance = static_cast<std::int32_t>(slot->advance.x >> 6);
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(slot, &glyph) != 0)
        return result;
    result.glyph = glyph;
    result.isBitmap = glyph->format == FT_GLYPH_FORMAT_BITMAP;
    return result;
}

MVFontMetrics MVFreeTypeFace::getMetrics(std::uint64_t pixelSize)
{
    MVFontMetrics metrics;
    if (!setPixelSize(pixelSize))
        return metrics;
    if (FT_Load_Glyph(ftFace, referenceGlyph, monospace ? FT_LOAD_DEFAULT : FT_LOAD_RENDER) != 0) {
        GetLogger()->error("Failed to load space");
        return metrics;
    }
    const FT_Size_Metrics& size = ftFace->size->metrics;
    return MakeFontMetrics(size.ascender, size.descender, ftFace->glyph->advance.x);
}

MVFontMetrics MakeFontMetrics(long ascender, long descender, long advance)
{
    MVFontMetrics metrics;
    const long up = ascender >> 6;
    const long down = descender / 64;
    metrics.ascender = static_cast<float>(up);
    metrics.descender = static_cast<float>(down);
    metrics.lineHeight = static_cast<float>(up - down);
    metrics.spaceWidth = static_cast<float>(advance >> 6);
    return metrics;
}

std::int32_t MVFreeTypeFace::getKerning(std::uint64_t pixelSize, std::uint32_t left, std::uint32_t right)
{
    if (left == 0 || right == 0)
        return 0;
    if (!setPixelSize(pixelSize))
        return 0;
    if (monospace)
        return 0;
    const FT_UInt l = FT_Get_Char_Index(ftFace, left);
    const FT_UInt r = FT_Get_Char_Index(ftFace, right);
    const additional_metrics_t* lm = additionalMetrics.find(pixelSize, l);
    const additional_metrics_t* rm = additionalMetrics.find(pixelSize, r);
    const long d = static_cast<long>(lm ? lm->rsbDelta : 0) - static_cast<long>(rm ? rm->lsbDelta : 0);
    const long correction = d >= 32 ? -64 : d < -32 ? 64 : 0;
    if (FT_HAS_KERNING(ftFace)) {
        FT_Vector kerning{};
        if (FT_Get_Kerning(ftFace, l, r, FT_KERNING_DEFAULT, &kerning) != 0)
            return 0;
        return static_cast<std::int32_t>((correction + kerning.x) / 64);
    }
    return static_cast<std::int32_t>(correction / 64);
}

} // namespace F2
