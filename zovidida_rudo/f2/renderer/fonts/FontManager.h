#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "f2/core/MVRenderer.h"
#include "f2/renderer/fonts/MVFont.h"

namespace F2::renderer::fonts {

// The renderer's fonts by name, so every user of a name shares one font and its glyphs. A
// font keeps the size it was first made with; entries live as long as the manager.
//
// Threads: the frame thread.
class FontManager : public IFontLoader {
public:
    explicit FontManager(const api::IDevice* device);

    std::shared_ptr<MVFont> getFont(const std::string& name, float size) override;
    // A vector font over data, or a raster font of that name when there is no data.
    std::shared_ptr<MVFont> getFallbackFont(const std::string& name, std::shared_ptr<MVDataSource> data,
                                            float size) override;
    void setPixelScaleFactor(float factor) override;
    void resetCaches();

    float getPixelScaleFactor() const { return m_pixelScaleFactor; }
    std::size_t size() const { return m_fonts.size(); }

private:
    const api::IDevice* m_device;
    float m_pixelScaleFactor = 1.0f;
    std::unordered_map<std::string, std::shared_ptr<MVFont>> m_fonts;
};

} // namespace F2::renderer::fonts
