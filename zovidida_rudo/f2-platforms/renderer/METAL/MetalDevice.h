#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "f2-platforms/linux/metal/Metal.h"
#include "f2/renderer/api/IDevice.h"
#include "f2/renderer/api/IEffectPassFactory.h"
#include "f2/renderer/shared/EffectLoader.h"
#include "f2/renderer/shared/ListenerList.h"
#include "f2/renderer/shared/RenderStateCache.h"
#include "f2-platforms/renderer/METAL/MetalRenderStates.h"

namespace F2::renderer::Metal {

class MetalBlendState;
class MetalCommandBuffer;
class MetalContext;
class MetalDepthStencilState;
class MetalEffect;
class MetalRasterizerState;
class MetalResource;
class MetalSamplerState;
class MetalVertexArrayObject;
class MetalVertexLayout;

// A byte taken by atomic exchange; guards short list and counter updates only.
class SpinLock {
public:
    void lock()
    {
        while (m_flag.exchange(true, std::memory_order_acquire)) {
            while (m_flag.load(std::memory_order_relaxed)) {
            }
        }
    }
    void unlock() { m_flag.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_flag{false};
};

// The Metal implementation of the renderer device over a layer's native device. This form
// covers what command recording, buffers, blend states and the swap chain need; textures,
// framebuffers and effects beyond that answer null.
class MetalDevice final : public api::IDevice, public shared::IEffectPassFactory {
public:
    explicit MetalDevice(mtl::MetalLayer* layer);
    ~MetalDevice() override;
    MetalDevice(const MetalDevice&) = delete;
    MetalDevice& operator=(const MetalDevice&) = delete;

    const api::DeviceFeatures& getDeviceFeatures() const override { return m_features; }
    const api::DeviceCapabilities& getDeviceCapabilities() const override { return m_capabilities; }
    bool isTextureFormatSupported(api::TextureFormat format) const override;
    api::DeviceMetrics getDeviceMetrics() const override;

    api::IBlendState* getBlendState(const api::BlendStateDescription& description) const override;
    api::IDepthStencilState* getDepthStencilState(const api::DepthStencilStateDescription& description) const override;
    api::IRasterizerState* getRasterizerState(const api::RasterizerStateDescription& description) const override;
    api::ISamplerState* getSamplerState(const api::SamplerStateDescription& description) const override;

    api::IBuffer* createBuffer(const api::BufferDescription& description) const override;
    void destroyBuffer(api::IBuffer* buffer) const override;
    api::ITexture2D* createTexture2D(const api::Texture2DDescription& description) const override;
    void destroyTexture2D(api::ITexture2D* texture) const override;
    api::IImage* createMultisampledRenderTarget(const api::Texture2DDescription&, std::size_t) const override
    {
        return nullptr;
    }
    api::IImage* createRenderTarget(const api::Texture2DDescription&) const override { return nullptr; }
    void destroyRenderTarget(api::IImage* image) const override;
    api::IFramebuffer* createFramebuffer(const api::FramebufferDescription&) const override { return nullptr; }
    void destroyFramebuffer(api::IFramebuffer* framebuffer) const override;
    // An effect of the same file and definitions is shared; null when the file does not load.
    api::IEffect* createEffect(const std::string& name, const api::EffectDefinitions& definitions) const override;
    void destroyEffect(api::IEffect* effect) const override;
    std::unique_ptr<shared::EffectPass> createEffectPass(const std::string& name,
                                                         const api::EffectDefinitions& definitions) override;
    // Equal element lists (in any order) share one layout, kept until the device goes.
    api::IVertexLayout* createVertexLayout(const api::VertexLayoutElement* elements, std::size_t count,
                                           const api::IEffectPass* pass) const override;
    void destroyVertexLayout(api::IVertexLayout*) const override {}
    std::size_t vertexLayoutCount() const;
    api::IStreamSource* createStreamSource(const api::IVertexLayout* layout, const api::IBuffer* const* buffers,
                                           std::size_t count) const override;
    void destroyStreamSource(api::IStreamSource* streamSource) const override;
    api::IDeviceQueue* createRenderQueue() const override;
    void destroyRenderQueue() const override;
    api::ICommandBufferBuilder* createCommandBufferBuilder() const override;
    void destroyCommandBufferBuilder(api::ICommandBufferBuilder* builder) const override;
    api::IDebugInterface* getDebugInterface() const override { return nullptr; }
    void registerDeviceStateListener(api::IDeviceStateListener* listener) override;
    void removeDeviceStateListener(api::IDeviceStateListener* listener) override;
    // The texture's level 0 as RGBA, top row first.
    ImageData readImageData(const api::ITexture2D* texture) const override;
    ImageData readFramebufferData(const api::IFramebuffer*) const override { return {}; }

