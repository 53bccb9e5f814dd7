#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "f2/core/FrameInterfaces.h"
#include "f2/renderer/Canvas.h"

namespace F2::renderer::api {
class IBuffer;
class ICommandBufferBuilder;
} // namespace F2::renderer::api

namespace F2 {

class MVScreen;
class MVFont;
class MVDataSource;

// The renderer's cache of fonts by name (the font library's font manager).
class IFontLoader {
public:
    virtual ~IFontLoader() = default;
    virtual std::shared_ptr<MVFont> getFont(const std::string& name, float size) = 0;
    virtual std::shared_ptr<MVFont> getFallbackFont(const std::string& name, std::shared_ptr<MVDataSource> data,
                                                    float size) = 0;
    virtual void setPixelScaleFactor(float factor) = 0;
};

// The core renderer, one per process through VSingletonHolder<MVRenderer>. It owns the frame's
// canvas; callers draw on that canvas. The frame loop records through its command buffer
// builder and keeps its frame statistics.
//
// Threads: the frame thread.
class MVRenderer {
public:
    MVRenderer();
    ~MVRenderer();

    // The frame's canvas; null until the platform gives the renderer one.
    renderer::Canvas* getCanvas() const { return m_canvas.get(); }
    void setCanvas(std::unique_ptr<renderer::Canvas> canvas);
    // The frame operations of that canvas (clear, shift, flush); null until given.
    IFrameCanvas* getFrameCanvas() const { return m_frameCanvas; }
    void setFrameCanvas(IFrameCanvas* frameCanvas) { m_frameCanvas = frameCanvas; }

    renderer::api::ICommandBufferBuilder* getCommandBufferBuilder() const { return m_builder; }
    void setCommandBufferBuilder(renderer::api::ICommandBufferBuilder* builder) { m_builder = builder; }

    const ITextureLookup* getTextureManager() const { return m_textures; }
    void setTextureManager(const ITextureLookup* textures) { m_textures = textures; }

    MVScreen* getScreen() const;

    // The font manager (not owned); null until the platform gives the renderer one, and then
    // every font request gives null.
    IFontLoader* getFontManager() const { return m_fonts; }
    void setFontManager(IFontLoader* fonts) { m_fonts = fonts; }
    std::shared_ptr<MVFont> loadFont(const std::string& name, float size) const;
    std::shared_ptr<MVFont> loadFallbackFont(const std::string& name, std::shared_ptr<MVDataSource> data,
                                             float size) const;

    // Constant buffers shared by every effect: the 4 × 4 matrix (64 bytes), four integers
    // (16 bytes) and the logical screen size (16 bytes, two floats first). Null until the
    // renderer's resources exist.
    renderer::api::IBuffer* matrixBuffer = nullptr;
    renderer::api::IBuffer* indicesBuffer = nullptr;
    renderer::api::IBuffer* screenSizeBuffer = nullptr;

    // Sets the projection for the logical size and tells the canvas its size.
    void setCamera(float width, float height, bool pixelAligned);
    float cameraWidth() const { return m_cameraWidth; }
    float cameraHeight() const { return m_cameraHeight; }

    // Frame statistics, written by the frame loop.
    std::uint32_t framesPerSecond = 0;
    std::uint32_t lowRateThreshold = 15;
    std::uint32_t lowRateSeconds = 0;
    std::uint32_t secondsCounted = 0;

private:
    std::unique_ptr<renderer::Canvas> m_canvas;
    IFrameCanvas* m_frameCanvas = nullptr;
    renderer::api::ICommandBufferBuilder* m_builder = nullptr;
    const ITextureLookup* m_textures = nullptr;
    IFontLoader* m_fonts = nullptr;
    float m_cameraWidth = 0.0f;
    float m_cameraHeight = 0.0f;
};

// The process's renderer, created on first use.
MVRenderer& GetRenderer();

} // namespace F2
