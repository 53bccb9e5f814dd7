#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A GPU-command layer with the shape of Apple's Metal: devices, queues, command buffers,
// encoders, buffers, textures, pipeline states and drawables. Nothing reaches a GPU: every
// call is recorded so that the back end above it can be checked, and committed command
// buffers complete on a thread of their own, as a GPU would report them.
//
// There is no system device unless one is installed with SetSystemDefaultDevice, so the client
// falls back to OpenGL by default.
namespace mtl {

enum ResourceOptions : std::uint32_t {
    ResourceStorageModeShared = 0,
    ResourceStorageModeManaged = 16,
    ResourceStorageModePrivate = 32,
};

enum StorageMode : std::uint32_t {
    StorageModeShared = 0,
    StorageModeManaged = 1,
    StorageModePrivate = 2,
};

enum PixelFormat : std::uint32_t {
    PixelFormatInvalid = 0,
    PixelFormatRGBA8Unorm = 70,
    PixelFormatBGRA8Unorm = 80,
};

enum BlendFactor : std::uint32_t {
    BlendFactorZero = 0,
    BlendFactorOne = 1,
    BlendFactorSourceColor = 2,
    BlendFactorOneMinusSourceColor = 3,
    BlendFactorSourceAlpha = 4,
    BlendFactorOneMinusSourceAlpha = 5,
    BlendFactorDestinationColor = 6,
    BlendFactorOneMinusDestinationColor = 7,
    BlendFactorDestinationAlpha = 8,
    BlendFactorOneMinusDestinationAlpha = 9,
};

enum BlendOperation : std::uint32_t {
    BlendOperationAdd = 0,
    BlendOperationSubtract = 1,
    BlendOperationReverseSubtract = 2,
    BlendOperationMin = 3,
    BlendOperationMax = 4,
};

enum ColorWriteMask : std::uint32_t {
    ColorWriteMaskNone = 0,
    ColorWriteMaskAlpha = 1,
    ColorWriteMaskBlue = 2,
    ColorWriteMaskGreen = 4,
    ColorWriteMaskRed = 8,
    ColorWriteMaskAll = 15,
};

enum PrimitiveType : std::uint32_t {
    PrimitiveTypePoint = 0,
    PrimitiveTypeLine = 1,
    PrimitiveTypeLineStrip = 2,
    PrimitiveTypeTriangle = 3,
    PrimitiveTypeTriangleStrip = 4,
};

enum IndexType : std::uint32_t {
    IndexTypeUInt16 = 0,
    IndexTypeUInt32 = 1,
};

enum TextureUsage : std::uint32_t {
    TextureUsageShaderRead = 1,
    TextureUsageShaderWrite = 2,
    TextureUsageRenderTarget = 4,
};

enum LoadAction : std::uint32_t {
    LoadActionDontCare = 0,
    LoadActionLoad = 1,
    LoadActionClear = 2,
};

enum CommandBufferStatus : std::uint32_t {
    CommandBufferStatusNotEnqueued = 0,
    CommandBufferStatusCommitted = 2,
    CommandBufferStatusCompleted = 4,
};

struct Range {
    std::size_t location = 0;
    std::size_t length = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

struct Viewport {
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

struct ScissorRect {
    std::size_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ScissorRect&, const ScissorRect&) = default;
};

struct ClearColor {
    double red = 0, green = 0, blue = 0, alpha = 0;
    friend bool operator==(const ClearColor&, const ClearColor&) = default;
};

class Device;

class Resource {
public:
    virtual ~Resource() = default;
    void setLabel(std::string label) { m_label = std::move(label); }
    const std::string& label() const { return m_label; }

private:
    std::string m_label;
};

class Buffer final : public Resource {
public:
    Buffer(std::size_t length, ResourceOptions options);
    void* contents() { return m_bytes.data(); }
    std::size_t length() const { return m_bytes.size(); }
    ResourceOptions resourceOptions() const { return m_options; }
    StorageMode storageMode() const;
    // Only meaningful for managed storage; the ranges are kept for inspection.
    void didModifyRange(Range range);
    std::vector<Range> modifiedRanges() const;

private:
    std::vector<std::uint8_t> m_bytes;
    ResourceOptions m_options;
    mutable std::mutex m_mutex;
    std::vector<Range> m_modified;
};

struct TextureDescriptor {
    PixelFormat pixelFormat = PixelFormatRGBA8Unorm;
    std::size_t width = 1;
    std::size_t height = 1;
    std::size_t mipmapLevelCount = 1;
    std::size_t sampleCount = 1;
    StorageMode storageMode = StorageModeManaged;
    std::uint32_t usage = TextureUsageShaderRead;
};

class Texture final : public Resource {
public:
    explicit Texture(const TextureDescriptor& descriptor) : m_descriptor(descriptor) {}
    PixelFormat pixelFormat() const { return m_descriptor.pixelFormat; }
    std::size_t width() const { return m_descriptor.width; }
    std::size_t height() const { return m_descriptor.height; }
    std::size_t sampleCount() const { return m_descriptor.sampleCount; }
    std::size_t mipmapLevelCount() const { return m_descriptor.mipmapLevelCount; }
    StorageMode storageMode() const { return m_descriptor.storageMode; }
    std::uint32_t usage() const { return m_descriptor.usage; }

