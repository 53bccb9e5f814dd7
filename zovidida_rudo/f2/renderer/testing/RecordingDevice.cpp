#include "f2/renderer/testing/RecordingDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace F2::renderer::testing {

namespace {

std::string hex(Color color)
{
    static const char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (std::uint8_t byte : {color.r, color.g, color.b, color.a}) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

} // namespace

RecordingBuffer::RecordingBuffer(const RecordingDevice* device, const api::BufferDescription& description)
    : bytes(description.size, 0), m_device(device), m_description(description)
{
    m_description.initialData = nullptr;
    if (description.initialData && description.size)
        std::memcpy(bytes.data(), description.initialData, description.size);
}

void* RecordingBuffer::mapMemory(std::uint64_t offset, std::uint64_t size, api::BufferMapMode mode)
{
    ++m_device->mapCalls;
    if (m_device->maps.size() < RecordingDevice::MaxMapRecords)
        m_device->maps.push_back({this, offset, size, mode});
    if (failMap || m_device->failMaps || offset + size > bytes.size())
        return nullptr;
    ++maps;
    return bytes.data() + offset;
}

void RecordingBuffer::unmapMemory(void*)
{
    ++unmaps;
}

bool RecordingBuffer::updateSubresource(std::uint64_t offset, std::uint64_t size, const void* data)
{
    void* target = mapMemory(offset, size, api::BufferMapWriteDiscard);
    if (!target)
        return false;
    std::memcpy(target, data, size);
    unmapMemory(target);
    return true;
}

void RecordingBuffer::loseAndRestore()
{
    listeners.notify([this](api::IResourceStateListener* listener) { listener->resourceLost(this); });
    listeners.notify([this](api::IResourceStateListener* listener) { listener->resourceRestored(this); });
}

RecordingTexture::RecordingTexture(const api::Texture2DDescription& description)
    : pixels(static_cast<std::size_t>(description.width) * description.height * 4, 0), m_description(description)
{
    m_description.initialData = nullptr;
}

bool RecordingTexture::update(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                              std::uint32_t height, const void* data, std::uint32_t rowLength)
{
    if (level != 0 || x + width > m_description.width || y + height > m_description.height || !data)
        return false;
    // Uploads come packed in the texture's own format; each texel is kept in a four-byte slot.
    const std::uint32_t texelBytes = m_description.format == api::TextureFormatL8    ? 1
                                     : m_description.format == api::TextureFormatLA8 ? 2
                                     : m_description.format == api::TextureFormatRGB8 ? 3
                                                                                      : 4;
    const std::uint32_t sourceRow = (rowLength ? rowLength : width) * texelBytes;
    const auto* source = static_cast<const std::uint8_t*>(data);
    for (std::uint32_t row = 0; row < height; ++row) {
        if (texelBytes == 4) {
            std::memcpy(&pixels[((y + row) * m_description.width + x) * 4], source + row * sourceRow, width * 4);
            continue;
        }
        for (std::uint32_t column = 0; column < width; ++column)
            std::memcpy(&pixels[((y + row) * m_description.width + x + column) * 4],
                        source + row * sourceRow + column * texelBytes, texelBytes);
    }
    ++updates;
    return true;
}

void RecordingCommandBuffer::reset()
{
    commands.clear();
    references.clear();
    secondary = false;
    oneShot = false;
    inUse = false;
}

RecordingCommandBuffer* CommandBufferPool::take()
{
    for (RecordingCommandBuffer& buffer : m_buffers) {
        if (!buffer.inUse) {
            buffer.inUse = true;
            return &buffer;
        }
    }
    RecordingCommandBuffer& buffer = m_buffers.emplace_back();
    buffer.inUse = true;
    return &buffer;
}

std::size_t CommandBufferPool::freeCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_buffers.begin(), m_buffers.end(), [](const RecordingCommandBuffer& b) { return !b.inUse; }));
}

