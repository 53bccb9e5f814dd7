#pragma once

#include <cstdint>

#include "f2-platforms/renderer/GL/GLResource.h"
#include "f2-platforms/renderer/GL/GLTokens.h"
#include "f2/renderer/api/RenderStates.h"

namespace F2::renderer::GL {

class BaseGLDevice;

// Fixed-function states. Each applies itself against the state applied before it and issues
// GL calls only for the fields that differ. Made by the device's caches only, one per distinct
// description, and alive as long as the device.
class GLBlendState final : public api::IBlendState {
public:
    GLBlendState(const api::BlendStateDescription& description, const BaseGLDevice* device);
    ~GLBlendState() override;
    GLBlendState(const GLBlendState&) = delete;
    GLBlendState& operator=(const GLBlendState&) = delete;

    const api::BlendStateDescription& getDescription() const override { return m_description; }
    // previous is what GL holds now.
    void mergeStates(const GLBlendState* previous) const;

private:
    const api::BlendStateDescription m_description;
    BaseGLDevice* m_device;
};

class GLDepthStencilState final : public api::IDepthStencilState {
public:
    GLDepthStencilState(const api::DepthStencilStateDescription& description, const BaseGLDevice* device);
    ~GLDepthStencilState() override;
    GLDepthStencilState(const GLDepthStencilState&) = delete;
    GLDepthStencilState& operator=(const GLDepthStencilState&) = delete;

    const api::DepthStencilStateDescription& getDescription() const override { return m_description; }
    void mergeStates(const GLDepthStencilState* previous) const;

    // The only mutable part of a state: written by the command buffer before the state is applied.
    void setReferenceValue(unsigned value, api::Face face);
    // Issues the stencil functions with the current references: for a reference change on the
    // state GL already holds, which the context would not apply again.
    void applyStencilReferences() const;
    unsigned getFrontReference() const { return m_frontReference; }
    unsigned getBackReference() const { return m_backReference; }

private:
    const api::DepthStencilStateDescription m_description;
    BaseGLDevice* m_device;
    unsigned m_frontReference = 0;
    unsigned m_backReference = 0;
};

class GLRasterizerState final : public api::IRasterizerState {
public:
    GLRasterizerState(const api::RasterizerStateDescription& description, const BaseGLDevice* device);
    ~GLRasterizerState() override;
    GLRasterizerState(const GLRasterizerState&) = delete;
    GLRasterizerState& operator=(const GLRasterizerState&) = delete;

    const api::RasterizerStateDescription& getDescription() const override { return m_description; }
    void mergeStates(const GLRasterizerState* previous) const;

private:
    const api::RasterizerStateDescription m_description;
    BaseGLDevice* m_device;
};

// A GL sampler object where the context offers them; otherwise the parameters go into each
// texture as it is bound (updateTextureStateFrom).
class GLSamplerState final : public GLResourceBase<api::ISamplerState> {
public:
    GLSamplerState(const api::SamplerStateDescription& description, const BaseGLDevice* device);
    ~GLSamplerState() override;

    const api::SamplerStateDescription& getDescription() const override { return m_description; }

    std::uint32_t getResourceType() const override { return 0; }
    bool isFullyManaged() const override { return false; }
    void labelResource(const GLDebugInterface& debugInterface, const std::string& label) const override;
    bool isDirty() const override { return false; }
    void flush() override {}
    void onContextLost() override { m_sampler = 0; }
    void onContextRestored() override { restoreSamplerObject(); }

    unsigned getSamplerObject() const { return m_sampler; }
    void setupSamplerObjectState() const;
    // Writes every parameter into the texture bound to GL_TEXTURE_2D unless previous is this.
    void updateTextureStateFrom(const GLSamplerState* previous) const;
    template <typename IntSetter, typename FloatSetter>
    void setupSamplerState(IntSetter intSetter, FloatSetter floatSetter) const;
    void restoreSamplerObject();

private:
    const api::SamplerStateDescription m_description;
    unsigned m_sampler = 0;
};

} // namespace F2::renderer::GL
