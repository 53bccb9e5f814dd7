#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "f2/media/players/MediaRenderBackend.h"

namespace F2::media::testing {

// A texture that keeps its pixels in memory (4 bytes a pixel for RGBA8, 1 otherwise).
class FakeTexture2D : public renderer::api::ITexture2D {
public:
    explicit FakeTexture2D(const renderer::api::Texture2DDescription& description);

    std::uint32_t getResourceType() const override { return 3; }
    bool isFullyManaged() const override { return true; }
    void registerResourceStateListener(renderer::api::IResourceStateListener*) override {}
    void removeResourceStateListener(renderer::api::IResourceStateListener*) override {}
    std::uint32_t getWidth() const override { return m_description.width; }
    std::uint32_t getHeight() const override { return m_description.height; }
    renderer::api::TextureFormat getImageFormat() const override { return m_description.format; }
    const renderer::api::Texture2DDescription& getDescription() const override { return m_description; }
    bool update(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                const void* data, std::uint32_t rowLength) override;

    std::vector<std::uint8_t> pixels;
    int updates = 0;

private:
    renderer::api::Texture2DDescription m_description;
};

// Records what the players ask of the renderer; installs itself while it lives.
class FakeMediaRenderBackend : public IMediaRenderBackend {
public:
    struct Blit {
        const renderer::api::ITexture2D* texture;
        rect_t<float> destination;
        rect_t<unsigned> source;
    };

    FakeMediaRenderBackend();
    ~FakeMediaRenderBackend() override;

    renderer::api::ITexture2D* createTexture2D(const renderer::api::Texture2DDescription& description) override;
    void destroyTexture2D(renderer::api::ITexture2D* texture) override;
    void blitTexture(renderer::Canvas* canvas, const renderer::api::ITexture2D* texture,
                     const rect_t<float>& destination, const rect_t<unsigned>& source) override;

    std::vector<std::unique_ptr<FakeTexture2D>> live;
    std::vector<renderer::api::Texture2DDescription> created;
    int destroyed = 0;
    std::vector<Blit> blits;
};

} // namespace F2::media::testing
