#include "f2/renderer/textures/testing/FakeTextureDevice.h"

#include <algorithm>
#include <cstring>

namespace F2::renderer::testing {

namespace {
std::uint32_t bytesOf(api::TextureFormat format)
{
    switch (format) {
    case api::TextureFormatL8: return 1;
    case api::TextureFormatLA8: return 2;
    case api::TextureFormatRGB8: return 3;
    default: return 4;
    }
}
} // namespace

FakeTexture::FakeTexture(const api::Texture2DDescription& description) : m_description(description)
{
    bytesPerPixel = bytesOf(description.format);
    pixels.assign(static_cast<std::size_t>(description.width) * description.height * bytesPerPixel, 0xCD);
    if (description.initialData != nullptr && description.format == api::TextureFormatBC7) {
        const auto* bytes = static_cast<const std::uint8_t*>(description.initialData);
        initialData.assign(bytes, bytes + static_cast<std::size_t>(description.width) * description.height);
    }
    m_description.initialData = nullptr;
}

bool FakeTexture::update(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                         std::uint32_t height, const void* data, std::uint32_t rowLength)
{
    if (refuseUpdates || level != 0 || x + width > getWidth() || y + height > getHeight())
        return false;
    ++updates;
    const auto* source = static_cast<const std::uint8_t*>(data);
    const std::uint32_t stride = (rowLength == 0 ? width : rowLength) * bytesPerPixel;
    for (std::uint32_t row = 0; row < height; ++row)
        std::memcpy(&pixels[((y + row) * static_cast<std::size_t>(getWidth()) + x) * bytesPerPixel],
                    source + row * static_cast<std::size_t>(stride), static_cast<std::size_t>(width) * bytesPerPixel);
    return true;
}

std::vector<std::uint8_t> FakeTexture::texel(std::uint32_t x, std::uint32_t y) const
{
    const auto* at = &pixels[(y * static_cast<std::size_t>(getWidth()) + x) * bytesPerPixel];
    return {at, at + bytesPerPixel};
}

void FakeTexture::loseAndRestore()
{
    std::fill(pixels.begin(), pixels.end(), 0xCD);
    const std::vector<api::IResourceStateListener*> copy(listeners.begin(), listeners.end());
    for (auto* listener : copy)
        listener->resourceLost(this);
    for (auto* listener : copy)
        listener->resourceRestored(this);
}

api::ITexture2D* FakeTextureDevice::createTexture2D(const api::Texture2DDescription& description) const
{
    if (description.width == 0 || description.height == 0)
        return nullptr;
    ++created;
    live.push_back(std::make_unique<FakeTexture>(description));
    return live.back().get();
}

void FakeTextureDevice::destroyTexture2D(api::ITexture2D* texture) const
{
    const auto it = std::find_if(live.begin(), live.end(), [&](const auto& t) { return t.get() == texture; });
    if (it != live.end()) {
        ++destroyed;
        live.erase(it);
    }
}

} // namespace F2::renderer::testing
