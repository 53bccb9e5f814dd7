#include "f2-platforms/renderer/GL/GLTexture2D.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstring>

#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2-platforms/renderer/GL/GLContext.h"
#include "f2-platforms/renderer/GL/GLDebugInterface.h"
#include "f2-platforms/renderer/GL/GLRenderStates.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::GL {

namespace {

std::uint32_t levelExtent(std::uint32_t size, std::uint32_t level)
{
    return level >= 32 ? 1 : std::max(1u, size >> level);
}

bool isPowerOfTwo(std::uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// GL's initial texture parameters, so the first bind with a different sampler rewrites them.
api::SamplerStateDescription initialTextureParameters()
{
    api::SamplerStateDescription d;
    d.minFilter = api::TextureFilterNearestMipmapLinear;
    d.magFilter = api::TextureFilterLinear;
    d.wrapU = d.wrapV = d.wrapW = api::TextureWrapRepeat;
    d.lodBias = 0.0f;
    d.minLod = 0.0f;
    d.maxLod = FLT_MAX;
    d.anisotropy = 1;
    return d;
}

} // namespace

GLTexture2DStorage::GLTexture2DStorage(std::uint32_t width, std::uint32_t height, const GLTextureFormat& format,
                                       std::uint32_t levels)
{
    m_levels.resize(levels);
    m_dirty.assign(levels, false);
    for (std::uint32_t i = 0; i < levels; ++i) {
        MipLevelData& level = m_levels[i];
        level.width = levelExtent(width, i);
        level.height = levelExtent(height, i);
        level.bitsPerPixel = format.bitsPerPixel;
        const std::uint64_t bytes = format.areaSize64(level.width, level.height);
        level.memory = F2::MemoryMap::Create(F2::MemoryMapMode::ReadWrite, bytes);
        // The heap fallback of a refused mapping is not cleared.
        if (level.bytes())
            std::memset(level.bytes(), 0, bytes);
        level.rowPitch = static_cast<std::uint32_t>(bytes / level.height);
    }
}

bool GLTexture2DStorage::anyDirty() const
{
    return std::find(m_dirty.begin(), m_dirty.end(), true) != m_dirty.end();
}

void GLTexture2DStorage::markAllDirty()
{
    std::fill(m_dirty.begin(), m_dirty.end(), true);
}

std::uint32_t GLTexture2D::maxMipLevels(std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t largest = std::max(width, height);
    return largest == 0 ? 1 : static_cast<std::uint32_t>(std::bit_width(largest));
}

GLTexture2D::GLTexture2D(const BaseGLDevice* device, const api::Texture2DDescription& description)
    : GLImageBase(device)
    , m_description(description)
    , m_format(GLTextureFormat::GetGLFormat(description.format, m_device->getAPI(),
                                            m_device->getDeviceCapabilities().sizedTextureFormats))
{
    m_description.mipLevels = std::min(std::max(m_description.mipLevels, 1u),
                                       maxMipLevels(m_description.width, m_description.height));

    const api::DeviceFeatures& features = m_device->getDeviceFeatures();
    if (m_description.keepCopy || (m_description.cpuAccessFlags & 1) != 0)
        m_managed = true;
    else if (!features.fullTextureUploads)
        m_managed = false;
    else
        m_managed = m_description.usage == api::BufferUsageDynamic || m_description.usage == api::BufferUsageStream;
    m_description.keepCopy = m_managed;

    if (m_managed)
        m_storage = std::make_unique<GLTexture2DStorage>(m_description.width, m_description.height, m_format,
                                                         m_description.mipLevels);
    m_samplerState = m_device->getGLSamplerState(initialTextureParameters());
    recreateTexture();
    m_device->registerResource(this, true);
}

GLTexture2D::~GLTexture2D()
{
    if (m_name != 0) {
        gl().glDeleteTextures(1, &m_name);
        removeStatistics();
    }
    if (GLContext* ctx = context())
        ctx->textureDeleted(this);
}

void GLTexture2D::removeStatistics()
{
    const std::uint64_t total = m_totalSize;
    const bool managed = m_managed;
    m_device->updateMetrics([&](api::DeviceMetrics& m) {
        --m.textures;
        m.totalMemory -= total;
        if (managed)
            m.managedMemory -= total;
    });
}

void GLTexture2D::recreateTexture()
{
    const GLFunctions& f = gl();
    GLContext* ctx = context();
    m_name = 0;
    if (!ctx)
        return;
    f.glGenTextures(1, &m_name);
    if (m_name == 0)
        return;
    ctx->bindTexture(0, this);
    m_totalSize = 0;

    const auto* data = static_cast<const std::uint8_t*>(m_description.initialData);
    for (std::uint32_t i = 0; i < m_description.mipLevels; ++i) {
        const std::uint32_t w = levelExtent(m_description.width, i);
        const std::uint32_t h = levelExtent(m_description.height, i);
        ctx->setPixelUnpackAlignment(w, m_format, m_description.rowLength);
        const std::uint64_t size = m_format.areaSize64(w, h);
        const auto width = static_cast<GLsizei>(w);
        const auto height = static_cast<GLsizei>(h);
        if (m_format.compressed) {
            if (data) {
                f.glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), m_format.internalFormat, width, height,
                                         0, static_cast<GLsizei>(size), data);
                data += size;
            }
        } else {
            f.glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(m_format.internalFormat), width,
                           height, 0, m_format.pixelFormat, m_format.dataType, data);
            if (data)
                data += size;
        }
        m_totalSize += size;
    }
    m_description.initialData = nullptr;

    if (!m_device->getDeviceFeatures().nonPowerOfTwoTextures &&
        (!isPowerOfTwo(m_description.width) || !isPowerOfTwo(m_description.height))) {
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }

    const std::uint64_t total = m_totalSize;
    const bool managed = m_managed;
    m_device->updateMetrics([&](api::DeviceMetrics& m) {
        ++m.textures;
        m.totalMemory += total;
        if (managed)
            m.managedMemory += total;
    });
    if (m_storage)
        m_storage->markAllDirty();
}

