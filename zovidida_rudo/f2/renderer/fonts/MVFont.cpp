#include "f2/renderer/fonts/MVFont.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <lodepng.h>
#include <set>

#include "f2/core/MVRenderer.h"
#include "f2/renderer/api/IDevice.h"
#include "f2/renderer/api/Resources.h"
#include "f2/renderer/fonts/FontPlatform.h"
#include "f2/renderer/fonts/MVFreeTypeFace.h"
#include "f2/renderer/textures/TextureAtlas.h"
#include "mv/io/Path.h"
#include "mv/utils/MVConfiguration.h"
#include "mv/utils/MVLocalization.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

std::vector<std::shared_ptr<renderer::TextureAtlas>> MVFont::textures;
std::uint64_t MVFont::cacheVersion = 0;
const MVFont::Metrics MVFont::emptyMetrics{};

namespace {

constexpr std::uint32_t MAX_CODE_POINT = 0x10FFFF;
// Font configurations may name each other as fallbacks; these names are being loaded now.
thread_local std::set<std::string> t_loading;
// Fallback fonts may ask their own fallbacks; a ring of them must end.
thread_local int t_fallbackDepth = 0;
constexpr int MAX_FALLBACK_DEPTH = 6;

bool isPlainBaseName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool drawsNothing(char32_t c)
{
    return (c < 0x20 && c != 0x09) || c == 0x7F || c == 0x200B || c == 0xFFFF;
}

std::uint64_t roundHeight(float value)
{
    if (!std::isfinite(value) || value <= 0)
        return 0;
    const float rounded = std::round(value);
    return static_cast<std::uint64_t>(std::min(rounded, static_cast<float>(MVFont::MAX_PIXEL_HEIGHT)));
}

std::int16_t texCoord(int texel)
{
    return texel >= MVFont::SDF_TEX_SIZE ? std::int16_t{32767} : static_cast<std::int16_t>(texel * 32);
}

struct DepthGuard {
    DepthGuard() { ++t_fallbackDepth; }
    ~DepthGuard() { --t_fallbackDepth; }
    bool tooDeep() const { return t_fallbackDepth > MAX_FALLBACK_DEPTH; }
};

} // namespace

MVFont::ShapeResource::~ShapeResource()
{
    release();
}

MVFont::MVFont(NoLoad, const renderer::api::IDevice* device, const std::string& name)
    : symbolCache(std::make_unique<MVFontDataCache<Symbol>>()), name(name), device(device)
{
}

MVFont::MVFont(const renderer::api::IDevice* device, const std::string& name, float size)
    : MVFont(NoLoad{}, device, name)
{
    dataStream = getDataStream(name);
    load(size);
    initShapeDirections();
}

MVFont::MVFont(const renderer::api::IDevice* device, const std::string& name, std::shared_ptr<MVDataSource> source,
               float size)
    : MVFont(NoLoad{}, device, name)
{
    std::string base = io::Path::fileName(name);
    if (const auto dot = base.rfind('.'); dot != std::string::npos)
        base.erase(dot);
    this->name = base;
    dataStream = std::move(source);
    load(size);
    initShapeDirections();
}

MVFont::~MVFont()
{
    shapeResources.clear();
    metricsCache.clear();
    symbolCache.reset();
    face.reset();
    dataStream.reset();
}

std::shared_ptr<MVDataSource> MVFont::getDataStream(const std::string& name)
{
    if (name.find("sys:") != std::string::npos) {
        // Only "sys:" + a plain file name reads the data folder; anything else could walk out
        // of it.
        const std::string rest = name.rfind("sys:", 0) == 0 ? name.substr(4) : std::string();
        if (!isPlainBaseName(rest) || rest.find("sys:") != std::string::npos) {
            GetLogger()->error("Refused font name \"{}\"", name);
            return nullptr;
        }
        return GetFontPlatform()->getFileStream(name.substr(4) + ".ttf");
    }
    return GetFontPlatform()->loadResource(name + ".ttf");
}

