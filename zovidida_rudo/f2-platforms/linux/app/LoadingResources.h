#pragma once

#include <memory>
#include <string>

#include "f2/core/FrameInterfaces.h"
#include "f2/renderer/api/IDevice.h"

namespace F2 {
class ResourceLoader;
}
namespace F2::renderer::GL {
class BaseGLDevice;
}

namespace F2::shell {

// Points the device's effect files and shaders at the archive.
void InstallDeviceResources(renderer::GL::BaseGLDevice& device, const ResourceLoader& resources);

// Images of the archive as textures of the device, made on first use. Owned by the shell, which
// releases them (with the device's context current) before the swap chain goes.
class ArchiveTextures final : public ITextureLookup {
public:
    ArchiveTextures(const ResourceLoader& resources, renderer::api::IDevice& device)
        : m_resources(resources), m_device(device)
    {
    }
    ~ArchiveTextures() override;
    ArchiveTextures(const ArchiveTextures&) = delete;
    ArchiveTextures& operator=(const ArchiveTextures&) = delete;

    // Null when the image is missing or is not a PNG the decoder reads. One image at a time.
    const TextureEntry* getTexture(const std::string& name, const std::string& group) const override;
    void release();

private:
    const ResourceLoader& m_resources;
    renderer::api::IDevice& m_device;
    mutable std::string m_name;
    mutable TextureEntry m_entry;
    mutable renderer::api::ITexture2D* m_texture = nullptr;
};

} // namespace F2::shell