    // Copies a region of rows into the level; the texture keeps level 0's bytes, bytesPerPixel
    // each. A region outside the level is ignored.
    void replaceRegion(std::size_t x, std::size_t y, std::size_t width, std::size_t height, std::size_t level,
                       const void* bytes, std::size_t bytesPerRow, std::size_t bytesPerPixel);
    std::size_t replacements() const { return m_replacements; }
    // Level 0 as RGBA bytes, top row first: one-byte pixels are grey, BGRA8 swaps its channels.
    std::vector<std::uint8_t> readRGBA() const;

private:
    TextureDescriptor m_descriptor;
    mutable std::mutex m_bytesMutex;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_bytesPerPixel = 0;
    std::size_t m_replacements = 0;
};

struct RenderPipelineColorAttachmentDescriptor {
    PixelFormat pixelFormat = PixelFormatInvalid;
    bool blendingEnabled = false;
    BlendOperation rgbBlendOperation = BlendOperationAdd;
    BlendOperation alphaBlendOperation = BlendOperationAdd;
    BlendFactor sourceRGBBlendFactor = BlendFactorOne;
    BlendFactor sourceAlphaBlendFactor = BlendFactorOne;
    BlendFactor destinationRGBBlendFactor = BlendFactorZero;
    BlendFactor destinationAlphaBlendFactor = BlendFactorZero;
    std::uint32_t writeMask = ColorWriteMaskAll;

    friend bool operator==(const RenderPipelineColorAttachmentDescriptor&,
                           const RenderPipelineColorAttachmentDescriptor&) = default;
};

inline constexpr std::size_t MaxColorAttachments = 8;

struct RenderPipelineDescriptor {
    std::string vertexFunction;
    std::string fragmentFunction;
    std::size_t sampleCount = 1;
    std::array<RenderPipelineColorAttachmentDescriptor, MaxColorAttachments> colorAttachments{};

    RenderPipelineColorAttachmentDescriptor& colorAttachment(std::size_t index) { return colorAttachments.at(index); }
    friend bool operator==(const RenderPipelineDescriptor&, const RenderPipelineDescriptor&) = default;
};

class RenderPipelineState final {
public:
    explicit RenderPipelineState(const RenderPipelineDescriptor& descriptor) : m_descriptor(descriptor) {}
    const RenderPipelineDescriptor& descriptor() const { return m_descriptor; }

private:
    RenderPipelineDescriptor m_descriptor;
};

struct RenderPassColorAttachment {
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Texture> resolveTexture;
    LoadAction loadAction = LoadActionLoad;
    ClearColor clearColor;
};

struct RenderPassDescriptor {
    std::array<RenderPassColorAttachment, MaxColorAttachments> colorAttachments{};
    LoadAction depthLoadAction = LoadActionLoad;
    double clearDepth = 1.0;
    LoadAction stencilLoadAction = LoadActionLoad;
    std::uint32_t clearStencil = 0;
};

// One recorded encoder call. Fields unused by a kind stay zero.
struct EncoderCall {
    enum Kind : std::uint32_t {
        SetViewport,
        SetScissorRect,
        SetRenderPipelineState,
        SetVertexBuffer,
        SetFragmentBuffer,
        SetFragmentTexture,
        SetStencilReferenceValues,
        DrawPrimitives,
        DrawIndexedPrimitives,
        EndEncoding,
    };
    explicit EncoderCall(Kind k, std::uint64_t first = 0, std::uint64_t second = 0, std::uint64_t third = 0,
                         const void* target = nullptr, std::uint64_t fourth = 0)
        : kind(k), a(first), b(second), c(third), d(fourth), object(target)
    {
    }
    Kind kind;
    std::uint64_t a = 0; // index, primitive type, front reference
    std::uint64_t b = 0; // offset, start, index count, back reference
    std::uint64_t c = 0; // count, index type
    std::uint64_t d = 0; // index buffer offset
    const void* object = nullptr;
    Viewport viewport;
    ScissorRect scissor;
};

class RenderCommandEncoder final {
public:
    explicit RenderCommandEncoder(const RenderPassDescriptor& descriptor) : m_descriptor(descriptor) {}

