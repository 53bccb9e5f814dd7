#pragma once

#include <memory>
#include <string>
#include <vector>

#include "f2-platforms/linux/metal/Metal.h"
#include "f2-platforms/renderer/METAL/MetalResource.h"
#include "f2/renderer/api/Effects.h"
#include "f2/renderer/shared/EffectPass.h"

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
    // Tells the immediate context, which drops the texture from its slots.
    ~MetalTexture2D() override;

    std::uint32_t getResourceType() const override { return 3; }
    std::uint32_t getWidth() const override { return m_description.width; }
    std::uint32_t getHeight() const override { return m_description.height; }
    api::TextureFormat getImageFormat() const override { return m_description.format; }
    const api::Texture2DDescription& getDescription() const override { return m_description; }
    // Refused (false) for a level beyond the mip count, a region outside the level, no data, or
    // a format without a plain pixel size.
    bool update(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                const void* data, std::uint32_t rowPitch) override;

    bool bindAsReadTarget(unsigned slot) const;
    // Metal textures carry no generated levels here.
    void AutoGenerateMipLevels() {}
    const std::shared_ptr<mtl::Texture>& getNative() const { return m_native; }

private:
    api::Texture2DDescription m_description;
    std::shared_ptr<mtl::Texture> m_native;
    // What this texture added to the device's memory metrics.
    std::uint64_t m_byteSize = 0;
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

// The pipeline functions of a pass, named by their shader-cache keys (path and definitions).
struct MetalProgram {
    std::string vertexFunction;
    std::string fragmentFunction;
    friend bool operator==(const MetalProgram&, const MetalProgram&) = default;
};

// A pass of an effect file on Metal: its states and layouts as the file gave them, and its
// program, the two functions taken from the device's shader cache.
class MetalEffectPass final : public shared::EffectPass {
public:
    MetalEffectPass(MetalDevice* device, const std::string& name, const api::EffectDefinitions& effectDefinitions);
    ~MetalEffectPass() override;

    api::IBlendState* getBlendState() const override;
    api::IDepthStencilState* getDepthStencilState() const override;
    api::IRasterizerState* getRasterizerState() const override;
    // The device's default sampler state for a slot the pass does not set.
    api::ISamplerState* getSamplerState(unsigned slot) const override;
    void setInputLayout(const std::vector<shared::InputLayoutElement>& layout) override;
    void setConstantBufferLayout(unsigned slot, const shared::ConstantBufferLayout& layout) override;
    void setSamplerState(unsigned slot, api::ISamplerState* state) override;
    void setBlendState(api::IBlendState* state) override;
    void setRasterizerState(api::IRasterizerState* state) override;
    void setDepthStencilState(api::IDepthStencilState* state) override;
    void setPassDefinitions(const api::EffectDefinitions& definitions) override;
    const std::vector<std::string>& getPreferredShaderVersion() const override { return m_preferredShaderVersions; }
    // Inline sources are not compiled on Metal.
    bool addShaderFromSource(const std::string& name, shared::ShaderType type,
                             const api::EffectDefinitions& definitions, const std::string& source) override;
    bool addShaderFromFile(const std::string& name, shared::ShaderType type,
                           const api::EffectDefinitions& definitions, const std::string& path) override;
    bool finalizePass() override;
    void resetPass() override;

    std::size_t getSamplerStatesCount() const { return m_samplerStates.size(); }
    const MetalProgram& getProgram() const { return m_program; }
    const std::vector<shared::InputLayoutElement>& getInputLayout() const { return m_inputLayout; }
    const std::vector<shared::ConstantBufferLayout>& getConstantBufferLayouts() const { return m_constantBufferLayouts; }
    const api::EffectDefinitions& getPassDefinitions() const { return m_passDefinitions; }

private:
    void setDefaultStates();

    MetalDevice* m_device;
    api::EffectDefinitions m_passDefinitions;
    std::vector<shared::InputLayoutElement> m_inputLayout;
    std::vector<shared::ConstantBufferLayout> m_constantBufferLayouts;
    std::vector<api::ISamplerState*> m_samplerStates;
    api::IBlendState* m_blendState = nullptr;
    api::IRasterizerState* m_rasterizerState = nullptr;
    api::IDepthStencilState* m_depthStencilState = nullptr;
    std::vector<std::string> m_preferredShaderVersions{"metal11"};
    MetalProgram m_program;
};

// An effect file loaded for the Metal device: the loader's techniques and passes.
class MetalEffect final : public MetalResource, public api::IEffect {
public:
    MetalEffect(const MetalDevice* device, std::string name, const api::EffectDefinitions& definitions);
    ~MetalEffect() override;

    void loadEffect();
    const std::string& getName() const { return m_name; }
    const api::EffectDefinitions& getDefinitions() const { return m_definitions; }
    bool isValid() const { return m_proxy != nullptr; }
    shared::EffectProxy* getProxy() const { return m_proxy.get(); }

    std::size_t getTechniquesCount() const override { return m_proxy ? m_proxy->getTechniquesCount() : 0; }
    api::IEffectTechnique* getEffectTechnique(std::size_t index) const override
    {
        return m_proxy ? m_proxy->getEffectTechnique(index) : nullptr;
    }
    api::IEffectTechnique* getEffectTechnique(const std::string& name) const override
    {
        return m_proxy ? m_proxy->getEffectTechnique(name) : nullptr;
    }
    api::IEffectTechnique* getDefaultTechnique() const override
    {
        return m_proxy ? m_proxy->getDefaultTechnique() : nullptr;
    }

private:
    std::string m_name;
    api::EffectDefinitions m_definitions;
    std::unique_ptr<shared::EffectProxy> m_proxy;
};

// A list of vertex elements; the device keeps one per distinct list for its whole life.
class MetalVertexLayout final : public api::IVertexLayout {
public:
    MetalVertexLayout(const api::VertexLayoutElement* elements, std::size_t count);
    const std::vector<api::VertexLayoutElement>& getElements() const { return m_elements; }
    // The same elements in any order, each as many times.
    bool equals(const api::VertexLayoutElement* elements, std::size_t count) const;
    friend bool operator==(const MetalVertexLayout& a, const MetalVertexLayout& b)
    {
        return a.equals(b.m_elements.data(), b.m_elements.size());
    }

private:
    std::vector<api::VertexLayoutElement> m_elements;
};

// A layout with its vertex buffers. Equal ones (same layout, same buffers in the same order)
// are shared while references to them exist.
class MetalVertexArrayObject final : public MetalResource, public api::IStreamSource {
public:
    MetalVertexArrayObject(const MetalDevice* device, const MetalVertexLayout* layout,
                           std::vector<const api::IBuffer*> buffers);
    // Unbinds itself from the immediate context and leaves the device's sharing list.
    ~MetalVertexArrayObject() override;
    const MetalVertexLayout* getLayout() const { return m_layout; }
    const std::vector<const api::IBuffer*>& getBuffers() const { return m_buffers; }
    bool equals(const MetalVertexLayout* layout, const api::IBuffer* const* buffers, std::size_t count) const;

private:
    const MetalVertexLayout* m_layout;
    std::vector<const api::IBuffer*> m_buffers;
};

} // namespace F2::renderer::Metal