RecordingBuilder::RecordingBuilder(Trace* trace, std::string name, const RecordingDevice* device)
    : m_trace(trace), m_name(std::move(name)), m_device(device)
{
    resetPending();
}

void RecordingBuilder::trace(const std::string& line)
{
    if (m_trace)
        m_trace->push_back(m_name + "." + line);
}

void RecordingBuilder::record(std::string_view name, const void* object, std::array<std::int64_t, 4> values)
{
    if (m_buffer)
        m_buffer->commands.push_back({name, object, values});
}

void RecordingBuilder::reference(const void* resource)
{
    if (!m_buffer || !resource)
        return;
    auto& references = m_buffer->references;
    if (std::find(references.begin(), references.end(), resource) == references.end())
        references.push_back(resource);
}

void RecordingBuilder::resetPending()
{
    // A stored viewport no real one equals, so the first setViewport is always recorded.
    m_viewport = {-1, -1, -1, -1};
    m_viewportChanged = false;
    m_scissor = {-1, -1, -1, -1};
    m_scissorChanged = false;
    m_framebuffer = nullptr;
    m_clearColorPending = false;
    m_clearDepthStencilPending = false;
    m_blend = nullptr;
    m_depthStencil = nullptr;
    m_rasterizer = nullptr;
    m_stencilReference = {0, 0};
    m_stencilReferenceChanged = {false, false};
    m_samplers.clear();
    m_streamSource = nullptr;
    m_pass = nullptr;
    m_topology = api::TopologyTriangleList;
    m_images.clear();
    m_indexBuffer = nullptr;
    m_indexType = api::DataTypeUnsignedShort;
    m_constantBuffers.clear();
}

bool RecordingBuilder::startNewBuffer(bool secondary)
{
    trace("start");
    if (m_buffer)
        return false;
    m_buffer = m_device ? m_device->commandBuffers().take() : m_ownPool.take();
    m_buffer->secondary = secondary;
    m_buffer->label = m_name;
    return true;
}

api::ICommandBuffer* RecordingBuilder::buildBuffer(bool oneShot)
{
    trace("build");
    if (!m_buffer)
        return nullptr;
    flushGlobal();
    RecordingCommandBuffer* built = m_buffer;
    built->oneShot = oneShot;
    m_buffer = nullptr;
    resetPending();
    return built;
}

RecordingBuilder& RecordingBuilder::bindFramebuffer(const api::IFramebuffer* framebuffer)
{
    trace("bindFramebuffer");
    m_framebuffer = framebuffer;
    reference(framebuffer);
    return *this;
}

RecordingBuilder& RecordingBuilder::setViewport(unsigned x, unsigned y, unsigned width, unsigned height)
{
    if (m_trace)
        trace("viewport " + std::to_string(width) + "x" + std::to_string(height));
    const std::array<std::int64_t, 4> viewport{x, y, std::int64_t{x} + width, std::int64_t{y} + height};
    if (viewport != m_viewport) {
        m_viewport = viewport;
        m_viewportChanged = true;
    }
    return *this;
}

RecordingBuilder& RecordingBuilder::setViewport(const api::IFramebuffer* framebuffer)
{
    trace("viewport");
    if (!framebuffer)
        return *this;
    const auto& description = framebuffer->getDescription();
    const std::array<std::int64_t, 4> viewport{0, 0, description.width, description.height};
    if (viewport != m_viewport) {
        m_viewport = viewport;
        m_viewportChanged = true;
    }
    return *this;
}

RecordingBuilder& RecordingBuilder::setBlendState(const api::IBlendState* state)
{
    m_blend = state;
    return *this;
}

RecordingBuilder& RecordingBuilder::setDepthStencilState(const api::IDepthStencilState* state)
{
    m_depthStencil = state;
    m_stencilReferenceChanged = {true, true};
    return *this;
}

RecordingBuilder& RecordingBuilder::setStencilReferenceValue(unsigned value, api::Face face)
{
    for (int side : {0, 1}) {
        const bool applies = face == api::FaceFrontAndBack || static_cast<int>(face) == side;
        if (applies && m_stencilReference[side] != value) {
            m_stencilReference[side] = value;
            m_stencilReferenceChanged[side] = true;
        }
    }
    return *this;
}

