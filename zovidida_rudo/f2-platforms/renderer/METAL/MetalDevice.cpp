#include "f2-platforms/renderer/METAL/MetalDevice.h"

#include <algorithm>
#include <limits>

#include "f2-platforms/renderer/METAL/MetalBuffer.h"
#include "f2-platforms/renderer/METAL/MetalCommandBuffer.h"
#include "f2-platforms/renderer/METAL/MetalCommandBufferBuilder.h"
#include "f2-platforms/renderer/METAL/MetalContext.h"
#include "f2-platforms/renderer/METAL/MetalObjects.h"
#include "f2-platforms/renderer/METAL/MetalRenderStates.h"
#include "f2-platforms/renderer/METAL/MetalTextureFormat.h"
#include "mv/data/MVDataSource.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::Metal {

namespace {

api::DeviceFeatures metalFeatures()
{
    api::DeviceFeatures f;
    f.anisotropicFiltering = f.reservedA = f.drawBuffers = f.nonPowerOfTwoTextures = true;
    f.depthTextures = f.packedDepthStencil = f.floatTextures = f.halfFloatTextures = true;
    f.halfFloatVertexAttributes = f.multisampledFramebuffers = f.levelOfDetailParameters = true;
    f.texture3D = f.separateBlend = f.separateStencil = f.reservedC = true;
    return f;
}

api::DeviceCapabilities metalCapabilities()
{
    api::DeviceCapabilities c;
    c.maxAnisotropy = 16;
    c.reservedSize = 2048;
    c.maxTextureSize = 16384;
    c.maxVertexUniformVectors = c.maxFragmentUniformVectors = 31;
    c.maxVertexTextureUnits = c.maxTextureUnits = c.maxVertexAttributes = 31;
    c.reservedLimit = std::numeric_limits<std::uint32_t>::max();
    c.maxColorAttachments = 8;
    // Formats Metal has no pixel format for can be sized but not stored.
    for (std::uint32_t format = 0; format < c.textureFormats.size(); ++format)
        c.textureFormats[format] =
            MetalTextureFormat::GetFormat(static_cast<api::TextureFormat>(format)).pixelFormat != 0;
    return c;
}

template <typename T>
void releaseResource(T* resource)
{
    if (auto* metal = dynamic_cast<MetalResource*>(resource))
        metal->release();
}

} // namespace

MetalDevice::MetalDevice(mtl::MetalLayer* layer)
    : m_layer(layer), m_native(layer ? layer->device() : nullptr), m_features(metalFeatures()),
      m_capabilities(metalCapabilities())
{
    m_frameThread = std::this_thread::get_id();
    m_context = std::make_unique<MetalContext>(this);
    m_effectLoader = std::make_unique<shared::EffectLoader>(
        this, this, [this](const std::string& name) -> std::shared_ptr<MVDataSource> {
            return m_resourceOpener ? m_resourceOpener(name) : nullptr;
        });
}

MetalDevice::~MetalDevice()
{
    // Queued resources are still registered: the loop below deletes them.
    {
        std::lock_guard lock(m_registryLock);
        m_cleanupQueue.clear();
    }
    // The context commits what is still recorded and waits for the GPU before anything goes.
    m_context.reset();
    m_queue.reset();
    m_commandBuffers.clear();
    // Deleting a resource may release others: take them one at a time.
    for (;;) {
        MetalResource* resource = nullptr;
        {
            std::lock_guard lock(m_registryLock);
            if (m_resources.empty())
                break;
            resource = m_resources.back();
            m_resources.pop_back();
        }
        delete resource;
    }
}

api::IEffect* MetalDevice::createEffect(const std::string& name, const api::EffectDefinitions& definitions) const
{
    {
        std::lock_guard lock(m_registryLock);
        for (MetalEffect* effect : m_effects) {
            if (effect->getName() == name && effect->getDefinitions().sameDefinitions(definitions)) {
                effect->retain();
                return effect;
            }
        }
    }
    auto* effect = new MetalEffect(this, name, definitions);
    if (!effect->isValid()) {
        effect->release();
        return nullptr;
    }
    std::lock_guard lock(m_registryLock);
    m_effects.push_back(effect);
    return effect;
}

void MetalDevice::destroyEffect(api::IEffect* effect) const
{
    releaseResource(effect);
}

void MetalDevice::effectDestroyed(MetalEffect* effect) const
{
    std::lock_guard lock(m_registryLock);
    m_effects.erase(std::remove(m_effects.begin(), m_effects.end(), effect), m_effects.end());
}

std::size_t MetalDevice::effectCount() const
{
    std::lock_guard lock(m_registryLock);
    return m_effects.size();
}

std::unique_ptr<shared::EffectPass> MetalDevice::createEffectPass(const std::string& name,
                                                                  const api::EffectDefinitions& definitions)
{
    return std::make_unique<MetalEffectPass>(this, name, definitions);
}

