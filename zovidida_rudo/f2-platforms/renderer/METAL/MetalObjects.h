#pragma once

#include <memory>
#include <string>
#include <vector>

#include "f2-platforms/linux/metal/Metal.h"
#include "f2-platforms/renderer/METAL/MetalResource.h"
#include "f2/renderer/api/Effects.h"

// The least of the Metal textures, framebuffers, effect passes and vertex arrays that command
// recording and the swap chain need.
namespace F2::renderer::Metal {

class MetalBlendState;
class MetalDepthStencilState;
class MetalRasterizerState;
class MetalSamplerState;

class MetalTexture2D final : public MetalResourceBase<api::ITexture2D> {
public:
    MetalTexture2D(const MetalDevice* device, const api::Texture2DDescription& description);

    std::uint32_t getResourceType() const override { return 3; }
    std::uint32_t getWidth() const override { return m_description.width; }
    std::uint32_t getHeight() const override { return m_description.height; }
    api::TextureFormat getImageFormat() const override { return m_description.format; }
    const api::Texture2DDescription& getDescription() const override { return m_description; }
    bool update(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const void*,
                std::uint32_t) override
    {
        return false;
    }

    bool bindAsReadTarget(unsigned slot) const;
    // Metal textures carry no generated levels here.
    void AutoGenerateMipLevels() {}
    const std::shared_ptr<mtl::Texture>& getNative() const { return m_native; }

private:
    api::Texture2DDescription m_description;
    std::shared_ptr<mtl::Texture> m_native;
};

// A framebuffer of textures, or the default one that stands for a layer's drawables.
class MetalFramebuffer final : public MetalResource, public api::IFramebuffer {
public:
    MetalFramebuffer(const MetalDevice* device, mtl::MetalLayer* layer);

    const api::FramebufferDescription& getDescription() const override { return m_description; }
    bool isDefault() const { return m_layer != nullptr; }
    mtl::MetalLayer* layer() const { return m_layer; }
    void updateDefaultFramebufferGeometry(unsigned width, unsigned height, unsigned samples);
    const std::shared_ptr<mtl::Texture>& multisampleTexture() const { return m_multisample; }

private:
    mtl::MetalLayer* m_layer;
    api::FramebufferDescription m_description;
    std::shared_ptr<mtl::Texture> m_multisample;
};

// The pipeline functions of a pass.
struct MetalProgram {
    std::string vertexFunction;
    std::string fragmentFunction;
    friend bool operator==(const MetalProgram&, const MetalProgram&) = default;
};

class MetalEffectPass final : public api::IEffectPass {
public:
    MetalEffectPass(MetalProgram program, std::vector<MetalSamplerState*> samplers, MetalBlendState* blend = nullptr,
                    MetalDepthStencilState* depthStencil = nullptr, MetalRasterizerState* rasterizer = nullptr);

    api::IBlendState* getBlendState() const override;
    api::IDepthStencilState* getDepthStencilState() const override;
    api::IRasterizerState* getRasterizerState() const override;
    api::ISamplerState* getSamplerState(unsigned slot) const override;
    std::size_t getSamplerStatesCount() const { return m_samplers.size(); }
    const MetalProgram& getProgram() const { return m_program; }

private:
    MetalProgram m_program;
    std::vector<MetalSamplerState*> m_samplers;
    MetalBlendState* m_blend;
    MetalDepthStencilState* m_depthStencil;
    MetalRasterizerState* m_rasterizer;
};

class MetalVertexArrayObject final : public MetalResource, public api::IStreamSource {
public:
    MetalVertexArrayObject(const MetalDevice* device, std::vector<const api::IBuffer*> buffers);
    const std::vector<const api::IBuffer*>& getBuffers() const { return m_buffers; }

private:
    std::vector<const api::IBuffer*> m_buffers;
};

} // namespace F2::renderer::Metal
