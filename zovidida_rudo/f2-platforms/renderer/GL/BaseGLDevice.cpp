#include "f2-platforms/renderer/GL/BaseGLDevice.h"

#include <algorithm>
#include <climits>

#include "f2-platforms/renderer/GL/GLBuffer.h"
#include "f2-platforms/renderer/GL/GLCommandBuffer.h"
#include "f2-platforms/renderer/GL/GLCommandBufferBuilder.h"
#include "f2-platforms/renderer/GL/GLContext.h"
#include "f2-platforms/renderer/GL/GLDebugInterface.h"
#include "f2-platforms/renderer/GL/GLEffect.h"
#include "f2-platforms/renderer/GL/GLEffectPass.h"
#include "f2-platforms/renderer/GL/GLFramebuffer.h"
#include "f2-platforms/renderer/GL/GLResource.h"
#include "f2-platforms/renderer/GL/GLTexture2D.h"
#include "mv/data/MVDataSource.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::GL {

namespace {

template <typename T>
bool removeSwapped(std::vector<T*>& list, T* item)
{
    auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end())
        return false;
    *found = list.back();
    list.pop_back();
    return true;
}

} // namespace

BaseGLDevice::BaseGLDevice(API api, GLFunctions&& functions)
    : m_functions(std::move(functions)), m_api(api), m_renderThread(std::this_thread::get_id())
{
    m_features.fullTextureUploads = true;
    m_features.fullBufferUploads = true;
    m_capabilities.sizedTextureFormats = true;

    m_debugInterface = std::make_unique<GLDebugInterface>(this);
    m_context = std::make_unique<GLContext>(this);
    // Files come through the resource source that whoever owns the archive sets later.
    m_effectLoader = std::make_unique<shared::EffectLoader>(
        this, this, [this](const std::string& name) -> std::shared_ptr<MVDataSource> {
            return m_resourceOpener ? m_resourceOpener(name) : nullptr;
        });

    m_extensions = ReadGLExtensions(m_functions);
    detectTextureFormats();
    detectGenericDeviceCapabilities();
}

BaseGLDevice::~BaseGLDevice()
{
    destroyAllResources();
    m_shaderCache.clear();
    m_queue.reset();
    m_commandBuffers.clear();
    m_vertexLayouts.clear();
    m_streamSources.clear();
    m_effects.clear();
    m_effectLoader.reset();
    m_listeners = {};
    m_context.reset();
    m_debugInterface.reset();
    // The members then go in reverse order of declaration: the caches as rasterizer, sampler,
    // depth-stencil, blend, and the entry points with their loader last.
}

void BaseGLDevice::destroyAllResources()
{
    std::lock_guard destruction(m_destructionMutex);
    // The destroying thread has the context current: last releases from here on delete at once.
    m_renderThread.store(std::this_thread::get_id(), std::memory_order_release);
    {
        std::lock_guard lock(m_registryLock);
        m_pendingDeletion.insert(m_pendingDeletion.end(), m_deferredDeletion.begin(), m_deferredDeletion.end());
        m_deferredDeletion.clear();
    }
    deletePending();
    // Newest first: a framebuffer registers after the images it holds, so it gives its
    // references back while they are still alive. A resource whose last reference goes
    // meanwhile is deleted through destroyResource and leaves the lists there, so each is
    // deleted exactly once. Sampler states belong to their cache.
    for (;;) {
        GLResource* victim = nullptr;
        {
            std::lock_guard lock(m_registryLock);
            for (auto it = m_trackedResources.rbegin(); it != m_trackedResources.rend(); ++it) {
                if (!dynamic_cast<GLSamplerState*>(*it)) {
                    victim = *it;
                    break;
                }
            }
            if (!victim)
                break;
            removeSwapped(m_trackedResources, victim);
            removeSwapped(m_resources, victim);
        }
        delete victim;
    }
    deletePending();
}

bool BaseGLDevice::onRenderThread() const
{
    return std::this_thread::get_id() == m_renderThread.load(std::memory_order_acquire);
}

