#pragma once

#include <memory>
#include <string>

#include "f2/core/FrameInterfaces.h"
#include "f2/renderer/api/EffectPass.h"
#include "f2/renderer/api/IDevice.h"

namespace F2 {
class ResourceLoader;
}
namespace F2::renderer::GL {
class BaseGLDevice;
}

namespace F2::shell {

// What the loading screen draws with until the effect files arrive: the one effect it asks for,
// a textured quad with shaders of the archive (shaders/<version>/loading.*), and the device's
// shader sources read through the resource loader.
class LoadingEffectLoader final : public renderer::shared::IEffectLoader {
public:
    static constexpr const char* EffectFile = "canvas_effects.lua";

    explicit LoadingEffectLoader(renderer::GL::BaseGLDevice* device) : m_device(device) {}

    std::unique_ptr<renderer::shared::EffectProxy> createEffect(
        const std::string& fileName, const renderer::api::EffectDefinitions& definitions) override;
    bool reloadEffect(renderer::shared::EffectProxy* effect) override;

    // Points the device at the archive for its shader sources and at this loader for effects.
    static void install(renderer::GL::BaseGLDevice& device, const ResourceLoader& resources);

private:
    bool drive(renderer::shared::EffectPass& pass) const;

    renderer::GL::BaseGLDevice* m_device;
};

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
