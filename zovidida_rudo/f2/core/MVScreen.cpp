#include "f2/core/MVScreen.h"

#include <cmath>

#include "mv/arch/VSingletonHolder.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

float MVScreen::snapToSixteenths(float scale)
{
    // Just under one half, so an exact half sixteenth goes toward zero.
    const float x = scale * 16.0f;
    const float rounded = std::trunc(x + std::copysign(0.49999997f, x));
    return rounded / 16.0f;
}

float MVScreen::calculateScale(float userScale) const
{
    float s = userScale * m_pixelFactor;
    if (m_pixelWidth == 0 || m_pixelHeight == 0 || !(s > 0.0f))
        return snapToSixteenths(s);
    const auto w = static_cast<float>(m_pixelWidth);
    const auto h = static_cast<float>(m_pixelHeight);
    const auto minW = static_cast<float>(MinDesignWidth);
    const auto minH = static_cast<float>(MinDesignHeight);
    const auto maxSize = static_cast<float>(MaxLogicalSize);
    if (minW / s > w)
        s = minW / w;
    if (s < minH / h && h < minH / s)
        s = minH / h;
    if (w > maxSize / s)
        s = maxSize / w;
    if (h > maxSize / s)
        s = maxSize / h;
    return snapToSixteenths(s);
}

void MVScreen::initScreen(unsigned pixelWidth, unsigned pixelHeight, Rotation rotation, bool calculate)
{
    m_pixelWidth = pixelWidth;
    m_pixelHeight = pixelHeight;
    m_rotation = rotation;
    if (calculate) {
        m_scale = calculateScale(m_userScale);
        m_calculatedScale = m_scale;
    } else {
        m_scale = snapToSixteenths(m_userScale * m_pixelFactor);
    }
    m_logicalWidth = static_cast<unsigned>(static_cast<float>(pixelWidth) * m_scale);
    m_logicalHeight = static_cast<unsigned>(static_cast<float>(pixelHeight) * m_scale);
    GetLogger()->trace("Target: {}x{}, scale: {}", m_logicalWidth, m_logicalHeight, m_scale);
}

void MVScreen::resetPixelSize()
{
    m_pixelWidth = 0;
    m_pixelHeight = 0;
}

void MVScreen::setPendingSize(unsigned pixelWidth, unsigned pixelHeight)
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_pendingWidth = pixelWidth;
    m_pendingHeight = pixelHeight;
    m_sizeChanged.store(true, std::memory_order_release);
}

bool MVScreen::takePendingSize(unsigned& pixelWidth, unsigned& pixelHeight)
{
    if (!m_sizeChanged.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    pixelWidth = m_pendingWidth;
    pixelHeight = m_pendingHeight;
    m_sizeChanged.store(false, std::memory_order_release);
    return true;
}

MVScreen& GetScreen()
{
    return VSingletonHolder<MVScreen>::Instance();
}

} // namespace F2