std::optional<std::string> MetalDevice::loadResourceText(const std::string& path) const
{
    std::shared_ptr<MVDataSource> source = m_resourceOpener ? m_resourceOpener(path) : nullptr;
    if (!source)
        return std::nullopt;
    return shared::EffectLoader::ReadWhole(*source);
}

std::string MetalDevice::getShaderFunction(const std::string& path, const api::EffectDefinitions& definitions) const
{
    std::lock_guard lock(m_shaderMutex);
    for (const CachedShader& shader : m_shaderCache) {
        if (shader.path == path && shader.definitions.sameDefinitions(definitions))
            return shader.name;
    }
    return {};
}

std::string MetalDevice::loadShaderFunction(const std::string& path, const std::string& source,
                                            const api::EffectDefinitions& definitions) const
{
    if (!m_native)
        return {};
    mtl::CompileOptions options;
    for (const auto& [name, value] : definitions.entries())
        options.preprocessorMacros.emplace_back(name, value);
    std::string error;
    std::shared_ptr<mtl::Library> library = m_native->newLibraryWithSource(source, options, &error);
    std::shared_ptr<mtl::Function> function = library ? library->newFunction("mtlMain") : nullptr;
    if (!function) {
        GetLogger()->error("Metal create shader library filed: {}", library ? "no function 'mtlMain'" : error);
        return {};
    }
    std::lock_guard lock(m_shaderMutex);
    // Named by the cache entry: equal names mean the same compiled function.
    std::string name = path + "#" + std::to_string(m_shaderCache.size()) + ":" + definitions.toString();
    m_shaderCache.push_back({path, definitions, name, std::move(function)});
    return name;
}

std::shared_ptr<mtl::Function> MetalDevice::getCompiledFunction(const std::string& name) const
{
    std::lock_guard lock(m_shaderMutex);
    for (const CachedShader& shader : m_shaderCache) {
        if (shader.name == name)
            return shader.function;
    }
    return nullptr;
}

bool MetalDevice::isTextureFormatSupported(api::TextureFormat format) const
{
    return format < m_capabilities.textureFormats.size() && m_capabilities.textureFormats[format];
}

api::DeviceMetrics MetalDevice::getDeviceMetrics() const
{
    std::lock_guard lock(m_statisticsLock);
    return m_metrics;
}

void MetalDevice::changeMetrics(const std::function<void(api::DeviceMetrics&)>& change) const
{
    std::lock_guard lock(m_statisticsLock);
    change(m_metrics);
}

api::IBlendState* MetalDevice::getBlendState(const api::BlendStateDescription& description) const
{
    return m_blendStates.get(description, this);
}

api::IDepthStencilState* MetalDevice::getDepthStencilState(const api::DepthStencilStateDescription& description) const
{
    return m_depthStencilStates.get(description, this);
}

api::IRasterizerState* MetalDevice::getRasterizerState(const api::RasterizerStateDescription& description) const
{
    return m_rasterizerStates.get(description, this);
}

api::ISamplerState* MetalDevice::getSamplerState(const api::SamplerStateDescription& description) const
{
    return getMetalSamplerState(description);
}

MetalSamplerState* MetalDevice::getMetalSamplerState(const api::SamplerStateDescription& description) const
{
    return m_samplerStates.get(description, this);
}

std::shared_ptr<mtl::RenderPipelineState>
MetalDevice::getPipelineState(const mtl::RenderPipelineDescriptor& descriptor) const
{
    std::lock_guard lock(m_stateMutex);
    for (const auto& [known, state] : m_pipelines) {
        if (known == descriptor)
            return state;
    }
    if (!m_native)
        return nullptr;
    std::shared_ptr<mtl::RenderPipelineState> state = m_native->newRenderPipelineState(descriptor);
    // A state that could not be made is asked for again next time rather than remembered.
    if (state)
        m_pipelines.emplace_back(descriptor, state);
    return state;
}

api::IBuffer* MetalDevice::createBuffer(const api::BufferDescription& description) const
{
    return new MetalBuffer(this, description);
}

void MetalDevice::destroyBuffer(api::IBuffer* buffer) const
{
    releaseResource(buffer);
}

api::ITexture2D* MetalDevice::createTexture2D(const api::Texture2DDescription& description) const
{
    if (description.width == 0 || description.height == 0)
        return nullptr; // a texture of no pixels cannot be made on Metal
    if (!isTextureFormatSupported(description.format))
        return nullptr;
    return new MetalTexture2D(this, description);
}

api::IDevice::ImageData MetalDevice::readImageData(const api::ITexture2D* texture) const
{
    ImageData data;
    const auto* metal = dynamic_cast<const MetalTexture2D*>(texture);
    if (!metal || !metal->getNative())
        return data;
    data.width = metal->getWidth();
    data.height = metal->getHeight();
    data.format = api::TextureFormatRGBA8;
    data.pixels = metal->getNative()->readRGBA();
    return data;
}

