#include "f2/renderer/textures/TextureAtlas.h"

#include <algorithm>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include "f2/renderer/api/IDevice.h"
#include "f2/renderer/api/Resources.h"

namespace F2::renderer {

namespace {

// Rows 0-2 transparent, 3-6 opaque white, 7-10 opaque black; 3 pixels wide.
template <std::size_t BytesPerPixel>
struct LookupBlock {
    std::uint8_t data[3 * 11 * BytesPerPixel];
    constexpr LookupBlock(const std::uint8_t (&transparent)[BytesPerPixel], const std::uint8_t (&white)[BytesPerPixel],
                          const std::uint8_t (&black)[BytesPerPixel])
        : data{}
    {
        for (std::size_t row = 0; row < 11; ++row) {
            const std::uint8_t* texel = row < 3 ? transparent : row < 7 ? white : black;
            for (std::size_t column = 0; column < 3; ++column)
                for (std::size_t b = 0; b < BytesPerPixel; ++b)
                    data[(row * 3 + column) * BytesPerPixel + b] = texel[b];
        }
    }
};

constexpr std::uint8_t specialTextureDataAlpha[3 * 3] = {};
constexpr LookupBlock<2> specialTextureDataLA({0, 0}, {255, 255}, {0, 255});
constexpr LookupBlock<3> specialTextureDataRGB({0, 0, 0}, {255, 255, 255}, {0, 0, 0});
constexpr LookupBlock<4> specialTextureDataRGBA({0, 0, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 255});

std::int16_t unitsPerPixel(short size) { return size < 2 ? 32767 : static_cast<std::int16_t>(32768 / size); }

} // namespace

const std::uint32_t specialTextureHeight[ImageFormatCount] = {3, 11, 11, 11};

const std::uint8_t* specialTextureData(ImageFormat format)
{
    switch (format) {
    case Alpha: return specialTextureDataAlpha;
    case LA: return specialTextureDataLA.data;
    case RGB: return specialTextureDataRGB.data;
    case RGBA: return specialTextureDataRGBA.data;
    }
    return specialTextureDataRGBA.data;
}

api::TextureFormat GetTextureFormat(ImageFormat format)
{
    static const api::TextureFormat formats[ImageFormatCount] = {api::TextureFormatL8, api::TextureFormatLA8,
                                                                 api::TextureFormatRGB8, api::TextureFormatRGBA8};
    return isKnownImageFormat(format) ? formats[format] : api::TextureFormatNone;
}

TextureAtlas::TextureAtlas(const api::IDevice* device, short width, short height, short padding, ImageFormat format,
                           bool keepCopy, bool useMemoryManager)
    : m_device(device), m_useMemoryManager(useMemoryManager), m_padding(std::min<short>(padding, 2)),
      m_unitsPerPixelX(unitsPerPixel(width)), m_unitsPerPixelY(unitsPerPixel(height))
{
    if (!isKnownImageFormat(format))
        format = RGBA;
    api::Texture2DDescription description;
    description.width = static_cast<std::uint32_t>(std::max<short>(width, 0));
    description.height = static_cast<std::uint32_t>(std::max<short>(height, 0));
    description.mipLevels = 0;
    description.arraySize = 1;
    description.textureKind = 1;
    description.format = GetTextureFormat(format);
    description.usage = static_cast<api::BufferUsage>(2);
    description.cpuAccessFlags = 2;
    description.keepCopy = keepCopy;
    m_texture = device != nullptr ? device->createTexture2D(description) : nullptr;

    const int lookupWidth = m_padding + 2;
    const int lookupHeight = m_padding + static_cast<int>(specialTextureHeight[format]) - 1;
    Node lookup;
    if (useMemoryManager) {
        m_memoryManager = std::make_unique<TextureMemoryManager>(description.width, description.height, 16);
        const auto rect = m_memoryManager->allocate(
            {0, 0, static_cast<std::uint32_t>(lookupWidth), static_cast<std::uint32_t>(lookupHeight)});
        if (rect.width != 0)
            lookup = {m_texture, static_cast<std::int16_t>(rect.x), static_cast<std::int16_t>(rect.y)};
    } else {
        m_nodes.resize(std::max<short>(width, 1));
        stbrp_init_target(&m_packer, width, height, m_nodes.data(), static_cast<int>(m_nodes.size()));
        stbrp_rect rect{};
        rect.w = static_cast<stbrp_coord>(lookupWidth);
        rect.h = static_cast<stbrp_coord>(lookupHeight);
        if (stbrp_pack_rects(&m_packer, &rect, 1) != 0 && rect.was_packed)
            lookup = {m_texture, static_cast<std::int16_t>(rect.x), static_cast<std::int16_t>(rect.y)};
    }
    if (m_texture != nullptr && lookup.x >= 0)
        m_texture->update(0, static_cast<std::uint32_t>(lookup.x), static_cast<std::uint32_t>(lookup.y), 3,
                          specialTextureHeight[format], specialTextureData(format), 0);
    m_itemCount = 0;
}

TextureAtlas::~TextureAtlas()
{
    if (m_texture != nullptr && m_device != nullptr)
        m_device->destroyTexture2D(m_texture);
}

TextureAtlas::Node TextureAtlas::allocate(short width, short height)
{
    const int w = width + m_padding;
    const int h = height + m_padding;
    if (width < 0 || height < 0 || w <= 0 || h <= 0)
        return {};
    if (m_useMemoryManager) {
        const auto rect =
            m_memoryManager->allocate({0, 0, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)});
        if (rect.width < static_cast<std::uint32_t>(w) || rect.height < static_cast<std::uint32_t>(h))
            return {};
        ++m_itemCount;
        return {m_texture, static_cast<std::int16_t>(rect.x), static_cast<std::int16_t>(rect.y)};
    }
    if (w > 0xFFFF || h > 0xFFFF)
        return {};
    stbrp_rect rect{};
    rect.w = static_cast<stbrp_coord>(w);
    rect.h = static_cast<stbrp_coord>(h);
    if (stbrp_pack_rects(&m_packer, &rect, 1) == 0 || !rect.was_packed)
        return {};
    ++m_itemCount;
    return {m_texture, static_cast<std::int16_t>(rect.x), static_cast<std::int16_t>(rect.y)};
}

bool TextureAtlas::release(short x, short y, short width, short height)
{
    if (!m_useMemoryManager || x < 0 || y < 0 || width < 0 || height < 0)
        return false;
    if (!m_memoryManager->deallocate({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                      static_cast<std::uint32_t>(width + m_padding),
                                      static_cast<std::uint32_t>(height + m_padding)}))
        return false;
    --m_itemCount;
    return true;
}

} // namespace F2::renderer
