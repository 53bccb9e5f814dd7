#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "f2-platforms/renderer/GL/GLFunctions.h"
#include "f2-platforms/renderer/GL/GLRenderStates.h"
#include "f2-platforms/renderer/GL/GLVertexLayout.h"
#include "f2-platforms/renderer/GL/SpinLock.h"
#include "f2/renderer/shared/EffectLoader.h"
#include "f2/renderer/shared/EffectPass.h"
#include "f2/renderer/api/IDevice.h"
#include "f2/renderer/api/IEffectPassFactory.h"
#include "f2/renderer/shared/ListenerList.h"
#include "f2/renderer/shared/RenderStateCache.h"

namespace F2::renderer::GL {

class GLCommandBuffer;
class GLContext;
class GLDebugInterface;
class GLDeviceQueue;
class GLEffect;
class GLResource;
class GLVertexArrayObject;

// The OpenGL implementation of the renderer device. Built over a loaded entry-point table with
// the swap chain's context current; a variant per GL flavour derives from it and adds its
// probing and read-back.
//
// It owns every GL object it hands out: a resource is deleted when its last reference goes, and
// everything still alive is deleted with the device.
//
// Threads: the render thread (the one with the context current; the constructing thread, or the
// one that reported the restore) calls everything that touches GL. The state getters and the
// release of references may come from any thread. A last release off the render thread only
// queues the deletion; the render thread drains the queue (processDeferredDeletions, and at the
// start of every create operation), since GL objects can only be deleted with the context
// current. Lock order: destruction mutex, then registry lock; the statistics lock is never taken
// under the registry lock.
class BaseGLDevice : public api::IDevice, public shared::IEffectPassFactory {
public:
    ~BaseGLDevice() override;
    BaseGLDevice(const BaseGLDevice&) = delete;
    BaseGLDevice& operator=(const BaseGLDevice&) = delete;

    // IDevice
    const api::DeviceFeatures& getDeviceFeatures() const override { return m_features; }
    const api::DeviceCapabilities& getDeviceCapabilities() const override { return m_capabilities; }
    bool isTextureFormatSupported(api::TextureFormat format) const override;
    api::DeviceMetrics getDeviceMetrics() const override { return m_metrics; }
    api::IBlendState* getBlendState(const api::BlendStateDescription& description) const override;
    api::IDepthStencilState* getDepthStencilState(const api::DepthStencilStateDescription& description) const override;
    api::IRasterizerState* getRasterizerState(const api::RasterizerStateDescription& description) const override;
    api::ISamplerState* getSamplerState(const api::SamplerStateDescription& description) const override;
    api::IBuffer* createBuffer(const api::BufferDescription& description) const override;
    void destroyBuffer(api::IBuffer* buffer) const override;
    api::ITexture2D* createTexture2D(const api::Texture2DDescription& description) const override;
    void destroyTexture2D(api::ITexture2D* texture) const override;
    api::IImage* createMultisampledRenderTarget(const api::Texture2DDescription& description,
                                                std::size_t samples) const override;
    api::IImage* createRenderTarget(const api::Texture2DDescription& description) const override;
    void destroyRenderTarget(api::IImage* image) const override;
    api::IFramebuffer* createFramebuffer(const api::FramebufferDescription& description) const override;
    void destroyFramebuffer(api::IFramebuffer* framebuffer) const override;
    api::IEffect* createEffect(const std::string& fileName, const api::EffectDefinitions& definitions) const override;
    void destroyEffect(api::IEffect* effect) const override;
    api::IVertexLayout* createVertexLayout(const api::VertexLayoutElement* elements, std::size_t count,
                                           const api::IEffectPass* pass) const override;
    void destroyVertexLayout(api::IVertexLayout*) const override {}
    api::IStreamSource* createStreamSource(const api::IVertexLayout* layout, const api::IBuffer* const* buffers,
                                           std::size_t count) const override;
    void destroyStreamSource(api::IStreamSource* streamSource) const override;
    api::IDeviceQueue* createRenderQueue() const override;
    void destroyRenderQueue() const override;
    api::ICommandBufferBuilder* createCommandBufferBuilder() const override;
    void destroyCommandBufferBuilder(api::ICommandBufferBuilder* builder) const override;
    api::IDebugInterface* getDebugInterface() const override;
    void registerDeviceStateListener(api::IDeviceStateListener* listener) override;
    void removeDeviceStateListener(api::IDeviceStateListener* listener) override;
    ImageData readImageData(const api::ITexture2D*) const override { return {}; }
    ImageData readFramebufferData(const api::IFramebuffer*) const override { return {}; }
    std::unique_ptr<shared::EffectPass> createEffectPass(const std::string& name,
                                                         const api::EffectDefinitions& definitions) override;

