#include "f2-platforms/linux/metal/Metal.h"

#include <algorithm>
#include <cstring>

namespace mtl {

Buffer::Buffer(std::size_t length, ResourceOptions options) : m_bytes(length, 0), m_options(options) {}

StorageMode Buffer::storageMode() const
{
    if (m_options & ResourceStorageModePrivate)
        return StorageModePrivate;
    return (m_options & ResourceStorageModeManaged) ? StorageModeManaged : StorageModeShared;
}

void Buffer::didModifyRange(Range range)
{
    std::lock_guard lock(m_mutex);
    m_modified.push_back(range);
}

std::vector<Range> Buffer::modifiedRanges() const
{
    std::lock_guard lock(m_mutex);
    return m_modified;
}

void RenderCommandEncoder::record(EncoderCall call)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back(call);
}

void RenderCommandEncoder::setViewport(const Viewport& viewport)
{
    EncoderCall call(EncoderCall::SetViewport);
    call.viewport = viewport;
    record(call);
}

void RenderCommandEncoder::setScissorRect(const ScissorRect& rect)
{
    EncoderCall call(EncoderCall::SetScissorRect);
    call.scissor = rect;
    record(call);
}

void RenderCommandEncoder::setRenderPipelineState(const std::shared_ptr<RenderPipelineState>& state)
{
    m_keepAlive.push_back(state);
    EncoderCall call(EncoderCall::SetRenderPipelineState);
    call.object = state.get();
    record(call);
}

void RenderCommandEncoder::setVertexBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset,
                                           std::size_t index)
{
    m_keepAlive.push_back(buffer);
    record(EncoderCall(EncoderCall::SetVertexBuffer, index, offset, 0, buffer.get()));
}

void RenderCommandEncoder::setFragmentBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset,
                                             std::size_t index)
{
    m_keepAlive.push_back(buffer);
    record(EncoderCall(EncoderCall::SetFragmentBuffer, index, offset, 0, buffer.get()));
}

void RenderCommandEncoder::setFragmentTexture(const std::shared_ptr<Texture>& texture, std::size_t index)
{
    m_keepAlive.push_back(texture);
    record(EncoderCall(EncoderCall::SetFragmentTexture, index, 0, 0, texture.get()));
}

void RenderCommandEncoder::setStencilReferenceValues(std::uint32_t front, std::uint32_t back)
{
    record(EncoderCall(EncoderCall::SetStencilReferenceValues, front, back));
}

void RenderCommandEncoder::drawPrimitives(PrimitiveType type, std::size_t vertexStart, std::size_t vertexCount)
{
    record(EncoderCall(EncoderCall::DrawPrimitives, type, vertexStart, vertexCount));
}

void RenderCommandEncoder::drawIndexedPrimitives(PrimitiveType type, std::size_t indexCount, IndexType indexType,
                                                 const std::shared_ptr<Buffer>& indexBuffer,
                                                 std::size_t indexBufferOffset)
{
    m_keepAlive.push_back(indexBuffer);
    record(EncoderCall(EncoderCall::DrawIndexedPrimitives, type, indexCount, indexType, indexBuffer.get(),
                       indexBufferOffset));
}

void RenderCommandEncoder::endEncoding()
{
    record(EncoderCall(EncoderCall::EndEncoding));
    std::lock_guard lock(m_mutex);
    m_ended = true;
}

std::vector<EncoderCall> RenderCommandEncoder::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::shared_ptr<RenderCommandEncoder> CommandBuffer::renderCommandEncoder(const RenderPassDescriptor& descriptor)
{
    auto encoder = std::make_shared<RenderCommandEncoder>(descriptor);
    std::lock_guard lock(m_mutex);
    m_encoders.push_back(encoder);
    return encoder;
}

void CommandBuffer::presentDrawable(const std::shared_ptr<Drawable>& drawable)
{
    std::lock_guard lock(m_mutex);
    if (drawable)
        m_drawables.push_back(drawable);
}

void CommandBuffer::addCompletedHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handlers.push_back(std::move(handler));
}

void CommandBuffer::commit()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_status != CommandBufferStatusNotEnqueued)
            return;
        m_status = CommandBufferStatusCommitted;
    }
    if (auto completion = m_completion.lock())
        completion->enqueue(shared_from_this());
    else
        complete(); // the device is gone: nothing can run later, so finish now
}