RecordingBuilder& RecordingBuilder::setRasterizerState(const api::IRasterizerState* state)
{
    m_rasterizer = state;
    return *this;
}

RecordingBuilder& RecordingBuilder::setSamplerState(std::size_t slot, const api::ISamplerState* state)
{
    const api::ISamplerState* fill = m_device ? m_device->defaultSampler() : nullptr;
    if (m_samplers.size() <= slot)
        m_samplers.resize(slot + 1, fill);
    m_samplers[slot] = state;
    return *this;
}

RecordingBuilder& RecordingBuilder::clearColorBuffer(Color color)
{
    if (m_trace)
        trace("clear " + hex(color));
    m_clearColor = color;
    m_clearColorPending = true;
    return *this;
}

RecordingBuilder& RecordingBuilder::clearDepthStencilBuffer(float depth, int stencil)
{
    m_clearDepth = depth;
    m_clearStencil = stencil;
    m_clearDepthStencilPending = true;
    return *this;
}

RecordingBuilder& RecordingBuilder::bindImage(std::size_t slot, const api::IImage* image,
                                              const api::ImageSubresourceRange&)
{
    trace("bindImage");
    if (m_images.size() <= slot)
        m_images.resize(slot + 1, nullptr);
    m_images[slot] = image;
    return *this;
}

RecordingBuilder& RecordingBuilder::updateMipMaps(const api::IImage* image)
{
    record("updateMipMaps", image);
    reference(image);
    return *this;
}

RecordingBuilder& RecordingBuilder::bindIndexBuffer(const api::IBuffer* buffer, api::DataType type)
{
    m_indexBuffer = buffer;
    m_indexType = type;
    return *this;
}

RecordingBuilder& RecordingBuilder::bindConstantBuffer(std::size_t slot, const api::IBuffer* buffer)
{
    if (m_constantBuffers.size() <= slot)
        m_constantBuffers.resize(slot + 1, nullptr);
    m_constantBuffers[slot] = buffer;
    return *this;
}

RecordingBuilder& RecordingBuilder::updateBufferData(api::IBuffer* buffer, std::size_t offset, std::size_t size,
                                                     const void*)
{
    record("updateBufferData", buffer, {static_cast<std::int64_t>(offset), static_cast<std::int64_t>(size)});
    return *this;
}

RecordingBuilder& RecordingBuilder::setStreamSource(const api::IStreamSource* source)
{
    m_streamSource = source;
    return *this;
}

RecordingBuilder& RecordingBuilder::resolveMultisampleFramebuffer(const api::IFramebuffer* source,
                                                                  const api::IFramebuffer* destination, bool)
{
    record("resolve", source);
    reference(source);
    reference(destination);
    return *this;
}

RecordingBuilder& RecordingBuilder::setEffectPass(const api::IEffectPass* pass)
{
    m_pass = pass;
    if (!pass)
        return *this;
    m_blend = pass->getBlendState();
    m_depthStencil = pass->getDepthStencilState();
    m_rasterizer = pass->getRasterizerState();
    m_samplers.clear();
    for (unsigned slot = 0; slot < 32; ++slot) {
        const api::ISamplerState* sampler = pass->getSamplerState(slot);
        if (!sampler)
            break;
        m_samplers.push_back(sampler);
    }
    return *this;
}

RecordingBuilder& RecordingBuilder::addCommandBuffer(const api::ICommandBuffer* buffer)
{
    const auto* recorded = dynamic_cast<const RecordingCommandBuffer*>(buffer);
    if (!m_buffer || !recorded)
        return *this;
    flushGlobal();
    m_buffer->commands.insert(m_buffer->commands.end(), recorded->commands.begin(), recorded->commands.end());
    for (const void* resource : recorded->references)
        reference(resource);
    return *this;
}