void MVFont::load(float size)
{
    if (!dataStream)
        return;
    float lineHeight = std::isfinite(size) ? size : 0.0f;
    float configuredScale = 1.0f;
    bool monospace = false;
    const std::string configName = "font" + name + "cfg.txt";
    IFontPlatform* platform = GetFontPlatform();
    if (platform->checkResource(configName)) {
        MVConfiguration config;
        config.parseConfigurationData(LoadFontResourceText(configName));
        config.get("lineHeight", lineHeight);
        config.get("scale", configuredScale);
        config.get("fallback", fallbackName);
        std::string symbolSet;
        config.get("symbolset", symbolSet);
        config.get("monospace", monospace);
        loadSymbolSet(symbolSet);
        if (!std::isfinite(configuredScale) || configuredScale <= 0 || configuredScale > 64)
            configuredScale = 1.0f;
        lineHeight = std::floor(lineHeight * configuredScale);
    }
    if (!std::isfinite(lineHeight) || lineHeight < 0)
        lineHeight = 0;
    lineHeight = std::min(lineHeight, static_cast<float>(MAX_PIXEL_HEIGHT));
    scale = configuredScale;

    if (fallbackName.rfind("fallback:", 0) == 0) {
        const FallbackFontFamily family = fallbackName == "fallback:bold"   ? FallbackFontFamily::Bold
                                          : fallbackName == "fallback:thin" ? FallbackFontFamily::Thin
                                                                            : FallbackFontFamily::Normal;
        platform->getFallbackFonts(family, fallbackFonts);
    } else if (!fallbackName.empty() && fallbackName != name && t_loading.count(fallbackName) == 0) {
        t_loading.insert(name);
        fallbackFont = GetRenderer().loadFont(fallbackName, lineHeight);
        t_loading.erase(name);
    }

    face = MVFreeTypeFace::createFace(dataStream);
    if (monospace && face)
        face->setMonospace(true);
    dataStream.reset();

    if (face)
        baseMetrics = face->getMetrics(static_cast<std::uint64_t>(lineHeight));
    baseMetrics.lineHeight = lineHeight;
    baseMetrics.scale = scale;
}

bool MVFont::isSymbolAllowed(char32_t symbol) const
{
    return allowedSymbols.empty() || allowedSymbols.count(symbol) != 0;
}

void MVFont::loadSymbolSet(const std::string& text)
{
    auto trim = [](std::string part) {
        const auto first = part.find_first_not_of(" \t\r\n\f\v");
        if (first == std::string::npos)
            return std::string();
        const auto last = part.find_last_not_of(" \t\r\n\f\v");
        return part.substr(first, last - first + 1);
    };
    // Decimal, leading white space and a sign allowed; unreadable is 0; out of range is
    // beyond every code point.
    auto number = [](const std::string& part) -> std::uint64_t {
        const long long value = std::strtoll(part.c_str(), nullptr, 10);
        return static_cast<std::uint64_t>(value);
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find(';', start), text.size());
        const std::string part = trim(text.substr(start, end - start));
        start = end + 1;
        if (part.empty())
            continue;
        const auto dash = part.find('-');
        if (dash == std::string::npos) {
            const std::uint64_t code = number(part);
            if (code <= MAX_CODE_POINT)
                allowedSymbols.insert(static_cast<char32_t>(code));
            continue;
        }
        const std::uint64_t first = number(part.substr(0, dash));
        std::uint64_t last = number(part.substr(dash + 1));
        if (last < first || first > MAX_CODE_POINT)
            continue;
        // Ranges stop at the last code point, so a range cannot fill memory.
        last = std::min<std::uint64_t>(last, MAX_CODE_POINT);
        for (std::uint64_t code = first; code <= last; ++code)
            allowedSymbols.insert(static_cast<char32_t>(code));
    }
}