void CommandBuffer::complete()
{
    std::vector<Handler> handlers;
    std::vector<std::shared_ptr<Drawable>> drawables;
    {
        std::lock_guard lock(m_mutex);
        handlers.swap(m_handlers);
        drawables = m_drawables;
    }
    for (const auto& drawable : drawables)
        drawable->present();
    {
        std::lock_guard lock(m_mutex);
        m_status = CommandBufferStatusCompleted;
    }
    for (Handler& handler : handlers)
        handler(*this);
    m_completed.notify_all();
}

void CommandBuffer::waitUntilCompleted()
{
    std::unique_lock lock(m_mutex);
    m_completed.wait(lock, [this] { return m_status == CommandBufferStatusCompleted; });
}

CommandBufferStatus CommandBuffer::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

std::vector<std::shared_ptr<RenderCommandEncoder>> CommandBuffer::encoders() const
{
    std::lock_guard lock(m_mutex);
    return m_encoders;
}

std::vector<std::shared_ptr<Drawable>> CommandBuffer::drawablesToPresent() const
{
    std::lock_guard lock(m_mutex);
    return m_drawables;
}

CompletionThread::CompletionThread() : m_thread([this] { run(); }) {}

CompletionThread::~CompletionThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Held buffers finish with the device, so no waiter is left hanging.
        for (auto& buffer : m_held)
            m_queue.push_back(std::move(buffer));
        m_held.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void CompletionThread::enqueue(std::shared_ptr<CommandBuffer> buffer)
{
    {
        std::unique_lock lock(m_mutex);
        if (m_mode == CompletionMode::Never) {
            m_held.push_back(std::move(buffer));
            return;
        }
        if (m_mode == CompletionMode::Later) {
            m_queue.push_back(std::move(buffer));
            lock.unlock();
            m_wake.notify_one();
            return;
        }
    }
    // At once: the handlers run on the committing thread before commit returns.
    buffer->complete();
}

void CompletionThread::setMode(CompletionMode mode)
{
    std::lock_guard lock(m_mutex);
    m_mode = mode;
}

void CompletionThread::releaseHeld()
{
    {
        std::lock_guard lock(m_mutex);
        for (auto& buffer : m_held)
            m_queue.push_back(std::move(buffer));
        m_held.clear();
    }
    m_wake.notify_one();
}

std::size_t CompletionThread::heldCount()
{
    std::lock_guard lock(m_mutex);
    return m_held.size();
}

void CompletionThread::run()
{
    for (;;) {
        std::shared_ptr<CommandBuffer> buffer;
        {
            std::unique_lock lock(m_mutex);
            // Drain what was committed before stopping, so no waiter is left hanging.
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            buffer = std::move(m_queue.front());
            m_queue.pop_front();
        }
        buffer->complete();
    }
}

std::shared_ptr<CommandBuffer> CommandQueue::commandBuffer()
{
    ++m_made;
    return std::make_shared<CommandBuffer>(m_completion);
}

Device::Device(std::string name, std::set<std::uint32_t> featureSets)
    : m_name(std::move(name)), m_featureSets(std::move(featureSets)),
      m_completion(std::make_shared<CompletionThread>())
{
}

Device::~Device() = default;

std::shared_ptr<Buffer> Device::newBuffer(std::size_t length, ResourceOptions options)
{
    ++m_buffersMade;
    return std::make_shared<Buffer>(length, options);
}

std::shared_ptr<Buffer> Device::newBuffer(const void* bytes, std::size_t length, ResourceOptions options)
{
    auto buffer = newBuffer(length, options);
    if (bytes && length)
        std::memcpy(buffer->contents(), bytes, length);
    return buffer;
}

std::shared_ptr<Texture> Device::newTexture(const TextureDescriptor& descriptor)
{
    return std::make_shared<Texture>(descriptor);
}

std::shared_ptr<CommandQueue> Device::newCommandQueue()
{
    return std::make_shared<CommandQueue>(m_completion);
}

