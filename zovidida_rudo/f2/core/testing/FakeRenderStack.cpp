#include "f2/core/testing/FakeRenderStack.h"

#include <string>

namespace F2::testing {

bool FakeSwapChain::present(renderer::api::PresentFlags)
{
    if (m_trace)
        m_trace->push_back("swapchain.present");
    return true;
}

void FakeView::update()
{
    if (m_trace)
        m_trace->push_back(name + ".update");
}

void FakeView::render(renderer::Canvas*)
{
    if (m_trace)
        m_trace->push_back(name + ".render");
}

bool FakeView::touch(float, float, UI_TOUCH_ACTION action, unsigned long)
{
    touches.push_back(action);
    return true;
}

void FakeViewManager::updateAllLayouts()
{
    if (m_trace)
        m_trace->push_back("views.updateAllLayouts");
}

void FakeViewManager::processDelayedHandlers()
{
    if (m_trace)
        m_trace->push_back("views.delayedHandlers");
}

void FakeApplication::stop()
{
    if (m_trace)
        m_trace->push_back("app.stop");
}

void FakeApplication::init()
{
    if (m_trace)
        m_trace->push_back("app.init");
}

void FakeApplication::run()
{
    if (m_trace)
        m_trace->push_back("app.run");
}

void FakeApplication::exit()
{
    ++exits;
    if (m_trace)
        m_trace->push_back("app.exit");
}

void FakeApplication::backgroundWorker()
{
    if (m_trace)
        m_trace->push_back("app.backgroundWorker");
    if (onBackgroundWork)
        onBackgroundWork();
}

void FakeApplication::getLoadingThemeData(std::string&, float&, Color& background)
{
    background = loadingBackground;
}

void FakeApplication::drawOverlays(renderer::api::ICommandBufferBuilder*)
{
    if (m_trace)
        m_trace->push_back("app.drawOverlays");
}

void FakeFrameCanvas::clear()
{
    if (m_trace)
        m_trace->push_back("canvas.clear");
}

void FakeFrameCanvas::pushTransformation()
{
    if (m_trace)
        m_trace->push_back("canvas.push");
}

void FakeFrameCanvas::translate(float, float y)
{
    offsetY = y;
}

void FakeFrameCanvas::popTransformation()
{
    if (m_trace)
        m_trace->push_back("canvas.pop");
}

unsigned FakeFrameCanvas::flush(renderer::api::ICommandBufferBuilder*, const renderer::api::IFramebuffer*)
{
    if (m_trace)
        m_trace->push_back("canvas.flush");
    return 3;
}

} // namespace F2::testing
