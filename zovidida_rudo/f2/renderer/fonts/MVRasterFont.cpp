#include "f2/renderer/fonts/MVRasterFont.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <rapidjson/document.h>

#include "f2/core/AppCoreCommon.h"
#include "f2/core/FrameInterfaces.h"
#include "f2/core/MVRenderer.h"
#include "f2/renderer/api/IDevice.h"
#include "f2/renderer/api/Resources.h"
#include "f2/renderer/fonts/FontPlatform.h"
#include "f2/renderer/textures/Image.h"
#include "f2/renderer/textures/ImageLoader.h"

namespace F2 {

namespace {

constexpr std::uint32_t MAX_CODE_POINT = 0x10FFFF;
// Pictures larger than this are no glyphs; refusing them keeps textures bounded.
constexpr std::uint32_t MAX_IMAGE_SIZE = 2048;
constexpr std::int32_t DEFAULT_ATLAS_SIZE = 256;

const renderer::api::IDevice* g_deviceOverride = nullptr;
MVRasterFont::ImageFetcher g_fetcher;

const renderer::api::IDevice* rasterDevice()
{
    if (g_deviceOverride != nullptr)
        return g_deviceOverride;
    AppCoreCommon* core = AppCoreCommon::instance();
    return core != nullptr ? core->getDevice() : nullptr;
}

void fetchImage(const std::string& url, MVRasterFont::ImageCallback callback)
{
    if (g_fetcher) {
        g_fetcher(url, std::move(callback));
        return;
    }
    renderer::AsyncImageLoader::loadImageAsync(url, std::move(callback), 0, 0, 0);
}

// The leading decimal digits of text; none reads as 0. Saturates instead of wrapping.
std::uint64_t leadingNumber(std::string_view text)
{
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'), 0xFFFFFFFFull);
    }
    return value;
}

std::vector<std::uint64_t> numbersAfter(std::string_view rest)
{
    std::vector<std::uint64_t> numbers;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const auto end = std::min(rest.find(' ', start), rest.size());
        if (end > start)
            numbers.push_back(leadingNumber(rest.substr(start, end - start)));
        start = end + 1;
    }
    return numbers;
}

std::int16_t unitCoord(std::int64_t value)
{
    return value >= 32768 ? std::int16_t{32767} : static_cast<std::int16_t>(value);
}

bool isHttps(const std::string& url)
{
    return url.size() > 8 && url.compare(0, 8, "https://") == 0;
}

} // namespace

void MVRasterFont::setDeviceOverride(const renderer::api::IDevice* device)
{
    g_deviceOverride = device;
}

void MVRasterFont::setImageFetcher(ImageFetcher fetcher)
{
    g_fetcher = std::move(fetcher);
}

MVRasterFont::RemoteImagesDescriptor::RemoteImagesDescriptor(const std::string& json,
                                                             std::set<std::uint32_t>& symbols)
    : m_device(rasterDevice())
{
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError() || !document.IsObject())
        return;
    for (const auto& bySize : document.GetObject()) {
        if (!bySize.value.IsObject())
            continue;
        const auto size = leadingNumber(std::string_view(bySize.name.GetString(), bySize.name.GetStringLength()));
        if (size == 0 || size > MAX_IMAGE_SIZE)
            continue;
        auto& table = uris[static_cast<std::uint32_t>(size)];
        for (const auto& byCode : bySize.value.GetObject()) {
            const auto code =
                leadingNumber(std::string_view(byCode.name.GetString(), byCode.name.GetStringLength()));
            if (code == 0 || code > MAX_CODE_POINT || !byCode.value.IsObject())
                continue;
            ImageURIs entry;
            if (const auto webp = byCode.value.FindMember("webp");
                webp != byCode.value.MemberEnd() && webp->value.IsString())
                entry.webp = webp->value.GetString();
            if (const auto png = byCode.value.FindMember("png");
                png != byCode.value.MemberEnd() && png->value.IsString())
                entry.png = png->value.GetString();
            table.emplace(static_cast<std::uint32_t>(code), std::move(entry));
            symbols.insert(static_cast<std::uint32_t>(code));
        }
    }
}

