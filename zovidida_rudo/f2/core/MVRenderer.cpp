#include "f2/core/MVRenderer.h"

#include "f2/core/MVScreen.h"
#include "mv/arch/VSingletonHolder.h"

namespace F2 {

MVRenderer::MVRenderer() = default;
MVRenderer::~MVRenderer() = default;

void MVRenderer::setCanvas(std::unique_ptr<renderer::Canvas> canvas)
{
    m_canvas = std::move(canvas);
}

MVScreen* MVRenderer::getScreen() const
{
    return &GetScreen();
}

void MVRenderer::setCamera(float width, float height, bool pixelAligned)
{
    (void)pixelAligned;
    m_cameraWidth = width;
    m_cameraHeight = height;
    if (m_canvas)
        m_canvas->setCanvasSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

MVRenderer& GetRenderer()
{
    return VSingletonHolder<MVRenderer>::Instance();
}

} // namespace F2
