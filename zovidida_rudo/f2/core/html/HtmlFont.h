#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace F2::html {

// What the rich-text styles need of a font: the pixel height of a font size and the line
// height at a pixel height. The font manager implements it once it exists; tests use a fake
// font with exact metrics.
class HtmlFont {
public:
    virtual ~HtmlFont() = default;
    // A negative size is an absolute height (its magnitude); zero or positive scales the
    // font's base height. Rounded to the nearest whole number, halves away from zero.
    virtual std::uint32_t getPixelHeightForScale(float size) const = 0;
    // Ascent minus descent at that pixel height; 0 for a height of 0.
    virtual float getLineHeight(std::uint32_t pixelHeight) const = 0;
};

// The fonts by name. The first request for a name makes the font at that height; later
// requests return the kept font whatever height they pass.
class HtmlFontManager {
public:
    virtual ~HtmlFontManager() = default;
    virtual std::shared_ptr<HtmlFont> getFont(const std::string& name, std::uint32_t height) = 0;
};

// The process's font manager for rich text; null until one is installed (then no font comes
// back and pixel sizes and line heights read 0). Frame thread only.
std::shared_ptr<HtmlFontManager> getHtmlFontManager();
void setHtmlFontManager(std::shared_ptr<HtmlFontManager> manager);

} // namespace F2::html
