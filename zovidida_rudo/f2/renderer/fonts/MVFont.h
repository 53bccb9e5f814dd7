#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "f2/renderer/fonts/FontTypes.h"
#include "f2/renderer/fonts/MVFontDataCache.h"
#include "mv/data/MVDataSource.h"
#include "mv/utils/MVGeometry.h"
#include "mv/utils/unicode/UString.h"

struct hb_font_t;
struct hb_buffer_t;

namespace F2 {

class MVFreeTypeFace;

namespace renderer {
class TextureAtlas;
namespace api {
class IDevice;
class ITexture2D;
} // namespace api
} // namespace renderer

// The shaped scripts: their code ranges, the base of their private glyph codes and their
// direction (filled by MVFont::initShapeDirections).
namespace HB {
struct AdditionalGlyph {
    std::uint32_t script;
    std::uint32_t firstCode;
    std::uint32_t lastCode;
    std::uint32_t glyphBase;
    std::uint32_t direction;
};
extern AdditionalGlyph AdditionalGlyphs[4];
} // namespace HB

// A font: a FreeType face with its configuration, serving glyph records placed in texture
// atlases that all fonts share, line metrics per pixel height, kerning and line widths, with
// a chain of fallback fonts for characters it lacks. The font manager makes one per name.
//
// Threads: the frame thread only (the atlas list and the cache version are not locked).
class MVFont {
public:
    struct GlyphId {
        char32_t symbol = 0;
        std::uint64_t fontHeight = 0;
    };

    struct Symbol {
        std::uint32_t glyphIndex = 0;
        std::uint32_t symbol = 0;
        renderer::api::ITexture2D* texture = nullptr;
        rect_t<std::int16_t> texCoords{32767, 32767, -32768, -32768};
        rect_t<float> bounds{kInf, kInf, -kInf, -kInf};
        rect_t<float> quad{kInf, kInf, -kInf, -kInf};
        float advance = 0;
        float fontHeight = 0;

        static constexpr float kInf = __builtin_huge_valf();
    };

    using Metrics = MVFontMetrics;

    struct ShapeResource {
        std::shared_ptr<MVFont> font;
        hb_font_t* hbFont = nullptr;
        hb_buffer_t* hbBuffer = nullptr;

        ShapeResource() = default;
        ~ShapeResource();
        ShapeResource(ShapeResource&& other) noexcept;
        ShapeResource& operator=(ShapeResource&& other) noexcept;
        void release();
    };

    struct ShapeInfo {
        std::u32string symbols;
        std::vector<std::uint32_t> clusters;
        std::vector<std::int32_t> directions;
        void add(char32_t symbol, std::uint32_t cluster, std::int32_t direction)
        {
            symbols.push_back(symbol);
            clusters.push_back(cluster);
            directions.push_back(direction);
        }
    };

    static constexpr float SDF_PREFERRED_PIXELSIZE = 62.0f;
    static constexpr std::int32_t SDF_TEX_SIZE = 1024;
    static constexpr std::int32_t SDF_PADDING = 4;
    // Capped so a configuration or a caller cannot ask FreeType for absurd bitmaps.
    static constexpr std::uint64_t MAX_PIXEL_HEIGHT = 2048;

    static std::vector<std::shared_ptr<renderer::TextureAtlas>> textures;
    static std::uint64_t cacheVersion;
    static const Metrics emptyMetrics;

    MVFont(const renderer::api::IDevice* device, const std::string& name, float size);
    MVFont(const renderer::api::IDevice* device, const std::string& name, std::shared_ptr<MVDataSource> source,
           float size);
    ~MVFont();
    MVFont(const MVFont&) = delete;
    MVFont& operator=(const MVFont&) = delete;

    // The font file a name reads: "sys:X" reads X.ttf of the data folder (X a plain base
    // name), anything else the archive's name + ".ttf".
    static std::shared_ptr<MVDataSource> getDataStream(const std::string& name);

    virtual const Metrics& getMetricsForFontHeight(std::uint64_t pixelHeight);
    virtual float getKerning(char32_t left, char32_t right, float scale);
    virtual const Symbol* getRepresentation(const GlyphId& id);
    virtual bool generateGlyph(const GlyphId& id);
    virtual bool hasGlyph(const GlyphId& id);

    bool isSymbolAllowed(char32_t symbol) const;
    void loadSymbolSet(const std::string& text);
    std::uint64_t getPixelHeightForScale(float scale) const;
    float getLineWidth(const UString& text, float scale);
    float getLineWidth(const UString& text, float scale, std::size_t count);

    void setPixelScaleFactor(float factor);
    float getPixelScaleFactor() const { return pixelScaleFactor; }
    void resetCache();
    void dumpCache();
    void makeTexture();

    // Fallback chain.
    std::shared_ptr<MVFont> getFallbackFont(const GlyphId& id);
    std::shared_ptr<MVFont> getLocaleSpecificFallbackFont(const std::string& locale, const GlyphId& id);
    std::shared_ptr<MVFont> getDefaultFallbackFont(const GlyphId& id);
    std::shared_ptr<MVFont> getFirstFontWithSymbol(const GlyphId& id);

    // Shaping of Devanagari, Thai, Bengali and Arabic runs.
    static void initShapeDirections();
    ShapeInfo shapeString(const std::u32string& text);
    bool prepareShapeResources(std::size_t slot);
    std::size_t shapeBuffer(std::size_t slot, const std::u32string& run, ShapeInfo& info, std::uint32_t base);

    const std::string& getName() const { return name; }
    const std::shared_ptr<MVFreeTypeFace>& getFace() const { return face; }
    const Metrics& getBaseMetrics() const { return baseMetrics; }
    float getScale() const { return scale; }
    const std::string& getFallbackName() const { return fallbackName; }
    FallbackFonts& getFallbackFonts() { return fallbackFonts; }
    void setFallbackFont(const std::shared_ptr<MVFont>& font) { fallbackFont = font; }
    const std::unordered_set<char32_t>& getAllowedSymbols() const { return allowedSymbols; }

protected:
    // The base state only, for fonts that make their records otherwise (raster fonts).
    struct NoLoad {};
    MVFont(NoLoad, const renderer::api::IDevice* device, const std::string& name);

    void load(float size);
    Symbol* storeSymbol(std::uint64_t height, char32_t symbol, Symbol&& record);
    Symbol* findSymbol(std::uint64_t height, char32_t symbol) const;
    const Symbol* storeEmpty(std::uint64_t height, char32_t symbol);
    std::shared_ptr<MVFont> loadFallback(const std::shared_ptr<MVDataSourceFactory>& factory);

    FallbackFonts fallbackFonts;
    std::weak_ptr<MVFont> fallbackFont;
    std::unordered_map<std::string, std::weak_ptr<MVFont>> localeFallbackCache;
    std::unique_ptr<MVFontDataCache<Symbol>> symbolCache;
    std::unordered_map<std::uint64_t, Metrics> metricsCache;
    std::shared_ptr<MVDataSource> dataStream;
    std::shared_ptr<MVFreeTypeFace> face;
    std::string name;
    std::string fallbackName;
    std::unordered_set<char32_t> allowedSymbols;
    Metrics baseMetrics;
    float pixelScaleFactor = 0;
    float scale = 1;
    const renderer::api::IDevice* device;
    std::vector<ShapeResource> shapeResources;
};

} // namespace F2