bool BaseGLDevice::isTextureFormatSupported(api::TextureFormat format) const
{
    return format < api::TextureFormatCount && m_capabilities.textureFormats[format];
}

GLBlendState* BaseGLDevice::getGLBlendState(const api::BlendStateDescription& description) const
{
    return m_blendStates.get(description, this);
}

GLDepthStencilState* BaseGLDevice::getGLDepthStencilState(const api::DepthStencilStateDescription& description) const
{
    return m_depthStencilStates.get(description, this);
}

GLRasterizerState* BaseGLDevice::getGLRasterizerState(const api::RasterizerStateDescription& description) const
{
    return m_rasterizerStates.get(description, this);
}

GLSamplerState* BaseGLDevice::getGLSamplerState(const api::SamplerStateDescription& description) const
{
    return m_samplerStates.get(description, this);
}

api::IBlendState* BaseGLDevice::getBlendState(const api::BlendStateDescription& description) const
{
    return getGLBlendState(description);
}

api::IDepthStencilState* BaseGLDevice::getDepthStencilState(const api::DepthStencilStateDescription& description) const
{
    return getGLDepthStencilState(description);
}

api::IRasterizerState* BaseGLDevice::getRasterizerState(const api::RasterizerStateDescription& description) const
{
    return getGLRasterizerState(description);
}

api::ISamplerState* BaseGLDevice::getSamplerState(const api::SamplerStateDescription& description) const
{
    return getGLSamplerState(description);
}

void BaseGLDevice::prepareForCreation() const
{
    if (onRenderThread())
        processDeferredDeletions();
}

api::IBuffer* BaseGLDevice::createBuffer(const api::BufferDescription& description) const
{
    prepareForCreation();
    GLBuffer* buffer = nullptr;
    if (description.bufferType == api::BufferTypeConstant &&
        (!m_functions.glBindBufferBase || !m_functions.glUniformBlockBinding))
        buffer = GLEmulatedBufferObject::Create(this, description);
    else
        buffer = GLVertexBufferObject::Create(this, description);
    if (!buffer)
        F2::GetLogger()->error("Refused a buffer of {} bytes: beyond what the device can hold", description.size);
    return buffer;
}

api::ITexture2D* BaseGLDevice::createTexture2D(const api::Texture2DDescription& description) const
{
    prepareForCreation();
    const auto limit = static_cast<std::uint64_t>(std::max(m_capabilities.maxTextureSize, 0));
    const GLTextureFormat& format =
        GLTextureFormat::GetGLFormat(description.format, m_api, m_capabilities.sizedTextureFormats);
    // GL takes a level's byte size as a signed 32-bit count; level 0 is the largest.
    if ((limit != 0 && (description.width > limit || description.height > limit)) ||
        format.areaSize64(description.width, description.height) > static_cast<std::uint64_t>(INT_MAX)) {
        F2::GetLogger()->error("Refused a texture of {}x{}: beyond the device limit of {}", description.width,
                               description.height, limit);
        return nullptr;
    }
    return new GLTexture2D(this, description);
}

api::IImage* BaseGLDevice::createMultisampledRenderTarget(const api::Texture2DDescription& description,
                                                          std::size_t samples) const
{
    if (samples > 1 && !m_functions.glRenderbufferStorageMultisample)
        return nullptr;
    prepareForCreation();
    const auto limit = static_cast<std::uint64_t>(std::max(m_capabilities.maxTextureSize, 0));
    if ((limit != 0 && (description.width > limit || description.height > limit)) || samples > 0xFFFF) {
        F2::GetLogger()->error("Refused a render target of {}x{}: beyond the device limit of {}", description.width,
                               description.height, limit);
        return nullptr;
    }
    return new GLRenderbuffer(this, description, static_cast<unsigned>(samples));
}

api::IImage* BaseGLDevice::createRenderTarget(const api::Texture2DDescription& description) const
{
    return createMultisampledRenderTarget(description, 0);
}

