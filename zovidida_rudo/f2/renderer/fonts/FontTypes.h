#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "mv/data/MVDataSource.h"

namespace F2 {

// Line metrics of one pixel height, in whole pixels stored as floats.
struct MVFontMetrics {
    float ascender = 0;
    float descender = 0; // negative below the baseline
    float reserved0 = 0;
    float lineHeight = 0;
    float reserved1 = 0;
    float spaceWidth = 0;
    float scale = 1;
};

// The weight family a font's configuration asks its system fallbacks to have.
enum class FallbackFontFamily : int {
    Normal = 0,
    Thin = 1,
    Bold = 2,
};

// The fonts a font falls back to: one default and one per locale key ("th_TH", "emoji").
struct FallbackFonts {
    std::shared_ptr<MVDataSourceFactory> defaultFont;
    std::unordered_map<std::string, std::shared_ptr<MVDataSourceFactory>> localeFonts;
};

// Names a raster font: it opens no data, which makes the font manager build a raster font.
class MVRasterFontFactory : public MVDataSourceFactory {
public:
    explicit MVRasterFontFactory(std::string name) : m_name(std::move(name)) {}
    std::string uri() const override { return m_name; }
    std::shared_ptr<MVDataSource> createDataSource() override { return nullptr; }

private:
    std::string m_name;
};

} // namespace F2
