#pragma once

#include <memory>
#include <string>

#include "f2-platforms/renderer/GL/GLResource.h"
#include "f2/renderer/shared/EffectPass.h"

namespace F2::renderer::GL {

// A loaded effect file as a device resource: shared between equal requests, rebuilt from its
// file when the context comes back.
class GLEffect final : public GLResource, public api::IEffect {
public:
    // Registers itself with the device and loads the effect.
    GLEffect(const BaseGLDevice* device, std::string fileName, const api::EffectDefinitions& definitions);
    ~GLEffect() override;

    std::size_t getTechniquesCount() const override;
    api::IEffectTechnique* getEffectTechnique(std::size_t index) const override;
    api::IEffectTechnique* getEffectTechnique(const std::string& name) const override;
    api::IEffectTechnique* getDefaultTechnique() const override;

    std::uint32_t getResourceType() const override { return 0; }
    bool isFullyManaged() const override { return true; }
    void labelResource(const GLDebugInterface&, const std::string&) const override {}
    bool isDirty() const override { return false; }
    void flush() override {}
    void onContextLost() override;
    void onContextRestored() override;

    void loadEffect();
    bool isLoaded() const { return m_effect != nullptr; }
    const std::string& getFileName() const { return m_fileName; }
    const api::EffectDefinitions& getDefinitions() const { return m_definitions; }
    shared::EffectProxy* getProxy() const { return m_effect.get(); }

private:
    std::string m_fileName;
    api::EffectDefinitions m_definitions;
    std::unique_ptr<shared::EffectProxy> m_effect;
};

} // namespace F2::renderer::GL