api::IFramebuffer* BaseGLDevice::createFramebuffer(const api::FramebufferDescription& description) const
{
    prepareForCreation();
    auto* framebuffer = new GLFramebuffer(this, description);
    if (framebuffer->getName() == 0) {
        framebuffer->release();
        return nullptr;
    }
    return framebuffer;
}

void BaseGLDevice::destroyBuffer(api::IBuffer* buffer) const
{
    if (auto* resource = dynamic_cast<GLResource*>(buffer))
        resource->release();
}

void BaseGLDevice::destroyTexture2D(api::ITexture2D* texture) const
{
    if (auto* resource = dynamic_cast<GLResource*>(texture))
        resource->release();
}

void BaseGLDevice::destroyRenderTarget(api::IImage* image) const
{
    if (auto* resource = dynamic_cast<GLResource*>(image))
        resource->release();
}

void BaseGLDevice::destroyFramebuffer(api::IFramebuffer* framebuffer) const
{
    if (auto* resource = dynamic_cast<GLResource*>(framebuffer))
        resource->release();
}

api::IEffect* BaseGLDevice::createEffect(const std::string& fileName, const api::EffectDefinitions& definitions) const
{
    prepareForCreation();
    {
        std::lock_guard lock(m_registryLock);
        for (GLEffect* effect : m_effects) {
            if (effect->getFileName() == fileName && effect->getDefinitions().sameDefinitions(definitions)) {
                effect->retain();
                return effect;
            }
        }
    }
    auto* effect = new GLEffect(this, fileName, definitions);
    if (!effect->isLoaded()) {
        // Nothing refers to it: give it back now rather than keep it until the device goes.
        effect->release();
        return nullptr;
    }
    std::lock_guard lock(m_registryLock);
    m_effects.push_back(effect);
    return effect;
}

std::unique_ptr<shared::EffectPass> BaseGLDevice::createEffectPass(const std::string& name,
                                                                   const api::EffectDefinitions& definitions)
{
    return std::make_unique<GLEffectPass>(this, name, definitions);
}

void BaseGLDevice::setResourceSource(ResourceOpener opener)
{
    m_resourceOpener = std::move(opener);
    setShaderSource([this](const std::string& path) -> std::optional<std::string> {
        std::shared_ptr<MVDataSource> source = m_resourceOpener ? m_resourceOpener(path) : nullptr;
        if (!source)
            return std::nullopt;
        return shared::EffectLoader::ReadWhole(*source);
    });
}

std::optional<std::string> BaseGLDevice::loadShaderSource(const std::string& path) const
{
    if (!m_shaderSource)
        return std::nullopt;
    return m_shaderSource(path);
}

GLCommandBuffer* BaseGLDevice::allocateCommandBuffer() const
{
    std::lock_guard lock(m_registryLock);
    for (GLCommandBuffer& buffer : m_commandBuffers) {
        if (!buffer.isInUse()) {
            buffer.setInUse();
            return &buffer;
        }
    }
    GLCommandBuffer& buffer = m_commandBuffers.emplace_back(this);
    buffer.setInUse();
    return &buffer;
}

std::size_t BaseGLDevice::getCommandBufferPoolSize() const
{
    std::lock_guard lock(m_registryLock);
    return m_commandBuffers.size();
}

void BaseGLDevice::destroyEffect(api::IEffect* effect) const
{
    if (auto* resource = dynamic_cast<GLResource*>(effect))
        resource->release();
}

api::IVertexLayout* BaseGLDevice::createVertexLayout(const api::VertexLayoutElement* elements, std::size_t count,
                                                     const api::IEffectPass* pass) const
{
    GLVertexLayout candidate(elements, count, pass);
    std::lock_guard lock(m_registryLock);
    for (GLVertexLayout& layout : m_vertexLayouts) {
        if (layout == candidate)
            return &layout;
    }
    return &m_vertexLayouts.emplace_back(std::move(candidate));
}