    // Where shader files come from: a path ("shaders/glsl140/quad.vshader") to its text, or
    // none when there is no such file. Without a source every file is missing.
    using ShaderSource = std::function<std::optional<std::string>(const std::string& path)>;
    void setShaderSource(ShaderSource source) { m_shaderSource = std::move(source); }
    std::optional<std::string> loadShaderSource(const std::string& path) const;
    // Where effect files and shader files come from: the archive entry of a name, null when
    // there is none. Sets the shader source as well.
    using ResourceOpener = shared::EffectLoader::ResourceOpener;
    void setResourceSource(ResourceOpener opener);
    // The effect loader reads effect files and drives the passes of this device, the pass
    // factory. The device makes its own (reading through the resource source); tests may put
    // another in its place.
    void setEffectLoader(std::unique_ptr<shared::IEffectLoader> loader) { m_effectLoader = std::move(loader); }
    shared::IEffectLoader* getEffectLoader() const { return m_effectLoader.get(); }

    // For the GL classes.
    const GLFunctions& gl() const { return m_functions; }
    API getAPI() const { return m_api; }
    const std::string& getExtensions() const { return m_extensions; }
    GLContext* getImmediateContext() const { return m_context.get(); }
    GLDebugInterface& getGLDebugInterface() const { return *m_debugInterface; }
    GLSamplerState* getGLSamplerState(const api::SamplerStateDescription& description) const;
    GLBlendState* getGLBlendState(const api::BlendStateDescription& description) const;
    GLDepthStencilState* getGLDepthStencilState(const api::DepthStencilStateDescription& description) const;
    GLRasterizerState* getGLRasterizerState(const api::RasterizerStateDescription& description) const;

    void registerResource(GLResource* resource, bool tracked) const;
    void destroyResource(GLResource* resource) const;
    void effectDestroyed(GLEffect* effect) const;
    void VAODestroyed(GLVertexArrayObject* streamSource) const;
    GLCommandBuffer* allocateCommandBuffer() const;
    std::size_t getCommandBufferPoolSize() const;
    // Deletes the resources whose last reference went on another thread. Render thread only.
    void processDeferredDeletions() const;
    std::size_t getDeferredDeletionCount() const;

    // Counters the resources keep; every change goes through here, under the statistics lock.
    template <typename Change>
    void updateMetrics(Change&& change) const
    {
        std::lock_guard lock(m_statisticsLock);
        change(m_metrics);
    }

    static constexpr unsigned ShaderNotFound = 0xFFFFFFFFu;
    unsigned getCachedShader(const std::string& path, const api::EffectDefinitions& definitions) const;
    void addCachedShader(const std::string& path, const api::EffectDefinitions& definitions, unsigned shader) const;
    void reloadShaders() const;

    // Called by the swap chain: before it lets the context go, and once a new one is current
    // and the entry-point table has been reloaded in place.
    void processDeviceLost();
    void processDeviceRestored();
    GLFunctions& reloadableFunctions() { return m_functions; }

protected:
    BaseGLDevice(API api, GLFunctions&& functions);

    void detectTextureFormats();
    void detectGenericDeviceCapabilities();

    api::DeviceFeatures m_features;
    api::DeviceCapabilities m_capabilities;

private:
    struct ShaderCacheEntry {
        std::string path;
        api::EffectDefinitions definitions;
        unsigned shader;
    };

    bool onRenderThread() const;
    void deletePending() const;
    void prepareForCreation() const;
    void destroyAllResources();

    GLFunctions m_functions;
    const API m_api;
    mutable api::DeviceMetrics m_metrics;
    mutable SpinLock m_statisticsLock;
    mutable SpinLock m_registryLock;

    // Destroyed in reverse order: rasterizer, sampler, depth-stencil, blend.
    mutable shared::RenderStateCache<GLBlendState> m_blendStates;
    mutable shared::RenderStateCache<GLDepthStencilState> m_depthStencilStates;
    mutable shared::RenderStateCache<GLSamplerState> m_samplerStates;
    mutable shared::RenderStateCache<GLRasterizerState> m_rasterizerStates;
    mutable std::vector<GLResource*> m_resources;
    mutable std::vector<GLResource*> m_trackedResources;
    mutable std::vector<GLResource*> m_pendingDeletion;
    mutable std::vector<GLResource*> m_deferredDeletion;

    std::unique_ptr<GLDebugInterface> m_debugInterface;
    std::unique_ptr<GLContext> m_context;
    shared::ListenerList<api::IDeviceStateListener> m_listeners;

    std::unique_ptr<shared::IEffectLoader> m_effectLoader;
    ShaderSource m_shaderSource;
    ResourceOpener m_resourceOpener;
    mutable std::vector<GLEffect*> m_effects;
    mutable std::vector<GLVertexArrayObject*> m_streamSources;
    mutable std::deque<GLVertexLayout> m_vertexLayouts;
    mutable std::deque<GLCommandBuffer> m_commandBuffers;
    mutable std::unique_ptr<GLDeviceQueue> m_queue;
    mutable std::vector<ShaderCacheEntry> m_shaderCache;

    std::string m_extensions;

    mutable std::recursive_mutex m_destructionMutex;
    std::atomic<std::thread::id> m_renderThread;
};

} // namespace F2::renderer::GL
