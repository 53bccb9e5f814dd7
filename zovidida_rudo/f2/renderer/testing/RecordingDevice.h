#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "f2/renderer/api/CommandBuffers.h"
#include "f2/renderer/api/IDevice.h"
#include "f2/renderer/api/SwapChain.h"
#include "f2/renderer/shared/ListenerList.h"
#include "f2/renderer/shared/RenderStateCache.h"

// A device that keeps everything in memory and records what it is asked, for the tests of
// everything that draws: creates and destroys are counted, maps recorded, buffers and
// textures are byte vectors, and failures can be injected. Its builder follows the recording
// rules every back end's builder follows, and writes the commands it flushes as records.
//
// With a trace, builders and the queue also append one line per call ("<name>.start",
// "<name>.viewport WxH", "<name>.clear #rrggbbaa", "<name>.draw N", "submit <name>",
// "queue.present"), which is what the frame loop's tests read.
namespace F2::renderer::testing {

using Trace = std::vector<std::string>;

class RecordingDevice;

class RecordingBuffer : public api::IBuffer {
public:
    RecordingBuffer(const RecordingDevice* device, const api::BufferDescription& description);
    std::uint32_t getResourceType() const override { return 1; }
    bool isFullyManaged() const override { return true; }
    void registerResourceStateListener(api::IResourceStateListener* listener) override { listeners.add(listener); }
    void removeResourceStateListener(api::IResourceStateListener* listener) override { listeners.remove(listener); }
    const api::BufferDescription& getBufferDescription() const override { return m_description; }
    void* mapMemory(std::uint64_t offset, std::uint64_t size, api::BufferMapMode mode) override;
    void unmapMemory(void* pointer) override;
    bool updateSubresource(std::uint64_t offset, std::uint64_t size, const void* data) override;

    // Tells the listeners, as a back end does around a context loss.
    void loseAndRestore();

    std::vector<std::uint8_t> bytes;
    bool failMap = false;
    int maps = 0;
    int unmaps = 0;
    shared::ListenerList<api::IResourceStateListener> listeners;

private:
    const RecordingDevice* m_device;
    api::BufferDescription m_description;
};

class RecordingTexture : public api::ITexture2D {
public:
    explicit RecordingTexture(const api::Texture2DDescription& description);
    std::uint32_t getResourceType() const override { return 3; }
    bool isFullyManaged() const override { return true; }
    void registerResourceStateListener(api::IResourceStateListener* listener) override { listeners.add(listener); }
    void removeResourceStateListener(api::IResourceStateListener* listener) override { listeners.remove(listener); }
    std::uint32_t getWidth() const override { return m_description.width; }
    std::uint32_t getHeight() const override { return m_description.height; }
    api::TextureFormat getImageFormat() const override { return m_description.format; }
    const api::Texture2DDescription& getDescription() const override { return m_description; }
    bool update(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                const void* data, std::uint32_t rowLength) override;

    std::vector<std::uint8_t> pixels; // level 0, four bytes a pixel
    int updates = 0;
    shared::ListenerList<api::IResourceStateListener> listeners;

private:
    api::Texture2DDescription m_description;
};

class RecordingFramebuffer : public api::IFramebuffer {
public:
    explicit RecordingFramebuffer(const api::FramebufferDescription& description) : m_description(description) {}
    const api::FramebufferDescription& getDescription() const override { return m_description; }

private:
    api::FramebufferDescription m_description;
};

template <typename Interface, typename Description>
class RecordingState : public Interface {
public:
    RecordingState(const Description& description, const void*) : m_description(description) {}
    const Description& getDescription() const override { return m_description; }

private:
    Description m_description;
};
using RecordingBlendState = RecordingState<api::IBlendState, api::BlendStateDescription>;
using RecordingDepthStencilState = RecordingState<api::IDepthStencilState, api::DepthStencilStateDescription>;
using RecordingRasterizerState = RecordingState<api::IRasterizerState, api::RasterizerStateDescription>;
using RecordingSamplerState = RecordingState<api::ISamplerState, api::SamplerStateDescription>;

class RecordingVertexLayout : public api::IVertexLayout {
public:
    std::vector<api::VertexLayoutElement> elements;
};

class RecordingStreamSource : public api::IStreamSource {
public:
    const api::IVertexLayout* layout = nullptr;
    std::vector<const api::IBuffer*> buffers;
};

// An effect pass whose states the test sets.
class RecordingEffectPass : public api::IEffectPass {
public:
    api::IBlendState* getBlendState() const override { return blend; }
    api::IDepthStencilState* getDepthStencilState() const override { return depthStencil; }
    api::IRasterizerState* getRasterizerState() const override { return rasterizer; }
    api::ISamplerState* getSamplerState(unsigned slot) const override
    {
        return slot < samplers.size() ? samplers[slot] : nullptr;
    }

