#include "f2/core/testing/FakeRenderStack.h"

#include <string>

namespace F2::testing {

namespace {

std::string hex(Color color)
{
    static const char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (std::uint8_t byte : {color.r, color.g, color.b, color.a}) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

} // namespace

void FakeBuilder::record(const char* what)
{
    if (m_trace)
        m_trace->push_back(m_name + "." + what);
}

bool FakeBuilder::startNewBuffer(bool)
{
    m_recording = true;
    record("start");
    return true;
}

renderer::api::ICommandBuffer* FakeBuilder::buildBuffer(bool)
{
    m_recording = false;
    record("build");
    auto* buffer = &m_buffers[m_next];
    m_next = 1 - m_next;
    if (m_trace)
        buffer->label = m_name;
    return buffer;
}

FakeBuilder& FakeBuilder::bindFramebuffer(const renderer::api::IFramebuffer*)
{
    record("bindFramebuffer");
    return *this;
}

FakeBuilder& FakeBuilder::setViewport(unsigned, unsigned, unsigned width, unsigned height)
{
    if (m_trace)
        m_trace->push_back(m_name + ".viewport " + std::to_string(width) + "x" + std::to_string(height));
    return *this;
}

FakeBuilder& FakeBuilder::setViewport(const renderer::api::IFramebuffer*)
{
    record("viewport");
    return *this;
}

FakeBuilder& FakeBuilder::clearColorBuffer(Color color)
{
    if (m_trace)
        m_trace->push_back(m_name + ".clear " + hex(color));
    return *this;
}

FakeBuilder& FakeBuilder::bindImage(std::size_t, const renderer::api::IImage*,
                                    const renderer::api::ImageSubresourceRange&)
{
    record("bindImage");
    return *this;
}

FakeBuilder& FakeBuilder::draw(unsigned, unsigned count)
{
    if (m_trace)
        m_trace->push_back(m_name + ".draw " + std::to_string(count));
    return *this;
}

bool FakeQueue::submit(std::initializer_list<renderer::api::ICommandBuffer*> buffers)
{
    if (m_trace) {
        for (auto* buffer : buffers)
            m_trace->push_back("submit " + static_cast<FakeCommandBuffer*>(buffer)->label);
    }
    return true;
}

const renderer::api::FrameStatistics& FakeQueue::present(renderer::api::ISwapChain* swapChain)
{
    if (m_trace)
        m_trace->push_back("queue.present");
    if (swapChain)
        swapChain->present(0);
    return m_statistics;
}

renderer::api::IDeviceQueue* FakeDevice::createRenderQueue() const
{
    return &m_queue;
}

renderer::api::ICommandBufferBuilder* FakeDevice::createCommandBufferBuilder() const
{
    ++m_builders;
    return new FakeBuilder(m_trace, "builder" + std::to_string(m_builders));
}

void FakeDevice::destroyCommandBufferBuilder(renderer::api::ICommandBufferBuilder* builder) const
{
    delete builder;
}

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