void MetalDevice::destroyTexture2D(api::ITexture2D* texture) const
{
    releaseResource(texture);
}

void MetalDevice::destroyRenderTarget(api::IImage* image) const
{
    releaseResource(image);
}

void MetalDevice::destroyFramebuffer(api::IFramebuffer* framebuffer) const
{
    releaseResource(framebuffer);
}

api::IVertexLayout* MetalDevice::createVertexLayout(const api::VertexLayoutElement* elements, std::size_t count,
                                                    const api::IEffectPass*) const
{
    std::lock_guard lock(m_streamMutex);
    for (const auto& layout : m_vertexLayouts) {
        if (layout->equals(elements, count))
            return layout.get();
    }
    m_vertexLayouts.push_back(std::make_unique<MetalVertexLayout>(elements, count));
    return m_vertexLayouts.back().get();
}

std::size_t MetalDevice::vertexLayoutCount() const
{
    std::lock_guard lock(m_streamMutex);
    return m_vertexLayouts.size();
}

api::IStreamSource* MetalDevice::createStreamSource(const api::IVertexLayout* layout,
                                                    const api::IBuffer* const* buffers, std::size_t count) const
{
    const auto* metalLayout = dynamic_cast<const MetalVertexLayout*>(layout);
    std::lock_guard lock(m_streamMutex);
    for (MetalVertexArrayObject* source : m_streamSources) {
        // A source whose last reference just went is not handed out again.
        if (source->equals(metalLayout, buffers, count) && source->tryRetain())
            return source;
    }
    std::vector<const api::IBuffer*> list(buffers, buffers + (buffers ? count : 0));
    auto* source = new MetalVertexArrayObject(this, metalLayout, std::move(list));
    m_streamSources.push_back(source);
    return source;
}

void MetalDevice::streamSourceDestroyed(const MetalVertexArrayObject* source) const
{
    std::lock_guard lock(m_streamMutex);
    std::erase(m_streamSources, source);
}

void MetalDevice::destroyStreamSource(api::IStreamSource* streamSource) const
{
    releaseResource(streamSource);
}

api::IDeviceQueue* MetalDevice::createRenderQueue() const
{
    if (m_queue)
        return nullptr;
    m_queue = std::make_unique<MetalDeviceQueue>(const_cast<MetalDevice*>(this));
    return m_queue.get();
}

void MetalDevice::destroyRenderQueue() const
{
    m_queue.reset();
}

api::ICommandBufferBuilder* MetalDevice::createCommandBufferBuilder() const
{
    return new MetalCommandBufferBuilder(this);
}

void MetalDevice::destroyCommandBufferBuilder(api::ICommandBufferBuilder* builder) const
{
    delete builder;
}

void MetalDevice::registerDeviceStateListener(api::IDeviceStateListener* listener)
{
    m_listeners.add(listener);
}

void MetalDevice::removeDeviceStateListener(api::IDeviceStateListener* listener)
{
    m_listeners.remove(listener);
}

MetalCommandBuffer* MetalDevice::allocateCommandBuffer() const
{
    std::lock_guard lock(m_registryLock);
    for (const auto& buffer : m_commandBuffers) {
        if (!buffer->isInUse()) {
            buffer->setInUse();
            return buffer.get();
        }
    }
    m_commandBuffers.push_back(std::make_unique<MetalCommandBuffer>(this));
    m_commandBuffers.back()->setInUse();
    return m_commandBuffers.back().get();
}

void MetalDevice::registerResource(MetalResource* resource, bool) const
{
    std::lock_guard lock(m_registryLock);
    m_resources.push_back(resource);
}

void MetalDevice::destroyResource(const MetalResource* resource) const
{
    if (std::this_thread::get_id() != m_frameThread) {
        // Deleting tells the immediate context, which only the frame thread may touch.
        std::lock_guard lock(m_registryLock);
        m_cleanupQueue.push_back(resource);
        return;
    }
    {
        std::lock_guard lock(m_registryLock);
        auto found = std::find(m_resources.begin(), m_resources.end(), resource);
        if (found == m_resources.end())
            return; // already taken by the device's own destruction
        m_resources.erase(found);
    }
    delete resource;
}

void MetalDevice::processCleanupQueueu() const
{
    std::vector<const MetalResource*> queued;
    {
        std::lock_guard lock(m_registryLock);
        queued.swap(m_cleanupQueue);
    }
    for (const MetalResource* resource : queued)
        destroyResource(resource);
}

std::size_t MetalDevice::resourceCount() const
{
    std::lock_guard lock(m_registryLock);
    return m_resources.size();
}

void MetalDevice::processDeviceRestored()
{
    m_context.reset();
    m_context = std::make_unique<MetalContext>(this);
    m_listeners.notify([this](api::IDeviceStateListener* listener) { listener->deviceRestored(this); });
}

} // namespace F2::renderer::Metal