    void setViewport(const Viewport& viewport);
    void setScissorRect(const ScissorRect& rect);
    void setRenderPipelineState(const std::shared_ptr<RenderPipelineState>& state);
    void setVertexBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset, std::size_t index);
    void setFragmentBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset, std::size_t index);
    void setFragmentTexture(const std::shared_ptr<Texture>& texture, std::size_t index);
    void setStencilReferenceValues(std::uint32_t front, std::uint32_t back);
    void drawPrimitives(PrimitiveType type, std::size_t vertexStart, std::size_t vertexCount);
    void drawIndexedPrimitives(PrimitiveType type, std::size_t indexCount, IndexType indexType,
                               const std::shared_ptr<Buffer>& indexBuffer, std::size_t indexBufferOffset);
    void endEncoding();

    bool ended() const { return m_ended; }
    const RenderPassDescriptor& passDescriptor() const { return m_descriptor; }
    std::vector<EncoderCall> calls() const;

private:
    void record(EncoderCall call);

    RenderPassDescriptor m_descriptor;
    // Objects the recorded calls point to stay alive with the encoder.
    std::vector<std::shared_ptr<const void>> m_keepAlive;
    mutable std::mutex m_mutex;
    std::vector<EncoderCall> m_calls;
    bool m_ended = false;
};

class Drawable final {
public:
    explicit Drawable(std::shared_ptr<Texture> texture) : m_texture(std::move(texture)) {}
    const std::shared_ptr<Texture>& texture() const { return m_texture; }
    void present() { m_presented = true; }
    bool presented() const { return m_presented; }

private:
    std::shared_ptr<Texture> m_texture;
    std::atomic<bool> m_presented{false};
};

class CompletionThread;

class CommandBuffer final : public std::enable_shared_from_this<CommandBuffer> {
public:
    using Handler = std::function<void(CommandBuffer&)>;

    explicit CommandBuffer(std::weak_ptr<CompletionThread> completion) : m_completion(std::move(completion)) {}

    std::shared_ptr<RenderCommandEncoder> renderCommandEncoder(const RenderPassDescriptor& descriptor);
    void presentDrawable(const std::shared_ptr<Drawable>& drawable);
    // Handlers run on the completion thread once the buffer has completed.
    void addCompletedHandler(Handler handler);
    void commit();
    void waitUntilCompleted();
    CommandBufferStatus status() const;
    std::vector<std::shared_ptr<RenderCommandEncoder>> encoders() const;
    std::vector<std::shared_ptr<Drawable>> drawablesToPresent() const;

private:
    friend class CompletionThread;
    void complete();

    std::weak_ptr<CompletionThread> m_completion;
    mutable std::mutex m_mutex;
    std::condition_variable m_completed;
    CommandBufferStatus m_status = CommandBufferStatusNotEnqueued;
    std::vector<Handler> m_handlers;
    std::vector<std::shared_ptr<RenderCommandEncoder>> m_encoders;
    std::vector<std::shared_ptr<Drawable>> m_drawables;
};

// When committed command buffers complete: later on the completion thread (as a GPU would),
// at once on the committing thread, or never until the held ones are released.
enum class CompletionMode { Later, AtOnce, Never };

// Completes committed command buffers in commit order on its own thread.
class CompletionThread final {
public:
    CompletionThread();
    ~CompletionThread();
    CompletionThread(const CompletionThread&) = delete;
    CompletionThread& operator=(const CompletionThread&) = delete;

    void enqueue(std::shared_ptr<CommandBuffer> buffer);
    std::thread::id threadId() const { return m_thread.get_id(); }
    void setMode(CompletionMode mode);
    // Hands the buffers held while completion was Never to the completion thread.
    void releaseHeld();
    std::size_t heldCount();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    CompletionMode m_mode = CompletionMode::Later;
    std::deque<std::shared_ptr<CommandBuffer>> m_queue;
    std::deque<std::shared_ptr<CommandBuffer>> m_held;
    bool m_stopping = false;
    std::thread m_thread;
};

class CommandQueue final {
public:
    explicit CommandQueue(std::weak_ptr<CompletionThread> completion) : m_completion(std::move(completion)) {}
    std::shared_ptr<CommandBuffer> commandBuffer();
    std::size_t commandBuffersMade() const { return m_made; }

private:
    std::weak_ptr<CompletionThread> m_completion;
    std::size_t m_made = 0;
};

// Preprocessor macros a library's source is compiled with, in order.
struct CompileOptions {
    std::vector<std::pair<std::string, std::string>> preprocessorMacros;
};

