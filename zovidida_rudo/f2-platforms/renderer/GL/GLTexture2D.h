#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "f2-platforms/renderer/GL/GLImage.h"
#include "f2-platforms/renderer/GL/GLTextureFormat.h"
#include "mv/system/MemoryMap.h"

namespace F2::renderer::GL {

class GLSamplerState;

struct MipLevelData {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rowPitch = 0; // bytes: the region size divided by the level height
    std::uint32_t bitsPerPixel = 0;
    F2::MemoryMap memory;       // area-size(width, height) bytes, zero-filled

    std::uint8_t* bytes() const { return static_cast<std::uint8_t*>(memory.getMappedPointer()); }
    std::uint64_t size() const { return memory.getMappedPointer() ? memory.getMappedSize() : 0; }
};

// The CPU copy of a managed texture: every level, and which of them GL has not seen yet.
class GLTexture2DStorage {
public:
    GLTexture2DStorage(std::uint32_t width, std::uint32_t height, const GLTextureFormat& format,
                       std::uint32_t levels);

    std::size_t levelCount() const { return m_levels.size(); }
    MipLevelData& level(std::size_t i) { return m_levels[i]; }
    bool isDirty(std::size_t i) const { return m_dirty[i]; }
    bool anyDirty() const;
    void setDirty(std::size_t i, bool dirty) { m_dirty[i] = dirty; }
    void markAllDirty();

private:
    std::vector<MipLevelData> m_levels;
    std::vector<bool> m_dirty;
};

// A 2D texture. Managed textures (those that keep a CPU copy) collect updates in the copy and
// upload them at flush; the others upload at once.
//
// Threads: the render thread.
class GLTexture2D final : public GLImageBase<api::ITexture2D> {
public:
    GLTexture2D(const BaseGLDevice* device, const api::Texture2DDescription& description);
    ~GLTexture2D() override;

    // IResource / GLResource
    std::uint32_t getResourceType() const override { return 3; }
    bool isFullyManaged() const override { return m_managed; }
    void labelResource(const GLDebugInterface& debugInterface, const std::string& label) const override;
    bool isDirty() const override;
    void flush() override;
    void onContextLost() override;
    void onContextRestored() override;

    // IImage / ITexture2D
    bool bindAsReadTarget(unsigned unit) const override;
    bool update(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                const void* data, std::uint32_t rowLength) override;
    std::uint32_t getWidth() const override { return m_description.width; }
    std::uint32_t getHeight() const override { return m_description.height; }
    api::TextureFormat getImageFormat() const override { return m_description.format; }
    const api::Texture2DDescription& getDescription() const override { return m_description; }
    void attachToBoundFramebuffer(unsigned attachment) override;

    unsigned getName() const { return m_name; }
    const GLTextureFormat& getFormat() const { return m_format; }
    std::uint64_t getTotalSize() const { return m_totalSize; }
    const GLSamplerState* getRecordedSamplerState() const { return m_samplerState; }
    void setRecordedSamplerState(const GLSamplerState* state) { m_samplerState = state; }
    GLTexture2DStorage* getStorage() const { return m_storage.get(); }

    // floor(log2(max(width, height))) + 1: the most levels a texture of that size has.
    static std::uint32_t maxMipLevels(std::uint32_t width, std::uint32_t height);

private:
    void recreateTexture();
    void removeStatistics();

    api::Texture2DDescription m_description;
    const GLSamplerState* m_samplerState = nullptr;
    std::unique_ptr<GLTexture2DStorage> m_storage;
    unsigned m_name = 0;
    const GLTextureFormat& m_format;
    std::uint64_t m_totalSize = 0;
    bool m_managed = false;
};

} // namespace F2::renderer::GL