void GLTexture2D::labelResource(const GLDebugInterface& debugInterface, const std::string& label) const
{
    debugInterface.labelTexture(m_name, label);
}

bool GLTexture2D::bindAsReadTarget(unsigned unit) const
{
    if (GLContext* ctx = context())
        ctx->bindTexture(unit, const_cast<GLTexture2D*>(this));
    return true;
}

void GLTexture2D::attachToBoundFramebuffer(unsigned attachment)
{
    gl().glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, m_name, 0);
}

bool GLTexture2D::update(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                         std::uint32_t height, const void* data, std::uint32_t rowLength)
{
    if (m_description.usage == api::BufferUsageImmutable)
        return false;
    GLContext* ctx = context();
    if (!data) {
        if (ctx) {
            ctx->bindTexture(0, this);
            ctx->setPixelUnpackAlignment(width, m_format, rowLength);
        }
        return true;
    }
    F2::GetLogger()->trace("Performing update of texture {} region {},{}x{},{}. Managed flag is: {}", m_name, x, y,
                           width, height, m_managed);

    if (m_managed) {
        if (level >= m_storage->levelCount())
            return false;
        MipLevelData& target = m_storage->level(level);
        if (!rangeInside(x, width, target.width) || !rangeInside(y, height, target.height) || target.width == 0)
            return false;
        const std::uint64_t rowBytes = std::uint64_t{width} * target.rowPitch / target.width;
        const std::uint64_t start = std::uint64_t{y} * target.rowPitch + std::uint64_t{x} * target.bitsPerPixel / 8;
        if (height > 0 && !rangeInside(start + std::uint64_t{height - 1} * target.rowPitch, rowBytes, target.size()))
            return false;
        const auto* source = static_cast<const std::uint8_t*>(data);
        for (std::uint32_t row = 0; row < height; ++row)
            std::memcpy(target.bytes() + start + std::uint64_t{row} * target.rowPitch, source + row * rowBytes,
                        rowBytes);
        m_storage->setDirty(level, true);
        return true;
    }

    const bool fullUploadsOnly = m_device->getDeviceFeatures().fullTextureUploads;
    const std::uint32_t levelWidth = levelExtent(m_description.width, level);
    const std::uint32_t levelHeight = levelExtent(m_description.height, level);
    const bool fullLevel = x == 0 && y == 0 && width == levelWidth && height == levelHeight;
    if (fullUploadsOnly && !fullLevel)
        return false;
    if (!ctx)
        return false;
    const GLFunctions& f = gl();
    ctx->bindTexture(0, this);
    ctx->setPixelUnpackAlignment(width, m_format, rowLength);
    const auto lvl = static_cast<GLint>(level);
    const auto w = static_cast<GLsizei>(width);
    const auto h = static_cast<GLsizei>(height);
    if (m_format.compressed) {
        const auto size = static_cast<GLsizei>(m_format.areaSize64(width, height));
        if (fullLevel || fullUploadsOnly)
            f.glCompressedTexImage2D(GL_TEXTURE_2D, lvl, m_format.internalFormat, w, h, 0, size, data);
        else
            f.glCompressedTexSubImage2D(GL_TEXTURE_2D, lvl, static_cast<GLint>(x), static_cast<GLint>(y), w, h,
                                        m_format.internalFormat, size, data);
    } else if (fullUploadsOnly) {
        f.glTexImage2D(GL_TEXTURE_2D, lvl, static_cast<GLint>(m_format.internalFormat), w, h, 0, m_format.pixelFormat,
                       m_format.dataType, data);
    } else {
        f.glTexSubImage2D(GL_TEXTURE_2D, lvl, static_cast<GLint>(x), static_cast<GLint>(y), w, h,
                          m_format.pixelFormat, m_format.dataType, data);
    }
    return true;
}

