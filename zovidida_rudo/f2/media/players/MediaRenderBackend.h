#pragma once

#include "f2/renderer/api/Descriptions.h"
#include "f2/renderer/api/Resources.h"
#include "mv/utils/MVGeometry.h"

namespace F2::renderer {
class Canvas;
}

namespace F2::media {

// What the players need of the renderer: CPU-filled textures from the render device and a
// texture blit recorded into a canvas. The application installs the real one at start-up.
class IMediaRenderBackend {
public:
    virtual ~IMediaRenderBackend() = default;
    virtual renderer::api::ITexture2D* createTexture2D(const renderer::api::Texture2DDescription& description) = 0;
    virtual void destroyTexture2D(renderer::api::ITexture2D* texture) = 0;
    // source: texels from its left/top corner to its right/bottom edge.
    virtual void blitTexture(renderer::Canvas* canvas, const renderer::api::ITexture2D* texture,
                             const rect_t<float>& destination, const rect_t<unsigned>& source) = 0;
};

// Null until installed; players then draw nothing.
IMediaRenderBackend* GetMediaRenderBackend();
void SetMediaRenderBackend(IMediaRenderBackend* backend);

} // namespace F2::media