std::uint64_t MVFont::getPixelHeightForScale(float s) const
{
    return roundHeight(s < 0 ? -s : s * baseMetrics.lineHeight);
}

const MVFont::Metrics& MVFont::getMetricsForFontHeight(std::uint64_t pixelHeight)
{
    if (pixelHeight == 0 || !face)
        return emptyMetrics;
    auto it = metricsCache.find(pixelHeight);
    if (it == metricsCache.end())
        it = metricsCache.emplace(pixelHeight, face->getMetrics(pixelHeight)).first;
    return it->second;
}

MVFont::Symbol* MVFont::findSymbol(std::uint64_t height, char32_t symbol) const
{
    return symbolCache->find(height, static_cast<std::uint32_t>(symbol));
}

MVFont::Symbol* MVFont::storeSymbol(std::uint64_t height, char32_t symbol, Symbol&& record)
{
    return symbolCache->add(height, static_cast<std::uint32_t>(symbol), std::move(record));
}

const MVFont::Symbol* MVFont::storeEmpty(std::uint64_t height, char32_t symbol)
{
    return storeSymbol(height, symbol, Symbol{});
}

const MVFont::Symbol* MVFont::getRepresentation(const GlyphId& requested)
{
    GlyphId id = requested;
    if (id.symbol == 0x30FB)
        id.symbol = 0x2022;
    if (const Symbol* cached = findSymbol(id.fontHeight, id.symbol))
        return cached;
    if (drawsNothing(id.symbol))
        return storeEmpty(id.fontHeight, id.symbol);
    if (isSymbolAllowed(id.symbol) && generateGlyph(id)) {
        if (const Symbol* made = findSymbol(id.fontHeight, id.symbol))
            return made;
    }
    DepthGuard depth;
    if (!depth.tooDeep()) {
        if (const auto fallback = getFallbackFont(id); fallback && fallback.get() != this) {
            const Symbol* borrowed = fallback->getRepresentation(id);
            Symbol copy = borrowed != nullptr ? *borrowed : Symbol{};
            if (face && fallback->face && copy.glyphIndex != 0) {
                if (const auto* deltas = fallback->face->additionalMetrics.find(id.fontHeight, copy.glyphIndex))
                    face->additionalMetrics.add(id.fontHeight, copy.glyphIndex, *deltas);
            }
            return storeSymbol(id.fontHeight, id.symbol, std::move(copy));
        }
    }
    return storeEmpty(id.fontHeight, id.symbol);
}

