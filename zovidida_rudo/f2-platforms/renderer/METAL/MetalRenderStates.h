#pragma once

#include "f2-platforms/linux/metal/Metal.h"
#include "f2/renderer/api/RenderStates.h"

namespace F2::renderer::Metal {

class MetalDevice;

class MetalBlendState final : public api::IBlendState {
public:
    MetalBlendState(const api::BlendStateDescription& description, const MetalDevice* device);
    ~MetalBlendState() override;
    MetalBlendState(const MetalBlendState&) = delete;
    MetalBlendState& operator=(const MetalBlendState&) = delete;

    const api::BlendStateDescription& getDescription() const override { return m_description; }
    // Writes the blend of colour attachment 0 of a pipeline about to be built.
    void applyState(mtl::RenderPipelineDescriptor* descriptor) const;

    static mtl::BlendFactor toBlendFactor(api::BlendFunc func);
    static std::uint32_t toWriteMask(std::uint32_t colorMask);

private:
    api::BlendStateDescription m_description;
    const MetalDevice* m_device;
};

class MetalDepthStencilState final : public api::IDepthStencilState {
public:
    MetalDepthStencilState(const api::DepthStencilStateDescription& description, const MetalDevice* device);
    ~MetalDepthStencilState() override;
    MetalDepthStencilState(const MetalDepthStencilState&) = delete;
    MetalDepthStencilState& operator=(const MetalDepthStencilState&) = delete;
    const api::DepthStencilStateDescription& getDescription() const override { return m_description; }
    // Face 0 is the front; any other face the back.
    void setReferenceValue(unsigned value, api::Face face);
    unsigned frontReference() const { return m_frontReference; }
    unsigned backReference() const { return m_backReference; }
    void applyState(mtl::RenderCommandEncoder& encoder) const;

private:
    api::DepthStencilStateDescription m_description;
    const MetalDevice* m_device;
    unsigned m_frontReference = 0;
    unsigned m_backReference = 0;
};

class MetalRasterizerState final : public api::IRasterizerState {
public:
    MetalRasterizerState(const api::RasterizerStateDescription& description, const MetalDevice* device);
    ~MetalRasterizerState() override;
    MetalRasterizerState(const MetalRasterizerState&) = delete;
    MetalRasterizerState& operator=(const MetalRasterizerState&) = delete;
    const api::RasterizerStateDescription& getDescription() const override { return m_description; }

private:
    api::RasterizerStateDescription m_description;
    const MetalDevice* m_device;
};

class MetalSamplerState final : public api::ISamplerState {
public:
    MetalSamplerState(const api::SamplerStateDescription& description, const MetalDevice* device);
    ~MetalSamplerState() override;
    MetalSamplerState(const MetalSamplerState&) = delete;
    MetalSamplerState& operator=(const MetalSamplerState&) = delete;
    const api::SamplerStateDescription& getDescription() const override { return m_description; }

private:
    api::SamplerStateDescription m_description;
    const MetalDevice* m_device;
};

} // namespace F2::renderer::Metal
