#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "f2/renderer/api/Descriptions.h"
#include "f2/renderer/api/DeviceRecords.h"
#include "f2/renderer/api/EffectDefinitions.h"
#include "f2/renderer/api/Effects.h"
#include "f2/renderer/api/RenderStates.h"
#include "f2/renderer/api/Resources.h"

namespace F2::renderer::api {

class IDevice;
class IDeviceQueue;
class ICommandBufferBuilder;

// Told when the device's GPU context is lost and when a new one is current again. The device
// holds plain pointers: a listener removes itself before it dies.
class IDeviceStateListener {
public:
    virtual ~IDeviceStateListener() = default;
    virtual void deviceLost(IDevice* device) = 0;
    virtual void deviceRestored(IDevice* device) = 0;
};

class IDebugInterface {
public:
    virtual ~IDebugInterface() = default;
    virtual void pushDebugGroup(const std::string& name) const = 0;
    virtual void popDebugGroup() const = 0;
    virtual void labelResource(const IResource* resource, const std::string& label) const = 0;
    // Drops the compiled shaders and reloads every effect.
    virtual void reloadShaders() const = 0;
};

// The renderer's only way to the GPU. Objects from create operations carry one reference for
// the caller, given back by the matching destroy operation (which accepts null).
//
// Threads: everything on the render thread that owns the GPU context, except the four state
// getters and the release of references, which any thread may call.
class IDevice {
public:
    struct ImageData {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        TextureFormat format = TextureFormatNone;
        std::vector<std::uint8_t> pixels; // rows packed with no gap

        bool empty() const { return pixels.empty(); }
    };

    virtual ~IDevice() = default;

    virtual const DeviceFeatures& getDeviceFeatures() const = 0;
    virtual const DeviceCapabilities& getDeviceCapabilities() const = 0;
    virtual bool isTextureFormatSupported(TextureFormat format) const = 0;
    virtual DeviceMetrics getDeviceMetrics() const = 0;

    // One object per distinct description, never null, owned by the device.
    virtual IBlendState* getBlendState(const BlendStateDescription& description) const = 0;
    virtual IDepthStencilState* getDepthStencilState(const DepthStencilStateDescription& description) const = 0;
    virtual IRasterizerState* getRasterizerState(const RasterizerStateDescription& description) const = 0;
    virtual ISamplerState* getSamplerState(const SamplerStateDescription& description) const = 0;

    virtual IBuffer* createBuffer(const BufferDescription& description) const = 0;
    virtual void destroyBuffer(IBuffer* buffer) const = 0;
    virtual ITexture2D* createTexture2D(const Texture2DDescription& description) const = 0;
    virtual void destroyTexture2D(ITexture2D* texture) const = 0;
    // Null when samples is above 1 and the device cannot store multisampled render targets.
    virtual IImage* createMultisampledRenderTarget(const Texture2DDescription& description,
                                                   std::size_t samples) const = 0;
    virtual IImage* createRenderTarget(const Texture2DDescription& description) const = 0;
    virtual void destroyRenderTarget(IImage* image) const = 0;
    // Null when the attachments do not make a complete framebuffer.
    virtual IFramebuffer* createFramebuffer(const FramebufferDescription& description) const = 0;
    virtual void destroyFramebuffer(IFramebuffer* framebuffer) const = 0;
    // A live effect with the same file name and the same set of definitions comes back with
    // one more reference; null when the effect cannot be loaded.
    virtual IEffect* createEffect(const std::string& fileName, const EffectDefinitions& definitions) const = 0;
    virtual void destroyEffect(IEffect* effect) const = 0;
    // Equal layouts are shared; layouts live as long as the device.
    virtual IVertexLayout* createVertexLayout(const VertexLayoutElement* elements, std::size_t count,
                                              const IEffectPass* pass) const = 0;
    virtual void destroyVertexLayout(IVertexLayout* layout) const = 0;
    // The same layout with the same buffers in the same order comes back with one more reference.
    virtual IStreamSource* createStreamSource(const IVertexLayout* layout, const IBuffer* const* buffers,
                                              std::size_t count) const = 0;
    virtual void destroyStreamSource(IStreamSource* streamSource) const = 0;
    // The device's single queue; null while one exists.
    virtual IDeviceQueue* createRenderQueue() const = 0;
    virtual void destroyRenderQueue() const = 0;
    // Owned by the caller until handed back.
    virtual ICommandBufferBuilder* createCommandBufferBuilder() const = 0;
    virtual void destroyCommandBufferBuilder(ICommandBufferBuilder* builder) const = 0;
    virtual IDebugInterface* getDebugInterface() const = 0;
    virtual void registerDeviceStateListener(IDeviceStateListener* listener) = 0;
    // The order of the remaining listeners may change.
    virtual void removeDeviceStateListener(IDeviceStateListener* listener) = 0;
    // Level 0, first row first; empty for null or on failure.
    virtual ImageData readImageData(const ITexture2D* texture) const = 0;
    // Colour pixels, top row first; empty for null or on failure.
    virtual ImageData readFramebufferData(const IFramebuffer* framebuffer) const = 0;
};

} // namespace F2::renderer::api