class Library;

// A shader function of a compiled library.
class Function final {
public:
    Function(std::shared_ptr<const Library> library, std::string name)
        : m_library(std::move(library)), m_name(std::move(name))
    {
    }
    const std::string& name() const { return m_name; }
    const Library& library() const { return *m_library; }

private:
    std::shared_ptr<const Library> m_library;
    std::string m_name;
};

// A library compiled from source: keeps the source and macros it was given.
class Library final : public std::enable_shared_from_this<Library> {
public:
    Library(std::string source, CompileOptions options) : m_source(std::move(source)), m_options(std::move(options)) {}
    const std::string& source() const { return m_source; }
    const CompileOptions& options() const { return m_options; }
    // Null when the source defines no function of that name.
    std::shared_ptr<Function> newFunction(const std::string& name) const;

private:
    std::string m_source;
    CompileOptions m_options;
};

// A recording device. Tests configure its name and the feature sets it reports.
class Device final {
public:
    explicit Device(std::string name = "Recording GPU", std::set<std::uint32_t> featureSets = {});
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& name() const { return m_name; }
    bool supportsFeatureSet(std::uint32_t featureSet) const { return m_featureSets.count(featureSet) != 0; }

    std::shared_ptr<Buffer> newBuffer(std::size_t length, ResourceOptions options);
    std::shared_ptr<Buffer> newBuffer(const void* bytes, std::size_t length, ResourceOptions options);
    std::shared_ptr<Texture> newTexture(const TextureDescriptor& descriptor);
    std::shared_ptr<CommandQueue> newCommandQueue();
    std::shared_ptr<RenderPipelineState> newRenderPipelineState(const RenderPipelineDescriptor& descriptor);
    // Compiles `source`: null with `error` set when it defines no "mtlMain" or a fault was
    // injected for the next compile.
    std::shared_ptr<Library> newLibraryWithSource(const std::string& source, const CompileOptions& options,
                                                  std::string* error);
    void injectCompileFault(std::string message);
    // While set, pipeline states cannot be made: newRenderPipelineState answers null.
    void setPipelineStatesFail(bool fail) { m_pipelinesFail = fail; }

    std::size_t buffersMade() const { return m_buffersMade; }
    std::size_t librariesMade() const { return m_librariesMade; }
    std::size_t pipelineStatesMade() const { return m_pipelinesMade; }
    std::thread::id completionThreadId() const { return m_completion->threadId(); }
    // How committed command buffers complete from now on; Later unless set.
    void setCompletionMode(CompletionMode mode) { m_completion->setMode(mode); }
    void releaseHeldCommandBuffers() { m_completion->releaseHeld(); }
    std::size_t heldCommandBuffers() const { return m_completion->heldCount(); }

private:
    std::string m_name;
    std::set<std::uint32_t> m_featureSets;
    std::shared_ptr<CompletionThread> m_completion;
    std::atomic<std::size_t> m_buffersMade{0};
    std::atomic<std::size_t> m_pipelinesMade{0};
    std::atomic<std::size_t> m_librariesMade{0};
    std::atomic<bool> m_pipelinesFail{false};
    std::mutex m_faultMutex;
    std::string m_compileFault;
};

// The system's default device: null unless one was installed.
std::shared_ptr<Device> CreateSystemDefaultDevice();
// Installs (or, with null, removes) the device CreateSystemDefaultDevice answers.
void SetSystemDefaultDevice(std::shared_ptr<Device> device);

// The presentable layer of a view: hands out one drawable per frame at the drawable size.
class MetalLayer final {
public:
    void setDevice(std::shared_ptr<Device> device) { m_device = std::move(device); }
    const std::shared_ptr<Device>& device() const { return m_device; }
    void setPixelFormat(PixelFormat format) { m_pixelFormat = format; }
    PixelFormat pixelFormat() const { return m_pixelFormat; }
    void setFramebufferOnly(bool only) { m_framebufferOnly = only; }
    bool framebufferOnly() const { return m_framebufferOnly; }
    void setDrawableSize(std::size_t width, std::size_t height);
    std::size_t drawableWidth() const { return m_width; }
    std::size_t drawableHeight() const { return m_height; }
    // Null without a device.
    std::shared_ptr<Drawable> nextDrawable();
    std::size_t drawablesMade() const { return m_drawablesMade; }

private:
    std::shared_ptr<Device> m_device;
    PixelFormat m_pixelFormat = PixelFormatBGRA8Unorm;
    bool m_framebufferOnly = true;
    std::size_t m_width = 1;
    std::size_t m_height = 1;
    std::size_t m_drawablesMade = 0;
};

} // namespace mtl