    api::IBlendState* blend = nullptr;
    api::IDepthStencilState* depthStencil = nullptr;
    api::IRasterizerState* rasterizer = nullptr;
    std::vector<api::ISamplerState*> samplers;
};

// One flushed command: its kind, the object it names and up to four numbers.
struct RecordedCommand {
    std::string_view name; // a literal: recording allocates nothing per command

    const void* object = nullptr;
    std::array<std::int64_t, 4> values{};
};

class RecordingCommandBuffer : public api::ICommandBuffer {
public:
    bool isSecondary() const override { return secondary; }
    bool isValid() const override { return !commands.empty(); }
    void reset() override;

    bool secondary = false;
    bool oneShot = false;
    bool inUse = false;
    std::vector<RecordedCommand> commands;
    // Each resource a command names, once; a vector so a reused buffer allocates nothing.
    std::vector<const void*> references;
    std::string label; // the name of the builder that built it
};

// Command buffers handed to builders; a reset buffer is free again.
class CommandBufferPool {
public:
    RecordingCommandBuffer* take();
    std::size_t size() const { return m_buffers.size(); }
    std::size_t freeCount() const;

private:
    std::deque<RecordingCommandBuffer> m_buffers;
};

class RecordingBuilder : public api::ICommandBufferBuilder {
public:
    // Without a device the builder keeps its own pool and uses no default sampler state.
    explicit RecordingBuilder(Trace* trace = nullptr, std::string name = "builder",
                              const RecordingDevice* device = nullptr);

    bool isInRecordingState() const override { return m_buffer != nullptr; }
    bool startNewBuffer(bool secondary) override;
    api::ICommandBuffer* buildBuffer(bool oneShot) override;
    RecordingBuilder& bindFramebuffer(const api::IFramebuffer* framebuffer) override;
    RecordingBuilder& setViewport(unsigned x, unsigned y, unsigned width, unsigned height) override;
    RecordingBuilder& setViewport(const api::IFramebuffer* framebuffer) override;
    RecordingBuilder& setBlendState(const api::IBlendState* state) override;
    RecordingBuilder& setDepthStencilState(const api::IDepthStencilState* state) override;
    RecordingBuilder& setStencilReferenceValue(unsigned value, api::Face face) override;
    RecordingBuilder& setRasterizerState(const api::IRasterizerState* state) override;
    RecordingBuilder& setSamplerState(std::size_t slot, const api::ISamplerState* state) override;
    RecordingBuilder& clearColorBuffer(Color color) override;
    RecordingBuilder& clearDepthStencilBuffer(float depth, int stencil) override;
    RecordingBuilder& issueMemoryBarrier(api::BarrierDirection) override { return *this; }
    RecordingBuilder& issueBufferBarrier(const api::IBuffer*, api::BarrierDirection) override { return *this; }
    RecordingBuilder& issueImageBarrier(const api::IImage*, api::BarrierDirection) override { return *this; }
    RecordingBuilder& bindImage(std::size_t slot, const api::IImage* image,
                                const api::ImageSubresourceRange& range) override;
    RecordingBuilder& updateMipMaps(const api::IImage* image) override;
    RecordingBuilder& bindIndexBuffer(const api::IBuffer* buffer, api::DataType type) override;
    RecordingBuilder& bindConstantBuffer(std::size_t slot, const api::IBuffer* buffer) override;
    RecordingBuilder& updateBufferData(api::IBuffer* buffer, std::size_t offset, std::size_t size,
                                       const void* data) override;
    RecordingBuilder& setStreamSource(const api::IStreamSource* source) override;
    RecordingBuilder& resolveMultisampleFramebuffer(const api::IFramebuffer* source,
                                                    const api::IFramebuffer* destination, bool colorOnly) override;
    RecordingBuilder& setEffectPass(const api::IEffectPass* pass) override;
    RecordingBuilder& addCommandBuffer(const api::ICommandBuffer* buffer) override;
    RecordingBuilder& setScissorsRect(unsigned left, unsigned bottom, unsigned right, unsigned top) override;
    RecordingBuilder& setTopology(api::Topology topology) override;
    RecordingBuilder& draw(unsigned first, unsigned count) override;
    RecordingBuilder& drawIndexed(unsigned firstIndex, unsigned indexCount) override;