api::IStreamSource* BaseGLDevice::createStreamSource(const api::IVertexLayout* layout,
                                                     const api::IBuffer* const* buffers, std::size_t count) const
{
    prepareForCreation();
    const auto* glLayout = dynamic_cast<const GLVertexLayout*>(layout);
    if (!glLayout)
        return nullptr;
    {
        std::lock_guard lock(m_registryLock);
        for (GLVertexArrayObject* source : m_streamSources) {
            const std::vector<const api::IBuffer*>& held = source->getBuffers();
            if (source->getLayout() == glLayout && held.size() == count &&
                std::equal(held.begin(), held.end(), buffers)) {
                source->retain();
                return source;
            }
        }
    }
    std::vector<const api::IBuffer*> list(buffers, buffers + count);
    auto* source = new GLVertexArrayObject(this, glLayout, std::move(list));
    std::lock_guard lock(m_registryLock);
    m_streamSources.push_back(source);
    return source;
}

void BaseGLDevice::destroyStreamSource(api::IStreamSource* streamSource) const
{
    if (auto* resource = dynamic_cast<GLResource*>(streamSource))
        resource->release();
}

api::IDeviceQueue* BaseGLDevice::createRenderQueue() const
{
    if (m_queue)
        return nullptr;
    m_queue = std::make_unique<GLDeviceQueue>(const_cast<BaseGLDevice*>(this));
    return m_queue.get();
}

void BaseGLDevice::destroyRenderQueue() const
{
    m_queue.reset();
}

api::ICommandBufferBuilder* BaseGLDevice::createCommandBufferBuilder() const
{
    return new GLCommandBufferBuilder(this);
}

void BaseGLDevice::destroyCommandBufferBuilder(api::ICommandBufferBuilder* builder) const
{
    delete builder;
}

api::IDebugInterface* BaseGLDevice::getDebugInterface() const
{
    return m_debugInterface.get();
}

void BaseGLDevice::registerDeviceStateListener(api::IDeviceStateListener* listener)
{
    m_listeners.add(listener);
}

void BaseGLDevice::removeDeviceStateListener(api::IDeviceStateListener* listener)
{
    m_listeners.remove(listener);
}

void BaseGLDevice::registerResource(GLResource* resource, bool tracked) const
{
    std::lock_guard lock(m_registryLock);
    m_resources.push_back(resource);
    if (tracked)
        m_trackedResources.push_back(resource);
}

void BaseGLDevice::destroyResource(GLResource* resource) const
{
    if (!onRenderThread()) {
        // GL objects can only be deleted with the context current: the render thread drains this.
        std::lock_guard lock(m_registryLock);
        if (removeSwapped(m_resources, resource)) {
            removeSwapped(m_trackedResources, resource);
            m_deferredDeletion.push_back(resource);
        }
        return;
    }
    std::lock_guard destruction(m_destructionMutex);
    {
        std::lock_guard lock(m_registryLock);
        if (removeSwapped(m_resources, resource)) {
            m_pendingDeletion.push_back(resource);
            removeSwapped(m_trackedResources, resource);
        }
    }
    deletePending();
}

void BaseGLDevice::deletePending() const
{
    // A destructor may hand further resources to destroyResource (a framebuffer giving back its
    // attachments); each such nested call deletes its own batch, so take the list out first.
    for (;;) {
        std::vector<GLResource*> batch;
        {
            std::lock_guard lock(m_registryLock);
            batch.swap(m_pendingDeletion);
        }
        if (batch.empty())
            return;
        for (GLResource* resource : batch)
            delete resource;
    }
}

void BaseGLDevice::processDeferredDeletions() const
{
    std::lock_guard destruction(m_destructionMutex);
    {
        std::lock_guard lock(m_registryLock);
        if (m_deferredDeletion.empty())
            return;
        m_pendingDeletion.insert(m_pendingDeletion.end(), m_deferredDeletion.begin(), m_deferredDeletion.end());
        m_deferredDeletion.clear();
    }
    deletePending();
}

std::size_t BaseGLDevice::getDeferredDeletionCount() const
{
    std::lock_guard lock(m_registryLock);
    return m_deferredDeletion.size();
}

