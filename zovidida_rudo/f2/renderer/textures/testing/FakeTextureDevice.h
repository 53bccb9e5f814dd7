#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "f2/renderer/testing/RecordingDevice.h"
#include "f2/renderer/api/Resources.h"

namespace F2::renderer::testing {

// A texture that keeps its pixels in memory so tests can read back what was uploaded.
class FakeTexture : public api::ITexture2D {
public:
    explicit FakeTexture(const api::Texture2DDescription& description);

    std::uint32_t getResourceType() const override { return 3; }
    bool isFullyManaged() const override { return false; }
    void registerResourceStateListener(api::IResourceStateListener* listener) override { listeners.insert(listener); }
    void removeResourceStateListener(api::IResourceStateListener* listener) override { listeners.erase(listener); }
    std::uint32_t getWidth() const override { return m_description.width; }
    std::uint32_t getHeight() const override { return m_description.height; }
    api::TextureFormat getImageFormat() const override { return m_description.format; }
    const api::Texture2DDescription& getDescription() const override { return m_description; }
    bool update(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                const void* data, std::uint32_t rowLength) override;

    // Bytes of the texel at (x, y).
    std::vector<std::uint8_t> texel(std::uint32_t x, std::uint32_t y) const;
    // Wipes the pixels and tells every listener the content came back empty.
    void loseAndRestore();

    std::uint32_t bytesPerPixel = 4;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> initialData;
    int updates = 0;
    bool refuseUpdates = false;
    std::set<api::IResourceStateListener*> listeners;

private:
    api::Texture2DDescription m_description;
};

// A device that makes FakeTextures, with a settable maximum texture size and BC7 support.
class FakeTextureDevice : public RecordingDevice {
public:
    FakeTextureDevice() : RecordingDevice(nullptr) { capabilities.maxTextureSize = 16384; }

    const api::DeviceCapabilities& getDeviceCapabilities() const override { return capabilities; }
    bool isTextureFormatSupported(api::TextureFormat format) const override
    {
        return format == api::TextureFormatBC7 ? supportsBC7 : true;
    }
    api::ITexture2D* createTexture2D(const api::Texture2DDescription& description) const override;
    void destroyTexture2D(api::ITexture2D* texture) const override;

    api::DeviceCapabilities capabilities{};
    bool supportsBC7 = false;
    mutable std::vector<std::unique_ptr<FakeTexture>> live;
    mutable int created = 0;
    mutable int destroyed = 0;
};

} // namespace F2::renderer::testing