bool MVFont::generateGlyph(const GlyphId& id)
{
    if (!face || id.fontHeight == 0 || id.fontHeight > MAX_PIXEL_HEIGHT || pixelScaleFactor <= 0)
        return false;
    const bool scaled = std::fabs(1.0f / pixelScaleFactor - 1.0f) > FLT_EPSILON || std::fabs(scale - 1.0f) > FLT_EPSILON;
    const float renderScale = std::ceil(pixelScaleFactor);
    const auto renderSize = static_cast<std::uint64_t>(std::ceil(renderScale * static_cast<float>(id.fontHeight)));
    if (renderSize == 0 || renderSize > 4 * MAX_PIXEL_HEIGHT)
        return false;
    MVFreeTypeGlyph glyph = face->getGlyph(id.symbol, renderSize, scaled);
    if (glyph.glyph == nullptr)
        return false;

    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width = 0, rows = 0;
    if (glyph.toBitmap()) {
        const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph.glyph);
        width = static_cast<int>(bitmapGlyph->bitmap.width);
        rows = static_cast<int>(bitmapGlyph->bitmap.rows);
        const int left = bitmapGlyph->left;
        const int top = bitmapGlyph->top;
        x0 = static_cast<float>(left - 1);
        y0 = static_cast<float>(-top - 1);
        x1 = static_cast<float>(left + width + 1);
        y1 = static_cast<float>(rows - top + 1);
    }

    Symbol* record = storeSymbol(id.fontHeight, id.symbol, Symbol{});
    const float k = scale * static_cast<float>(id.fontHeight) / static_cast<float>(renderSize);
    record->glyphIndex = glyph.glyphIndex;
    record->symbol = static_cast<std::uint32_t>(id.symbol);
    record->advance = std::ceil(static_cast<float>(glyph.advance) * k);
    record->fontHeight = static_cast<float>(id.fontHeight);
    record->quad = {k * x0, k * y0, k * x1, k * y1};
    record->bounds = {k * (x0 + 1), k * (y0 + 1), k * (x1 - 1), k * (y1 - 1)};
    if (x0 == 0 && y0 == 0 && x1 == 0 && y1 == 0)
        return true;

    const int cellWidth = width + 2;
    const int cellHeight = rows + 2;
    if (textures.empty())
        makeTexture();
    renderer::TextureAtlas::Node node;
    if (cellWidth < SDF_TEX_SIZE && cellHeight < SDF_TEX_SIZE)
        node = textures.back()->allocate(static_cast<short>(cellWidth), static_cast<short>(cellHeight));
    if (node.texture == nullptr) {
        GetLogger()->debug("Allocating new font cache");
        makeTexture();
        if (cellWidth < SDF_TEX_SIZE && cellHeight < SDF_TEX_SIZE)
            node = textures.back()->allocate(static_cast<short>(cellWidth), static_cast<short>(cellHeight));
        if (node.texture == nullptr) {
            GetLogger()->critical("Failed to allocate an atlas for the glyph");
            return false;
        }
    }
    const int x = node.x;
    const int y = node.y;
    record->texture = node.texture;
    record->texCoords = {texCoord(x), texCoord(y), texCoord(x + cellWidth), texCoord(y + cellHeight)};
    const std::vector<std::uint8_t> texels = glyph.getTexels();
    if (texels.size() == static_cast<std::size_t>(cellWidth) * static_cast<std::size_t>(cellHeight))
        node.texture->update(0, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                             static_cast<std::uint32_t>(cellWidth), static_cast<std::uint32_t>(cellHeight),
                             texels.data(), 0);
    return true;
}

bool MVFont::hasGlyph(const GlyphId& id)
{
    if (findSymbol(id.fontHeight, id.symbol) != nullptr)
        return true;
    if (!isSymbolAllowed(id.symbol) || !face)
        return false;
    if (face->glyphIndexMap.count(static_cast<std::uint32_t>(id.symbol)) != 0)
        return true;
    return FT_Get_Char_Index(face->getFTFace(), id.symbol) != 0;
}

float MVFont::getKerning(char32_t left, char32_t right, float s)
{
    const std::uint64_t h = getPixelHeightForScale(s);
    if (h == 0 || left == 0 || right == 0)
        return 0;
    if (findSymbol(h, left) == nullptr)
        getRepresentation({left, h});
    if (findSymbol(h, right) == nullptr)
        getRepresentation({right, h});
    return face ? static_cast<float>(face->getKerning(h, left, right)) : 0.0f;
}

float MVFont::getLineWidth(const UString& text, float s)
{
    return getLineWidth(text, s, text.length());
}

float MVFont::getLineWidth(const UString& text, float s, std::size_t count)
{
    const std::size_t n = std::min<std::size_t>(count, text.length());
    if (n == 0)
        return 0;
    const std::uint64_t h = getPixelHeightForScale(s);
    float width = 0;
    char32_t previous = 0;
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        // A pair of surrogates is one character.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        if (previous != 0)
            width += getKerning(previous, c, s);
        if (const Symbol* symbol = getRepresentation({c, h}))
            width += symbol->advance;
        previous = c;
    }
    return width;
}

void MVFont::setPixelScaleFactor(float factor)
{
    if (pixelScaleFactor != 0 && std::fabs(pixelScaleFactor - factor) > FLT_EPSILON)
        resetCache();
    pixelScaleFactor = factor;
}