void BaseGLDevice::effectDestroyed(GLEffect* effect) const
{
    std::lock_guard lock(m_registryLock);
    removeSwapped(m_effects, effect);
}

void BaseGLDevice::VAODestroyed(GLVertexArrayObject* streamSource) const
{
    std::lock_guard lock(m_registryLock);
    removeSwapped(m_streamSources, streamSource);
}

unsigned BaseGLDevice::getCachedShader(const std::string& path, const api::EffectDefinitions& definitions) const
{
    for (const ShaderCacheEntry& entry : m_shaderCache) {
        if (entry.path == path && entry.definitions.sameDefinitions(definitions))
            return entry.shader;
    }
    return ShaderNotFound;
}

void BaseGLDevice::addCachedShader(const std::string& path, const api::EffectDefinitions& definitions,
                                   unsigned shader) const
{
    m_shaderCache.push_back(ShaderCacheEntry{path, definitions, shader});
}

void BaseGLDevice::reloadShaders() const
{
    for (const ShaderCacheEntry& entry : m_shaderCache) {
        if (m_functions.glDeleteShader)
            m_functions.glDeleteShader(entry.shader);
    }
    m_shaderCache.clear();
    std::vector<GLEffect*> effects;
    {
        std::lock_guard lock(m_registryLock);
        effects = m_effects;
    }
    for (GLEffect* effect : effects)
        effect->loadEffect();
}

void BaseGLDevice::processDeviceLost()
{
    F2::GetLogger()->critical("OpenGL context lost");
    // What other threads gave back still holds names of this context: delete them while it is
    // current.
    processDeferredDeletions();
    std::vector<GLResource*> tracked;
    {
        std::lock_guard lock(m_registryLock);
        tracked = m_trackedResources;
    }
    for (GLResource* resource : tracked)
        resource->handleContextLost();
    m_listeners.notify([this](api::IDeviceStateListener* listener) { listener->deviceLost(this); });
    m_context.reset();
    m_shaderCache.clear();
}

void BaseGLDevice::processDeviceRestored()
{
    F2::GetLogger()->error("OpenGL context restored. Reloading resources...");
    m_renderThread.store(std::this_thread::get_id(), std::memory_order_release);
    m_context.reset();
    m_context = std::make_unique<GLContext>(this);
    m_listeners.notify([this](api::IDeviceStateListener* listener) { listener->deviceRestored(this); });
    std::vector<GLResource*> tracked;
    {
        std::lock_guard lock(m_registryLock);
        tracked = m_trackedResources;
    }
    for (GLResource* resource : tracked)
        resource->handleContextRestored();
}

void BaseGLDevice::detectTextureFormats()
{
    auto& formats = m_capabilities.textureFormats;
    const auto offers = [this](const char* name) { return HasGLExtension(m_extensions, name); };
    formats.fill(false);
    for (int i = 1; i <= 13; ++i)
        formats[i] = true;
    formats[14] = false;
    formats[15] = offers("OES_compressed_ETC1_RGB8_texture") || offers("WEBGL_compressed_texture_etc1");
    const char* etc2[] = {
        "OES_compressed_ETC2_RGB8_texture",       "OES_compressed_ETC2_RGBA8_texture",
        "OES_compressed_ETC2_punchthroughA_RGBA8_texture", "OES_compressed_EAC_R11_unsigned_texture",
        "OES_compressed_EAC_R11_signed_texture",  "OES_compressed_EAC_RG11_unsigned_texture",
        "OES_compressed_EAC_RG11_signed_texture",
    };
    for (int i = 0; i < 7; ++i)
        formats[16 + i] = offers("ARB_ES3_compatibility") || offers(etc2[i]);
    for (int i = 23; i <= 25; ++i)
        formats[i] = offers("ATI_texture_compression_atitc");
    for (int i = 26; i <= 28; ++i)
        formats[i] = offers("EXT_texture_compression_s3tc") || offers("WEBGL_compressed_texture_s3tc");
    for (int i = 29; i <= 30; ++i)
        formats[i] = offers("ARB_texture_compression") || offers("EXT_texture_compression_rgtc");
    for (int i = 31; i <= 32; ++i)
        formats[i] = offers("ARB_texture_compression_bptc") || offers("EXT_texture_compression_bptc");
    for (int i = 33; i <= 35; ++i)
        formats[i] = offers("IMG_texture_compression_pvrtc") || offers("WEBGL_compressed_texture_pvrtc");
    for (int i = 36; i <= 38; ++i)
        formats[i] = offers("IMG_texture_compression_pvrtc2");
    const bool core3 = m_api == APIOpenGL3;
    for (int i = 39; i <= 42; ++i)
        formats[i] = core3 || offers("ARB_texture_float") || offers("OES_texture_half_float");
    for (int i = 43; i <= 46; ++i)
        formats[i] = core3 || offers("ARB_texture_float") || offers("OES_texture_float");
}

