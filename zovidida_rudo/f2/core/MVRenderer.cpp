#include "f2/core/MVRenderer.h"

#include "mv/arch/VSingletonHolder.h"

namespace F2 {

MVRenderer::MVRenderer() = default;
MVRenderer::~MVRenderer() = default;

void MVRenderer::setCanvas(std::unique_ptr<renderer::Canvas> canvas)
{
    m_canvas = std::move(canvas);
}

MVRenderer& GetRenderer()
{
    return VSingletonHolder<MVRenderer>::Instance();
}

} // namespace F2