void MVFont::resetCache()
{
    symbolCache->clear();
    textures.clear();
    metricsCache.clear();
    if (face)
        face->resetMetricsCache();
    ++cacheVersion;
}

void MVFont::dumpCache()
{
    for (std::size_t i = 0; i < textures.size(); ++i) {
        const auto* texture = textures[i]->getTexture();
        if (device == nullptr || texture == nullptr)
            continue;
        const auto data = device->readImageData(texture);
        const std::size_t texels = static_cast<std::size_t>(SDF_TEX_SIZE) * SDF_TEX_SIZE;
        std::vector<std::uint8_t> grey(texels, 0);
        // The device may hand back more than one byte a texel; the first is the coverage.
        const std::size_t stride = data.pixels.size() >= texels ? data.pixels.size() / texels : 0;
        for (std::size_t t = 0; stride != 0 && t < texels; ++t)
            grey[t] = data.pixels[t * stride];
        unsigned char* png = nullptr;
        std::size_t pngSize = 0;
        if (lodepng_encode_memory(&png, &pngSize, grey.data(), SDF_TEX_SIZE, SDF_TEX_SIZE, LCT_GREY, 8) == 0)
            GetFontPlatform()->saveToDisk("font_cache_" + std::to_string(i) + ".png", png, pngSize);
        std::free(png);
    }
}

void MVFont::makeTexture()
{
    textures.push_back(std::make_shared<renderer::TextureAtlas>(device, SDF_TEX_SIZE, SDF_TEX_SIZE, SDF_PADDING,
                                                                renderer::Alpha, true, false));
}

std::shared_ptr<MVFont> MVFont::loadFallback(const std::shared_ptr<MVDataSourceFactory>& factory)
{
    if (!factory)
        return nullptr;
    return GetRenderer().loadFallbackFont(factory->uri(), factory->createDataSource(), baseMetrics.lineHeight);
}

std::shared_ptr<MVFont> MVFont::getFallbackFont(const GlyphId& id)
{
    if (auto font = getLocaleSpecificFallbackFont(MVLocalization::currentLocaleCode(), id))
        return font;
    if (auto font = getDefaultFallbackFont(id))
        return font;
    return getFirstFontWithSymbol(id);
}

std::shared_ptr<MVFont> MVFont::getLocaleSpecificFallbackFont(const std::string& locale, const GlyphId& id)
{
    if (const auto cached = localeFallbackCache.find(locale); cached != localeFallbackCache.end()) {
        auto font = cached->second.lock();
        return font && font.get() != this && font->hasGlyph(id) ? font : nullptr;
    }
    const auto factory = fallbackFonts.localeFonts.find(locale);
    if (factory == fallbackFonts.localeFonts.end())
        return nullptr;
    auto font = loadFallback(factory->second);
    if (!font)
        return nullptr;
    localeFallbackCache.emplace(locale, font);
    return font.get() != this && font->hasGlyph(id) ? font : nullptr;
}

std::shared_ptr<MVFont> MVFont::getDefaultFallbackFont(const GlyphId& id)
{
    if (auto font = fallbackFont.lock())
        return font.get() != this && font->hasGlyph(id) ? font : nullptr;
    if (!fallbackFonts.defaultFont)
        return nullptr;
    auto font = loadFallback(fallbackFonts.defaultFont);
    fallbackFont = font;
    return font && font.get() != this && font->hasGlyph(id) ? font : nullptr;
}

std::shared_ptr<MVFont> MVFont::getFirstFontWithSymbol(const GlyphId& id)
{
    // Sorted, so that every run picks the same font for a character several locales have.
    std::vector<std::string> keys;
    keys.reserve(fallbackFonts.localeFonts.size());
    for (const auto& [key, factory] : fallbackFonts.localeFonts)
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    for (const auto& key : keys)
        if (auto font = getLocaleSpecificFallbackFont(key, id); font && font->hasGlyph(id))
            return font;
    return nullptr;
}

} // namespace F2