    const std::shared_ptr<mtl::Device>& getNative() const { return m_native; }
    mtl::MetalLayer* getLayer() const { return m_layer; }
    MetalContext* getImmediateContext() const { return m_context.get(); }
    // A pooled command buffer not in use, or a new one; null when none can be had.
    MetalCommandBuffer* allocateCommandBuffer() const;
    MetalSamplerState* getMetalSamplerState(const api::SamplerStateDescription& description) const;
    void registerResource(MetalResource* resource, bool trackContext) const;
    // The last reference of a resource went: delete it, on the frame thread. A release on
    // another thread queues the resource for the next frame's start.
    void destroyResource(const MetalResource* resource) const;
    // Deletes the resources released on other threads; runs on the frame thread.
    void processCleanupQueueu() const;
    std::size_t resourceCount() const;
    void processDeviceRestored();
    void changeMetrics(const std::function<void(api::DeviceMetrics&)>& change) const;
    // Pipeline states are shared per descriptor.
    std::shared_ptr<mtl::RenderPipelineState> getPipelineState(const mtl::RenderPipelineDescriptor& descriptor) const;

    // Where effect and shader files come from: the archive entry of a name, null when none.
    using ResourceOpener = shared::EffectLoader::ResourceOpener;
    void setResourceSource(ResourceOpener opener) { m_resourceOpener = std::move(opener); }
    std::optional<std::string> loadResourceText(const std::string& path) const;
    void setEffectLoader(std::unique_ptr<shared::IEffectLoader> loader) { m_effectLoader = std::move(loader); }
    shared::IEffectLoader* getEffectLoader() const { return m_effectLoader.get(); }
    void effectDestroyed(MetalEffect* effect) const;
    // Takes a dying stream source out of the sharing list.
    void streamSourceDestroyed(const MetalVertexArrayObject* source) const;
    std::size_t effectCount() const;
    // The shader cache, keyed by file path and definition set: a function's name, empty when
    // it was never compiled. A failed compile caches nothing.
    std::string getShaderFunction(const std::string& path, const api::EffectDefinitions& definitions) const;
    std::string loadShaderFunction(const std::string& path, const std::string& source,
                                   const api::EffectDefinitions& definitions) const;
    std::shared_ptr<mtl::Function> getCompiledFunction(const std::string& name) const;

private:
    mtl::MetalLayer* m_layer;
    std::shared_ptr<mtl::Device> m_native;
    api::DeviceFeatures m_features;
    api::DeviceCapabilities m_capabilities;
    std::unique_ptr<MetalContext> m_context;

    mutable std::mutex m_stateMutex;
    mutable std::vector<std::pair<mtl::RenderPipelineDescriptor, std::shared_ptr<mtl::RenderPipelineState>>> m_pipelines;

    mutable SpinLock m_registryLock;
    mutable std::vector<MetalResource*> m_resources;
    mutable std::vector<const MetalResource*> m_cleanupQueue;
    std::thread::id m_frameThread;
    mutable std::vector<std::unique_ptr<MetalCommandBuffer>> m_commandBuffers;
    mutable std::unique_ptr<api::IDeviceQueue> m_queue;
    shared::ListenerList<api::IDeviceStateListener> m_listeners;

    std::unique_ptr<shared::IEffectLoader> m_effectLoader;
    ResourceOpener m_resourceOpener;
    mutable std::vector<MetalEffect*> m_effects;
    mutable std::mutex m_streamMutex;
    mutable std::vector<std::unique_ptr<MetalVertexLayout>> m_vertexLayouts;
    mutable std::vector<MetalVertexArrayObject*> m_streamSources;
    struct CachedShader {
        std::string path;
        api::EffectDefinitions definitions;
        std::string name;
        std::shared_ptr<mtl::Function> function;
    };
    mutable std::mutex m_shaderMutex;
    mutable std::vector<CachedShader> m_shaderCache;

    mutable SpinLock m_statisticsLock;
    mutable api::DeviceMetrics m_metrics;

    // Last, so the states (which count themselves out of the metrics) go before the metrics.
    mutable shared::RenderStateCache<MetalBlendState> m_blendStates;
    mutable shared::RenderStateCache<MetalDepthStencilState> m_depthStencilStates;
    mutable shared::RenderStateCache<MetalRasterizerState> m_rasterizerStates;
    mutable shared::RenderStateCache<MetalSamplerState> m_samplerStates;
};

} // namespace F2::renderer::Metal