RecordingBuilder& RecordingBuilder::setScissorsRect(unsigned left, unsigned bottom, unsigned right, unsigned top)
{
    const std::array<std::int64_t, 4> scissor{left, bottom, right, top};
    if (scissor != m_scissor) {
        m_scissor = scissor;
        m_scissorChanged = true;
    }
    return *this;
}

RecordingBuilder& RecordingBuilder::setTopology(api::Topology topology)
{
    m_topology = topology;
    return *this;
}

void RecordingBuilder::flushGlobal()
{
    if (m_clearColorPending || m_clearDepthStencilPending) {
        record("clear", nullptr,
               {m_clearColor.packed(), m_clearColorPending, m_clearDepthStencilPending, m_clearStencil});
        m_clearColorPending = false;
        m_clearDepthStencilPending = false;
    }
    if (m_framebuffer) {
        record("framebuffer", m_framebuffer);
        m_framebuffer = nullptr;
    }
    if (m_viewportChanged) {
        record("viewport", nullptr, m_viewport);
        m_viewportChanged = false;
    }
    if (m_scissorChanged) {
        record("scissor", nullptr, m_scissor);
        m_scissorChanged = false;
    }
}

void RecordingBuilder::flushAll()
{
    flushGlobal();
    if (m_blend) {
        record("blend", m_blend);
        m_blend = nullptr;
    }
    if (m_depthStencil) {
        record("depthStencil", m_depthStencil,
               {m_stencilReference[0], m_stencilReference[1], m_stencilReferenceChanged[0],
                m_stencilReferenceChanged[1]});
        m_depthStencil = nullptr;
        m_stencilReferenceChanged = {false, false};
    }
    if (m_rasterizer) {
        record("rasterizer", m_rasterizer);
        m_rasterizer = nullptr;
    }
    for (std::size_t slot = 0; slot < m_samplers.size(); ++slot)
        record("sampler", m_samplers[slot], {static_cast<std::int64_t>(slot)});
    m_samplers.clear();
    if (m_streamSource) {
        record("streamSource", m_streamSource);
        reference(m_streamSource);
        if (const auto* source = dynamic_cast<const RecordingStreamSource*>(m_streamSource)) {
            for (const api::IBuffer* buffer : source->buffers)
                reference(buffer);
        }
        m_streamSource = nullptr;
    }
    if (m_pass) {
        record("program", m_pass);
        m_lastPass = m_pass;
        m_pass = nullptr;
    }
    for (std::size_t slot = 0; slot < m_images.size(); ++slot) {
        if (!m_images[slot])
            continue;
        record("image", m_images[slot], {static_cast<std::int64_t>(slot)});
        reference(m_images[slot]);
    }
    m_images.clear();
    if (m_indexBuffer) {
        record("indexBuffer", m_indexBuffer, {m_indexType});
        reference(m_indexBuffer);
        m_indexBuffer = nullptr;
    }
    if (m_lastPass) {
        for (std::size_t slot = 0; slot < m_constantBuffers.size(); ++slot) {
            if (!m_constantBuffers[slot])
                continue;
            record("constantBuffer", m_constantBuffers[slot], {static_cast<std::int64_t>(slot)});
            reference(m_constantBuffers[slot]);
        }
    }
}

RecordingBuilder& RecordingBuilder::draw(unsigned first, unsigned count)
{
    if (m_trace)
        trace("draw " + std::to_string(count));
    if (!m_buffer)
        return *this;
    flushAll();
    record("draw", nullptr, {first, count, m_topology});
    return *this;
}

RecordingBuilder& RecordingBuilder::drawIndexed(unsigned firstIndex, unsigned indexCount)
{
    if (!m_buffer)
        return *this;
    flushAll();
    record("drawIndexed", nullptr, {firstIndex, indexCount, m_topology, m_indexType});
    return *this;
}

