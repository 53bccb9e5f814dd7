#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "f2/core/html/HtmlFont.h"

namespace F2::html::testing {

// A font with exact metrics: a base height in pixels and a line height of lineRatio times the
// pixel height.
class FakeFont : public HtmlFont {
public:
    FakeFont(std::string name, std::uint32_t baseHeight, float lineRatio)
        : name(std::move(name)), baseHeight(baseHeight), lineRatio(lineRatio)
    {
    }

    std::uint32_t getPixelHeightForScale(float size) const override
    {
        const double height = size < 0 ? -double(size) : double(size) * baseHeight;
        return static_cast<std::uint32_t>(std::llround(height));
    }
    float getLineHeight(std::uint32_t pixelHeight) const override { return float(pixelHeight) * lineRatio; }

    std::string name;
    std::uint32_t baseHeight;
    float lineRatio;
};

// Keeps one FakeFont per name, made at the first requested height, and records the requests.
class FakeFontManager : public HtmlFontManager {
public:
    explicit FakeFontManager(float lineRatio = 1.25f) : m_lineRatio(lineRatio) {}

    std::shared_ptr<HtmlFont> getFont(const std::string& name, std::uint32_t height) override
    {
        requests.push_back(name);
        auto& font = m_fonts[name];
        if (!font)
            font = std::make_shared<FakeFont>(name, height, m_lineRatio);
        return font;
    }

    std::vector<std::string> requests;

private:
    float m_lineRatio;
    std::map<std::string, std::shared_ptr<FakeFont>> m_fonts;
};

// Installs a FakeFontManager for the life of the object.
class ScopedFakeFonts {
public:
    explicit ScopedFakeFonts(float lineRatio = 1.25f) : manager(std::make_shared<FakeFontManager>(lineRatio))
    {
        setHtmlFontManager(manager);
    }
    ~ScopedFakeFonts() { setHtmlFontManager(nullptr); }

    std::shared_ptr<FakeFontManager> manager;
};

} // namespace F2::html::testing