bool GLTexture2D::isDirty() const
{
    return m_managed && m_storage && m_storage->anyDirty();
}

void GLTexture2D::flush()
{
    GLContext* ctx = context();
    if (!m_storage || !ctx)
        return;
    const GLFunctions& f = gl();
    ctx->bindTexture(0, this);
    const bool fullUploadsOnly = m_device->getDeviceFeatures().fullTextureUploads;
    for (std::size_t i = 0; i < m_storage->levelCount(); ++i) {
        if (!m_storage->isDirty(i))
            continue;
        MipLevelData& level = m_storage->level(i);
        ctx->setPixelUnpackAlignment(level.width, m_format, 0);
        const auto lvl = static_cast<GLint>(i);
        const auto w = static_cast<GLsizei>(level.width);
        const auto h = static_cast<GLsizei>(level.height);
        if (m_format.compressed)
            f.glCompressedTexImage2D(GL_TEXTURE_2D, lvl, m_format.internalFormat, w, h, 0,
                                     static_cast<GLsizei>(level.size()), level.bytes());
        else if (fullUploadsOnly)
            f.glTexImage2D(GL_TEXTURE_2D, lvl, static_cast<GLint>(m_format.internalFormat), w, h, 0,
                           m_format.pixelFormat, m_format.dataType, level.bytes());
        else
            f.glTexSubImage2D(GL_TEXTURE_2D, lvl, 0, 0, w, h, m_format.pixelFormat, m_format.dataType, level.bytes());
        m_storage->setDirty(i, false);
    }
}

void GLTexture2D::onContextLost()
{
    if (m_name != 0)
        removeStatistics();
    m_name = 0;
    m_samplerState = nullptr;
}

void GLTexture2D::onContextRestored()
{
    recreateTexture();
}

} // namespace F2::renderer::GL