bool RecordingQueue::submit(std::initializer_list<api::ICommandBuffer*> buffers)
{
    const auto start = std::chrono::steady_clock::now();
    ++submits;
    bool ok = true;
    for (api::ICommandBuffer* buffer : buffers) {
        auto* recorded = dynamic_cast<RecordingCommandBuffer*>(buffer);
        if (m_trace && recorded)
            m_trace->push_back("submit " + recorded->label);
        if (!recorded || recorded->isSecondary() || !recorded->isValid()) {
            ok = false;
            break;
        }
        auto* device = const_cast<RecordingDevice*>(m_device);
        for (const RecordedCommand& command : recorded->commands) {
            if (command.name == "draw" || command.name == "drawIndexed")
                ++m_drawCalls;
            if (device && device->executed.size() < RecordingDevice::MaxExecutedRecords)
                device->executed.push_back(command);
        }
        if (recorded->oneShot)
            recorded->reset();
    }
    if (ok) {
        m_submitTime += static_cast<std::uint64_t>(std::max<std::int64_t>(
            1, std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()));
    }
    return ok;
}

const api::FrameStatistics* RecordingQueue::present(api::ISwapChain* swapChain)
{
    if (m_trace)
        m_trace->push_back("queue.present");
    ++presents;
    m_statistics = api::FrameStatistics{};
    m_statistics.drawCalls = m_drawCalls;
    m_drawCalls = 0;
    const auto start = std::chrono::steady_clock::now();
    if (swapChain)
        swapChain->present(1);
    m_statistics.submitTimeNs = m_submitTime;
    m_submitTime = 0;
    m_statistics.presentTimeNs = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    return &m_statistics;
}

RecordingDevice::RecordingDevice(Trace* trace) : m_trace(trace)
{
    maps.reserve(MaxMapRecords);
    executed.reserve(MaxExecutedRecords);
    capabilities.maxTextureSize = 4096;
}

RecordingDevice::~RecordingDevice() = default;

api::DeviceMetrics RecordingDevice::getDeviceMetrics() const
{
    api::DeviceMetrics metrics;
    metrics.buffers = static_cast<std::uint32_t>(created.buffers - destroyed.buffers);
    metrics.textures = static_cast<std::uint32_t>(created.textures - destroyed.textures);
    metrics.blendStates = static_cast<std::uint32_t>(m_blendStates.size());
    metrics.depthStencilStates = static_cast<std::uint32_t>(m_depthStencilStates.size());
    metrics.rasterizerStates = static_cast<std::uint32_t>(m_rasterizerStates.size());
    metrics.samplerStates = static_cast<std::uint32_t>(m_samplerStates.size());
    return metrics;
}

api::IBlendState* RecordingDevice::getBlendState(const api::BlendStateDescription& description) const
{
    return m_blendStates.get(description, this);
}

api::IDepthStencilState* RecordingDevice::getDepthStencilState(const api::DepthStencilStateDescription& description) const
{
    return m_depthStencilStates.get(description, this);
}

api::IRasterizerState* RecordingDevice::getRasterizerState(const api::RasterizerStateDescription& description) const
{
    return m_rasterizerStates.get(description, this);
}

api::ISamplerState* RecordingDevice::getSamplerState(const api::SamplerStateDescription& description) const
{
    return m_samplerStates.get(description, this);
}

api::IBuffer* RecordingDevice::createBuffer(const api::BufferDescription& description) const
{
    if (failBufferCreation)
        return nullptr;
    ++created.buffers;
    return new RecordingBuffer(this, description);
}

void RecordingDevice::destroyBuffer(api::IBuffer* buffer) const
{
    if (!buffer)
        return;
    ++destroyed.buffers;
    delete buffer;
}

api::ITexture2D* RecordingDevice::createTexture2D(const api::Texture2DDescription& description) const
{
    ++created.textures;
    return new RecordingTexture(description);
}

void RecordingDevice::destroyTexture2D(api::ITexture2D* texture) const
{
    if (!texture)
        return;
    ++destroyed.textures;
    delete texture;
}

api::IImage* RecordingDevice::createMultisampledRenderTarget(const api::Texture2DDescription& description,
                                                             std::size_t) const
{
    return createRenderTarget(description);
}