void BaseGLDevice::detectGenericDeviceCapabilities()
{
    const GLFunctions& f = m_functions;
    const auto query = [&](GLenum name, std::int32_t& out) {
        GLint value = 0;
        f.glGetIntegerv(name, &value);
        // A rejected query leaves the value unwritten; drain the error so it is not blamed on
        // the next call.
        if (f.glGetError && f.glGetError() != GL_NO_ERROR)
            value = 0;
        out = value;
    };
    query(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, m_capabilities.maxAnisotropy);
    query(GL_MAX_TEXTURE_SIZE, m_capabilities.maxTextureSize);
    query(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, m_capabilities.maxVertexTextureUnits);
    query(GL_MAX_TEXTURE_IMAGE_UNITS, m_capabilities.maxTextureUnits);
    query(GL_MAX_VERTEX_ATTRIBS, m_capabilities.maxVertexAttributes);
    m_capabilities.reservedLimit = 2147483647u;
    m_capabilities.maxColorAttachments = 1;
    m_capabilities.maxVertexTextureUnits = std::min(m_capabilities.maxVertexTextureUnits, 32);
    m_capabilities.maxTextureUnits = std::min(m_capabilities.maxTextureUnits, 32);

    const auto offers = [this](const char* name) { return HasGLExtension(m_extensions, name); };
    const bool es2 = m_api == APIES2 || m_api == APIES2Alternate;
    const bool core = m_api == APIOpenGL3 || m_api == APIES3;
    api::DeviceFeatures& d = m_features;
    d.flippedRenderTargets = true;
    d.separateBlend = f.glBlendFuncSeparate && f.glBlendEquationSeparate;
    d.floatTextures = m_capabilities.textureFormats[43];
    d.halfFloatTextures = m_capabilities.textureFormats[39];
    d.anisotropicFiltering = true;
    d.reservedA = true;
    d.drawBuffers = offers("ARB_draw_buffers");
    d.depthTextures = offers("depth_texture") || core;
    d.packedDepthStencil = offers("packed_depth_stencil");
    d.discardFramebuffer = m_api == APIES3 || offers("EXT_discard_framebuffer") || offers("ARB_invalidate_subdata");
    d.pixelBufferObjects = offers("GL_ARB_pixel_buffer_object");
    d.standardDerivatives = es2 ? offers("OES_standard_derivatives") : true;
    d.halfFloatVertexAttributes = core || offers("vertex_half_float");
    d.multisampledFramebuffers = core || offers("framebuffer_multisample");
    d.texture3D = es2 ? offers("OES_texture_3D") : true;
    d.reservedB = !es2;
    d.levelOfDetailParameters = true;
    d.separateStencil = f.glStencilFuncSeparate != nullptr;
    d.reservedC = false;

    const auto* glsl = f.glGetString ? reinterpret_cast<const char*>(f.glGetString(GL_SHADING_LANGUAGE_VERSION))
                                     : nullptr;
    m_capabilities.shadingLanguage330 = ParseShadingLanguageVersion(glsl) >= 330;
}

} // namespace F2::renderer::GL
