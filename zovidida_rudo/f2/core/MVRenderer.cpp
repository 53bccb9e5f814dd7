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

std::shared_ptr<MVFont> MVRenderer::loadFont(const std::string& name, float size) const
{
    return m_fonts != nullptr ? m_fonts->getFont(name, size) : nullptr;
}

std::shared_ptr<MVFont> MVRenderer::loadFallbackFont(const std::string& name, std::shared_ptr<MVDataSource> data,
                                                     float size) const
{
    return m_fonts != nullptr ? m_fonts->getFallbackFont(name, std::move(data), size) : nullptr;
}

void MVRenderer::setCamera(float width, float height, bool pixelAligned)
{
    (void)pixelAligned;
    m_cameraWidth = width;
    m_cameraHeight = height;
    // Glyphs are rendered for the screen's pixels: one over the UI scale.
    if (m_fonts != nullptr && GetScreen().getScale() > 0)
        m_fonts->setPixelScaleFactor(1.0f / GetScreen().getScale());
    if (m_canvas)
        m_canvas->setCanvasSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

MVRenderer& GetRenderer()
{
    return VSingletonHolder<MVRenderer>::Instance();
}

} // namespace F2