MVRasterFont::RemoteImagesDescriptor::~RemoteImagesDescriptor()
{
    m_alive.reset();
    if (m_device != nullptr)
        for (auto* texture : textures)
            m_device->destroyTexture2D(texture);
}

const RemoteImage* MVRasterFont::RemoteImagesDescriptor::getImage(std::uint32_t size, std::uint32_t codePoint)
{
    const auto bySize = uris.find(size);
    if (bySize == uris.end())
        return nullptr;
    const auto found = bySize->second.find(codePoint);
    if (found == bySize->second.end() || size == 0 || size > MAX_IMAGE_SIZE)
        return nullptr;
    const std::uint64_t key = (static_cast<std::uint64_t>(size) << 32) | codePoint;
    if (const auto placed = m_placed.find(key); placed != m_placed.end())
        return placed->second;

    const auto s = static_cast<std::int32_t>(size);
    // The picture must fit on both axes, on the current shelf or on a new one below it.
    const bool fitsShelf = !textures.empty() && cursorX + s <= atlasSize && shelfY + s <= atlasSize;
    const bool fitsNewShelf = !textures.empty() && s <= atlasSize && shelfY + shelfHeight + 2 + s <= atlasSize;
    if (!fitsShelf && !fitsNewShelf) {
        if (m_device == nullptr)
            return nullptr;
        const std::int32_t side = std::max(DEFAULT_ATLAS_SIZE, s);
        renderer::api::Texture2DDescription description;
        description.width = static_cast<std::uint32_t>(side);
        description.height = static_cast<std::uint32_t>(side);
        description.format = renderer::api::TextureFormatRGBA8;
        description.usage = static_cast<renderer::api::BufferUsage>(2);
        renderer::api::ITexture2D* texture = m_device->createTexture2D(description);
        if (texture == nullptr)
            return nullptr;
        textures.push_back(texture);
        atlasSize = side;
        cursorX = 0;
        shelfY = 0;
        shelfHeight = 0;
    } else if (!fitsShelf) {
        cursorX = 0;
        shelfY += shelfHeight + 2;
        shelfHeight = 0;
    }
    shelfHeight = std::max(shelfHeight, s);

    auto image = std::make_unique<RemoteImage>();
    image->texture = textures.back();
    image->width = static_cast<std::uint16_t>(size);
    image->height = static_cast<std::uint16_t>(size);
    const std::int64_t left = static_cast<std::int64_t>(cursorX) * 32768 / atlasSize;
    const std::int64_t top = static_cast<std::int64_t>(shelfY) * 32768 / atlasSize;
    const std::int64_t extent = static_cast<std::int64_t>(s) * 32768 / atlasSize;
    image->texCoords = {unitCoord(left), unitCoord(top), unitCoord(left + extent), unitCoord(top + extent)};
    const RemoteImage* result = images.emplace_back(std::move(image)).get();
    m_placed.emplace(key, result);

    if (isHttps(found->second.webp)) {
        std::weak_ptr<int> alive = m_alive;
        renderer::api::ITexture2D* texture = textures.back();
        const auto x = static_cast<short>(cursorX);
        const auto y = static_cast<short>(shelfY);
        fetchImage(found->second.webp, [alive, texture, x, y, size](std::unique_ptr<renderer::Image> picture,
                                                                    bool ok) {
            // Only a picture of exactly the reserved size is copied, and only while the font lives.
            if (alive.expired() || !ok || !picture || picture->width() != static_cast<int>(size) ||
                picture->height() != static_cast<int>(size))
                return;
            picture->updateTextureRegion(texture, x, y);
        });
    }
    cursorX += s + 2;
    return result;
}

MVRasterFont::MVRasterFont(const std::string& name) : MVFont(NoLoad{}, nullptr, name), rasterName(name)
{
    if (const auto source = GetFontPlatform()->loadResource(name + "_font.cfg"))
        parseConfiguration(source->readAll<std::string>());
    if (name == "emoji")
        baseline *= 0.825f;
}

