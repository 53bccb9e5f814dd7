#include "f2-platforms/linux/app/LoadingResources.h"

#include <lodepng.h>

#include <vector>

#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2/core/ResourceLoader.h"
#include "f2/renderer/api/IDevice.h"
#include "mv/data/MVDataSource.h"
#include "mv/utils/log/Logger.h"

namespace F2::shell {

namespace api = renderer::api;

void InstallDeviceResources(renderer::GL::BaseGLDevice& device, const ResourceLoader& resources)
{
    // The device's effect loader and shader compiler read the archive through this.
    device.setResourceSource([&resources](const std::string& name) { return resources.loadResource(name); });
}

ArchiveTextures::~ArchiveTextures()
{
    release();
}

const TextureEntry* ArchiveTextures::getTexture(const std::string& name, const std::string&) const
{
    if (m_texture && name == m_name)
        return &m_entry;
    const auto bytes = m_resources.loadResourceAs<std::vector<unsigned char>>(name);
    if (bytes.empty())
        return nullptr;
    std::vector<unsigned char> pixels;
    unsigned width = 0, height = 0;
    if (lodepng::decode(pixels, width, height, bytes) != 0 || width == 0 || height == 0 || width > 4096 ||
        height > 4096) {
        GetLogger()->error("Can't read the image '{}'", name);
        return nullptr;
    }
    api::Texture2DDescription description;
    description.width = width;
    description.height = height;
    description.format = api::TextureFormatRGBA8;
    description.initialData = pixels.data();
    api::ITexture2D* texture = m_device.createTexture2D(description);
    if (!texture)
        return nullptr;
    const_cast<ArchiveTextures*>(this)->release();
    m_texture = texture;
    m_name = name;
    m_entry.image = texture;
    m_entry.width = static_cast<std::uint16_t>(width);
    m_entry.height = static_cast<std::uint16_t>(height);
    // Normalised 16-bit coordinates: the whole image.
    m_entry.coords[0] = 0;
    m_entry.coords[1] = 0;
    m_entry.coords[2] = 32767;
    m_entry.coords[3] = 32767;
    return &m_entry;
}

void ArchiveTextures::release()
{
    if (m_texture)
        m_device.destroyTexture2D(m_texture);
    m_texture = nullptr;
    m_entry = TextureEntry{};
    m_name.clear();
}

} // namespace F2::shell