    const std::string& name() const { return m_name; }

private:
    void trace(const std::string& line);
    void record(std::string_view name, const void* object = nullptr, std::array<std::int64_t, 4> values = {});
    void reference(const void* resource);
    void flushGlobal();
    void flushAll();
    void resetPending();

    Trace* m_trace;
    std::string m_name;
    const RecordingDevice* m_device;
    CommandBufferPool m_ownPool;
    RecordingCommandBuffer* m_buffer = nullptr;

    std::array<std::int64_t, 4> m_viewport{};
    bool m_viewportChanged = false;
    std::array<std::int64_t, 4> m_scissor{};
    bool m_scissorChanged = false;
    const api::IFramebuffer* m_framebuffer = nullptr;
    Color m_clearColor;
    float m_clearDepth = 1.0f;
    int m_clearStencil = 0;
    bool m_clearColorPending = false;
    bool m_clearDepthStencilPending = false;
    const api::IBlendState* m_blend = nullptr;
    const api::IDepthStencilState* m_depthStencil = nullptr;
    const api::IRasterizerState* m_rasterizer = nullptr;
    std::array<unsigned, 2> m_stencilReference{};
    std::array<bool, 2> m_stencilReferenceChanged{};
    std::vector<const api::ISamplerState*> m_samplers;
    const api::IStreamSource* m_streamSource = nullptr;
    const api::IEffectPass* m_pass = nullptr;
    const api::IEffectPass* m_lastPass = nullptr;
    api::Topology m_topology = api::TopologyTriangleList;
    std::vector<const api::IImage*> m_images;
    const api::IBuffer* m_indexBuffer = nullptr;
    api::DataType m_indexType = api::DataTypeUnsignedShort;
    std::vector<const api::IBuffer*> m_constantBuffers;
};

class RecordingQueue : public api::IDeviceQueue {
public:
    RecordingQueue(Trace* trace, const RecordingDevice* device) : m_trace(trace), m_device(device) {}
    bool submit(std::initializer_list<api::ICommandBuffer*> buffers) override;
    const api::FrameStatistics* present(api::ISwapChain* swapChain) override;

    int submits = 0;
    int presents = 0;

private:
    Trace* m_trace;
    const RecordingDevice* m_device;
    api::FrameStatistics m_statistics;
    std::uint64_t m_submitTime = 0;
    std::uint32_t m_drawCalls = 0;
};

class RecordingDevice : public api::IDevice {
public:
    struct Counts {
        int buffers = 0;
        int textures = 0;
        int renderTargets = 0;
        int framebuffers = 0;
        int effects = 0;
        int streamSources = 0;
        int builders = 0;
    };
    struct MapRecord {
        const api::IBuffer* buffer;
        std::uint64_t offset;
        std::uint64_t size;
        api::BufferMapMode mode;
    };