void MVRasterFont::parseConfiguration(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.rfind("Symbols: ", 0) == 0) {
            for (const auto code : numbersAfter(line.substr(9)))
                if (code <= MAX_CODE_POINT)
                    symbols.insert(static_cast<std::uint32_t>(code));
        } else if (line.rfind("Sizes: ", 0) == 0) {
            for (const auto size : numbersAfter(line.substr(7)))
                if (size > 0 && size <= MAX_IMAGE_SIZE)
                    sizes.push_back(static_cast<std::uint32_t>(size));
            std::sort(sizes.begin(), sizes.end());
        } else if (line.rfind("Baseline: ", 0) == 0) {
            const std::string value(line.substr(10));
            char* endOfNumber = nullptr;
            const float parsed = std::strtof(value.c_str(), &endOfNumber);
            baseline = endOfNumber != value.c_str() && std::isfinite(parsed) ? std::clamp(parsed, -16.0f, 16.0f) : 0.0f;
        } else if (line.rfind("Remote Config: ", 0) == 0) {
            const std::string resource(line.substr(15));
            std::string json;
            if (const auto source = GetFontPlatform()->loadResource(resource))
                json = source->readAll<std::string>();
            remoteImages = std::make_unique<RemoteImagesDescriptor>(json, symbols);
        }
    }
}

bool MVRasterFont::hasGlyph(const GlyphId& id)
{
    return symbols.count(static_cast<std::uint32_t>(id.symbol)) != 0;
}

std::uint32_t MVRasterFont::chooseSize(std::uint64_t pixelHeight) const
{
    const float s = pixelScaleFactor;
    if (!(s > 0) || sizes.empty())
        return 0;
    const float target = static_cast<float>(pixelHeight) * s;
    const auto wanted = static_cast<std::uint64_t>(std::min(target, 4294967040.0f));
    for (const auto size : sizes)
        if (size >= wanted)
            return size;
    return sizes.back();
}

bool MVRasterFont::generateGlyph(const GlyphId& id)
{
    const float s = pixelScaleFactor;
    if (!(s > 0) || id.fontHeight == 0 || id.fontHeight > MAX_PIXEL_HEIGHT)
        return false;
    const std::uint32_t z = chooseSize(id.fontHeight);
    if (z == 0)
        return false;
    const auto c = static_cast<std::uint32_t>(id.symbol);

    renderer::api::ITexture2D* texture = nullptr;
    rect_t<std::int16_t> coords;
    int w = 0;
    int h = 0;
    if (const ITextureLookup* lookup = GetRenderer().getTextureManager()) {
        if (const TextureEntry* entry = lookup->getTexture(fmt::format("{0}:{1}:{2}", name, c, z), std::string())) {
            texture = dynamic_cast<renderer::api::ITexture2D*>(const_cast<renderer::api::IImage*>(entry->image));
            coords = {unitCoord(entry->coords[0]), unitCoord(entry->coords[1]), unitCoord(entry->coords[2]),
                      unitCoord(entry->coords[3])};
            w = entry->width;
            h = entry->height;
        }
    }
    if (texture == nullptr && remoteImages) {
        if (const RemoteImage* image = remoteImages->getImage(z, c)) {
            texture = image->texture;
            coords = image->texCoords;
            w = image->width;
            h = image->height;
        }
    }
    if (texture == nullptr || h <= 0 || w <= 0)
        return false;

    const auto target = static_cast<std::int64_t>(static_cast<float>(id.fontHeight) * s);
    const auto F = static_cast<float>(static_cast<std::int64_t>(w) * target / h);
    const float T = static_cast<float>(target);
    const float sPrime = name == "emoji" ? s / 1.15f : s;
    Symbol record;
    record.glyphIndex = c;
    record.symbol = c;
    record.texture = texture;
    record.texCoords = coords;
    record.bounds = {0.0f, (baseline - 1.0f) * T / sPrime, F / sPrime, baseline * T / sPrime};
    record.quad = record.bounds;
    record.advance = std::ceil(F / sPrime);
    record.fontHeight = static_cast<float>(id.fontHeight);
    storeSymbol(id.fontHeight, id.symbol, std::move(record));
    return true;
}

const MVFont::Symbol* MVRasterFont::getRepresentation(const GlyphId& id)
{
    if (const Symbol* cached = findSymbol(id.fontHeight, id.symbol))
        return cached;
    if (hasGlyph(id) && generateGlyph(id))
        if (const Symbol* made = findSymbol(id.fontHeight, id.symbol))
            return made;
    return storeEmpty(id.fontHeight, id.symbol);
}

} // namespace F2
