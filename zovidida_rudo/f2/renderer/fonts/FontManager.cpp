#include "f2/renderer/fonts/FontManager.h"

#include <cfloat>
#include <cmath>

#include "f2/renderer/fonts/MVRasterFont.h"

namespace F2::renderer::fonts {

FontManager::FontManager(const api::IDevice* device) : m_device(device)
{
    m_fonts.max_load_factor(1.0f);
}

std::shared_ptr<MVFont> FontManager::getFont(const std::string& name, float size)
{
    if (const auto it = m_fonts.find(name); it != m_fonts.end())
        return it->second;
    auto font = std::make_shared<MVFont>(m_device, name, size);
    font->setPixelScaleFactor(m_pixelScaleFactor);
    // Loading may have stored the name already through a fallback ring; the first one stays.
    return m_fonts.emplace(name, std::move(font)).first->second;
}

std::shared_ptr<MVFont> FontManager::getFallbackFont(const std::string& name, std::shared_ptr<MVDataSource> data,
                                                     float size)
{
    if (const auto it = m_fonts.find(name); it != m_fonts.end())
        return it->second;
    std::shared_ptr<MVFont> font;
    if (data)
        font = std::make_shared<MVFont>(m_device, name, std::move(data), size);
    else
        font = std::make_shared<MVRasterFont>(name);
    font->setPixelScaleFactor(m_pixelScaleFactor);
    return m_fonts.emplace(name, std::move(font)).first->second;
}

void FontManager::setPixelScaleFactor(float factor)
{
    if (std::fabs(factor - m_pixelScaleFactor) < FLT_EPSILON)
        return;
    m_pixelScaleFactor = factor;
    for (auto& [name, font] : m_fonts)
        font->setPixelScaleFactor(factor);
}

void FontManager::resetCaches()
{
    for (auto& [name, font] : m_fonts)
        font->resetCache();
}

} // namespace F2::renderer::fonts
