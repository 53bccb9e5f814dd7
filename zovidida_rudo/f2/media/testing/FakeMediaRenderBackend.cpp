#include "f2/media/testing/FakeMediaRenderBackend.h"

#include <algorithm>
#include <cstring>

namespace F2::media::testing {

namespace {
std::uint32_t bytesPerPixel(renderer::api::TextureFormat format)
{
    return format == renderer::api::TextureFormatRGBA8 ? 4 : 1;
}
} // namespace

FakeTexture2D::FakeTexture2D(const renderer::api::Texture2DDescription& description) : m_description(description)
{
    pixels.assign(static_cast<std::size_t>(description.width) * description.height * bytesPerPixel(description.format), 0);
}

bool FakeTexture2D::update(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                           std::uint32_t height, const void* data, std::uint32_t rowLength)
{
    if (!data || level != 0 || x + width > m_description.width || y + height > m_description.height)
        return false;
    const std::uint32_t bpp = bytesPerPixel(m_description.format);
    const std::uint32_t sourceRow = (rowLength ? rowLength : width) * bpp;
    for (std::uint32_t row = 0; row < height; ++row)
        std::memcpy(pixels.data() + (static_cast<std::size_t>(y + row) * m_description.width + x) * bpp,
                    static_cast<const std::uint8_t*>(data) + static_cast<std::size_t>(row) * sourceRow, width * bpp);
    ++updates;
    return true;
}

FakeMediaRenderBackend::FakeMediaRenderBackend() { SetMediaRenderBackend(this); }

FakeMediaRenderBackend::~FakeMediaRenderBackend()
{
    if (GetMediaRenderBackend() == this)
        SetMediaRenderBackend(nullptr);
}

renderer::api::ITexture2D* FakeMediaRenderBackend::createTexture2D(const renderer::api::Texture2DDescription& description)
{
    created.push_back(description);
    live.push_back(std::make_unique<FakeTexture2D>(description));
    return live.back().get();
}

void FakeMediaRenderBackend::destroyTexture2D(renderer::api::ITexture2D* texture)
{
    ++destroyed;
    live.erase(std::remove_if(live.begin(), live.end(), [texture](const auto& t) { return t.get() == texture; }), live.end());
}

void FakeMediaRenderBackend::blitTexture(renderer::Canvas*, const renderer::api::ITexture2D* texture,
                                         const rect_t<float>& destination, const rect_t<unsigned>& source)
{
    blits.push_back({texture, destination, source});
}

} // namespace F2::media::testing