    explicit RecordingDevice(Trace* trace = nullptr);
    ~RecordingDevice() override;

    const api::DeviceFeatures& getDeviceFeatures() const override { return features; }
    const api::DeviceCapabilities& getDeviceCapabilities() const override { return capabilities; }
    bool isTextureFormatSupported(api::TextureFormat format) const override
    {
        return format == api::TextureFormatRGBA8 || format == api::TextureFormatL8;
    }
    api::DeviceMetrics getDeviceMetrics() const override;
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
    api::IEffect* createEffect(const std::string&, const api::EffectDefinitions&) const override;
    void destroyEffect(api::IEffect* effect) const override;
    api::IVertexLayout* createVertexLayout(const api::VertexLayoutElement* elements, std::size_t count,
                                           const api::IEffectPass* pass) const override;
    void destroyVertexLayout(api::IVertexLayout*) const override {}
    api::IStreamSource* createStreamSource(const api::IVertexLayout* layout, const api::IBuffer* const* buffers,
                                           std::size_t count) const override;
    void destroyStreamSource(api::IStreamSource* source) const override;
    api::IDeviceQueue* createRenderQueue() const override;
    void destroyRenderQueue() const override;
    api::ICommandBufferBuilder* createCommandBufferBuilder() const override;
    void destroyCommandBufferBuilder(api::ICommandBufferBuilder* builder) const override;
    api::IDebugInterface* getDebugInterface() const override { return nullptr; }
    void registerDeviceStateListener(api::IDeviceStateListener* listener) override { m_listeners.add(listener); }
    void removeDeviceStateListener(api::IDeviceStateListener* listener) override { m_listeners.remove(listener); }
    ImageData readImageData(const api::ITexture2D* texture) const override;
    ImageData readFramebufferData(const api::IFramebuffer*) const override { return {}; }

    // Tells the device listeners the context went away, then that it came back.
    void loseDevice();
    void restoreDevice();
    std::size_t deviceListenerCount() const { return m_listeners.size(); }

    // The queue's record of what ran, in order: the first MaxExecutedRecords commands.
    static constexpr std::size_t MaxExecutedRecords = 4096;
    std::vector<RecordedCommand> executed;
    // The maps of every buffer, in order: the first MaxMapRecords of them, so a long-running
    // benchmark does not grow the record (mapCalls counts them all).
    static constexpr std::size_t MaxMapRecords = 4096;
    mutable std::vector<MapRecord> maps;
    mutable std::uint64_t mapCalls = 0;
    mutable Counts created;
    mutable Counts destroyed;
    // Injected failures: createBuffer gives null; every map gives null.
    bool failBufferCreation = false;
    bool failMaps = false;
    api::DeviceFeatures features{};
    api::DeviceCapabilities capabilities{};

    CommandBufferPool& commandBuffers() const { return m_pool; }
    Trace* trace() const { return m_trace; }
    const api::ISamplerState* defaultSampler() const { return getSamplerState({}); }

private:
    Trace* m_trace;
    mutable CommandBufferPool m_pool;
    mutable std::unique_ptr<RecordingQueue> m_queue;
    mutable std::deque<RecordingVertexLayout> m_layouts;
    mutable std::vector<std::unique_ptr<RecordingStreamSource>> m_streamSources;
    mutable shared::RenderStateCache<RecordingBlendState> m_blendStates;
    mutable shared::RenderStateCache<RecordingDepthStencilState> m_depthStencilStates;
    mutable shared::RenderStateCache<RecordingRasterizerState> m_rasterizerStates;
    mutable shared::RenderStateCache<RecordingSamplerState> m_samplerStates;
    shared::ListenerList<api::IDeviceStateListener> m_listeners;
    mutable int m_builderCount = 0;
};

} // namespace F2::renderer::testing