void Texture::replaceRegion(std::size_t x, std::size_t y, std::size_t width, std::size_t height, std::size_t level,
                            const void* bytes, std::size_t bytesPerRow, std::size_t bytesPerPixel)
{
    std::lock_guard lock(m_bytesMutex);
    ++m_replacements;
    if (level != 0 || !bytes || bytesPerPixel == 0 || x + width > m_descriptor.width ||
        y + height > m_descriptor.height)
        return;
    if (m_bytesPerPixel != bytesPerPixel) {
        m_bytesPerPixel = bytesPerPixel;
        m_bytes.assign(m_descriptor.width * m_descriptor.height * bytesPerPixel, 0);
    }
    const auto* source = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t row = 0; row < height; ++row)
        std::memcpy(m_bytes.data() + ((y + row) * m_descriptor.width + x) * bytesPerPixel, source + row * bytesPerRow,
                    width * bytesPerPixel);
}

std::vector<std::uint8_t> Texture::readRGBA() const
{
    std::lock_guard lock(m_bytesMutex);
    const std::size_t pixels = m_descriptor.width * m_descriptor.height;
    std::vector<std::uint8_t> rgba(pixels * 4, 0);
    for (std::size_t i = 0; i < pixels && m_bytesPerPixel; ++i) {
        const std::uint8_t* p = m_bytes.data() + i * m_bytesPerPixel;
        std::uint8_t* out = rgba.data() + i * 4;
        if (m_bytesPerPixel == 1) {
            out[0] = out[1] = out[2] = p[0];
            out[3] = 255;
        } else if (m_bytesPerPixel >= 4) {
            const bool bgra = m_descriptor.pixelFormat == PixelFormatBGRA8Unorm;
            out[0] = bgra ? p[2] : p[0];
            out[1] = p[1];
            out[2] = bgra ? p[0] : p[2];
            out[3] = p[3];
        } else {
            std::memcpy(out, p, m_bytesPerPixel);
            out[3] = 255;
        }
    }
    return rgba;
}

std::shared_ptr<Function> Library::newFunction(const std::string& name) const
{
    if (m_source.find(name) == std::string::npos)
        return nullptr;
    return std::make_shared<Function>(shared_from_this(), name);
}

std::shared_ptr<Library> Device::newLibraryWithSource(const std::string& source, const CompileOptions& options,
                                                      std::string* error)
{
    std::string fault;
    {
        std::lock_guard lock(m_faultMutex);
        fault = std::exchange(m_compileFault, std::string());
    }
    if (fault.empty() && source.find("mtlMain") == std::string::npos)
        fault = "program_source: error: no function named 'mtlMain'";
    if (!fault.empty()) {
        if (error)
            *error = fault;
        return nullptr;
    }
    ++m_librariesMade;
    return std::make_shared<Library>(source, options);
}

void Device::injectCompileFault(std::string message)
{
    std::lock_guard lock(m_faultMutex);
    m_compileFault = std::move(message);
}

std::shared_ptr<RenderPipelineState> Device::newRenderPipelineState(const RenderPipelineDescriptor& descriptor)
{
    if (m_pipelinesFail)
        return nullptr;
    ++m_pipelinesMade;
    return std::make_shared<RenderPipelineState>(descriptor);
}

namespace {

std::mutex g_defaultMutex;
std::shared_ptr<Device> g_defaultDevice;

} // namespace

std::shared_ptr<Device> CreateSystemDefaultDevice()
{
    std::lock_guard lock(g_defaultMutex);
    return g_defaultDevice;
}

void SetSystemDefaultDevice(std::shared_ptr<Device> device)
{
    std::lock_guard lock(g_defaultMutex);
    g_defaultDevice = std::move(device);
}

void MetalLayer::setDrawableSize(std::size_t width, std::size_t height)
{
    m_width = std::max<std::size_t>(width, 1);
    m_height = std::max<std::size_t>(height, 1);
}

std::shared_ptr<Drawable> MetalLayer::nextDrawable()
{
    if (!m_device)
        return nullptr;
    TextureDescriptor descriptor;
    descriptor.pixelFormat = m_pixelFormat;
    descriptor.width = m_width;
    descriptor.height = m_height;
    descriptor.storageMode = StorageModePrivate;
    descriptor.usage = TextureUsageRenderTarget | (m_framebufferOnly ? 0u : TextureUsageShaderRead);
    ++m_drawablesMade;
    return std::make_shared<Drawable>(m_device->newTexture(descriptor));
}

} // namespace mtl