api::IImage* RecordingDevice::createRenderTarget(const api::Texture2DDescription& description) const
{
    ++created.renderTargets;
    return new RecordingTexture(description);
}

void RecordingDevice::destroyRenderTarget(api::IImage* image) const
{
    if (!image)
        return;
    ++destroyed.renderTargets;
    delete image;
}

api::IFramebuffer* RecordingDevice::createFramebuffer(const api::FramebufferDescription& description) const
{
    if (description.attachments.empty())
        return nullptr;
    ++created.framebuffers;
    return new RecordingFramebuffer(description);
}

void RecordingDevice::destroyFramebuffer(api::IFramebuffer* framebuffer) const
{
    if (!framebuffer)
        return;
    ++destroyed.framebuffers;
    delete framebuffer;
}

api::IEffect* RecordingDevice::createEffect(const std::string&, const api::EffectDefinitions&) const
{
    return nullptr;
}

void RecordingDevice::destroyEffect(api::IEffect*) const {}

api::IVertexLayout* RecordingDevice::createVertexLayout(const api::VertexLayoutElement* elements, std::size_t count,
                                                        const api::IEffectPass*) const
{
    std::vector<api::VertexLayoutElement> wanted(elements, elements + count);
    for (RecordingVertexLayout& layout : m_layouts) {
        if (layout.elements.size() == wanted.size() &&
            std::is_permutation(layout.elements.begin(), layout.elements.end(), wanted.begin()))
            return &layout;
    }
    RecordingVertexLayout& layout = m_layouts.emplace_back();
    layout.elements = std::move(wanted);
    return &layout;
}

api::IStreamSource* RecordingDevice::createStreamSource(const api::IVertexLayout* layout,
                                                        const api::IBuffer* const* buffers, std::size_t count) const
{
    ++created.streamSources;
    auto source = std::make_unique<RecordingStreamSource>();
    source->layout = layout;
    source->buffers.assign(buffers, buffers + count);
    m_streamSources.push_back(std::move(source));
    return m_streamSources.back().get();
}

void RecordingDevice::destroyStreamSource(api::IStreamSource* source) const
{
    auto found = std::find_if(m_streamSources.begin(), m_streamSources.end(),
                              [&](const auto& owned) { return owned.get() == source; });
    if (found == m_streamSources.end())
        return;
    ++destroyed.streamSources;
    m_streamSources.erase(found);
}

api::IDeviceQueue* RecordingDevice::createRenderQueue() const
{
    if (m_queue)
        return nullptr;
    m_queue = std::make_unique<RecordingQueue>(m_trace, this);
    return m_queue.get();
}

void RecordingDevice::destroyRenderQueue() const
{
    m_queue.reset();
}

api::ICommandBufferBuilder* RecordingDevice::createCommandBufferBuilder() const
{
    ++created.builders;
    ++m_builderCount;
    return new RecordingBuilder(m_trace, "builder" + std::to_string(m_builderCount), this);
}

void RecordingDevice::destroyCommandBufferBuilder(api::ICommandBufferBuilder* builder) const
{
    if (!builder)
        return;
    ++destroyed.builders;
    delete builder;
}

RecordingDevice::ImageData RecordingDevice::readImageData(const api::ITexture2D* texture) const
{
    ImageData data;
    const auto* recorded = dynamic_cast<const RecordingTexture*>(texture);
    if (!recorded)
        return data;
    data.width = recorded->getWidth();
    data.height = recorded->getHeight();
    data.format = api::TextureFormatRGBA8;
    data.pixels = recorded->pixels;
    return data;
}

void RecordingDevice::loseDevice()
{
    m_listeners.notify([this](api::IDeviceStateListener* listener) { listener->deviceLost(this); });
}

void RecordingDevice::restoreDevice()
{
    m_listeners.notify([this](api::IDeviceStateListener* listener) { listener->deviceRestored(this); });
}

} // namespace F2::renderer::testing
