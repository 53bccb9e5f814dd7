#include "f2-platforms/linux/app/LoadingResources.h"

#include <lodepng.h>

#include <vector>

#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2/core/ResourceLoader.h"
#include "f2/renderer/api/IDevice.h"
#include "mv/utils/log/Logger.h"

namespace F2::shell {

namespace api = renderer::api;
namespace shared = renderer::shared;

namespace {

constexpr const char* kTechnique = "main";
constexpr const char* kPass = "multiplicative";
constexpr const char* kVertexShader = "loading.vshader";
constexpr const char* kFragmentShader = "loading.fshader";

} // namespace

void LoadingEffectLoader::install(renderer::GL::BaseGLDevice& device, const ResourceLoader& resources)
{
    device.setShaderSource([&resources](const std::string& path) -> std::optional<std::string> {
        if (!resources.hasResource(ResourceType::Shader, path))
            return std::nullopt;
        return resources.loadResourceAs<std::string>(path);
    });
    device.setEffectLoader(std::make_unique<LoadingEffectLoader>(&device));
}

bool LoadingEffectLoader::drive(shared::EffectPass& pass) const
{
    pass.setInputLayout({{"a_position", 0, 0}, {"a_color", 1, 1}, {"a_texCoord", 2, 1}});
    // The image's unit needs a sampler of its own: without one the texture keeps the driver's
    // mipmapped filter and, having one level, samples as black.
    pass.setSamplerState(0, m_device->getSamplerState(api::SamplerStateDescription{}));
    std::string folder;
    for (const std::string& version : pass.getPreferredShaderVersion()) {
        if (m_device->loadShaderSource("shaders/" + version + "/" + kVertexShader)) {
            folder = "shaders/" + version + "/";
            break;
        }
    }
    if (folder.empty()) {
        GetLogger()->error("No loading-screen shaders for this device");
        return false;
    }
    return pass.addShaderFromFile(kVertexShader, shared::ShaderTypeVertex, {}, folder + kVertexShader) &&
           pass.addShaderFromFile(kFragmentShader, shared::ShaderTypeFragment, {}, folder + kFragmentShader) &&
           pass.finalizePass();
}

std::unique_ptr<shared::EffectProxy> LoadingEffectLoader::createEffect(const std::string& fileName,
                                                                       const api::EffectDefinitions& definitions)
{
    if (fileName != EffectFile) {
        GetLogger()->error("Failed to load effect '{}': resource not found", fileName);
        return nullptr;
    }
    auto effect = std::make_unique<shared::EffectProxy>(fileName, definitions);
    shared::EffectPass* pass = effect->addTechnique(kTechnique)->addPass(m_device->createEffectPass(kPass, definitions));
    if (!drive(*pass))
        return nullptr;
    return effect;
}

bool LoadingEffectLoader::reloadEffect(shared::EffectProxy* effect)
{
    shared::EffectTechnique* technique = effect ? effect->getEffectTechnique(kTechnique) : nullptr;
    shared::EffectPass* pass = technique ? technique->getEffectPass(kPass) : nullptr;
    if (!pass)
        return false;
    pass->resetPass();
    return drive(*pass);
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
