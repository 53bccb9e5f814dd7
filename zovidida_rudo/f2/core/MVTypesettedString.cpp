#include "f2/core/MVTypesettedString.h"

#include <algorithm>
#include <cmath>

namespace F2 {

namespace {

constexpr float SmallestScale = 1.0f / 8388608.0f; // 2^-23

std::uint32_t pixelHeightFor(float scale)
{
    const float pixels = scale < 0 ? std::round(std::fabs(scale)) : std::round(MVTypesettedString::BaseFontSize * scale);
    return static_cast<std::uint32_t>(std::max(pixels, 1.0f));
}

} // namespace

std::uint32_t MVTypesettedString::pixelHeight() const
{
    return pixelHeightFor(m_fontScale);
}

void MVTypesettedString::setFontScale(float scale)
{
    if (std::fabs(scale) < SmallestScale || scale == m_fontScale)
        return;
    const bool samePixels = pixelHeightFor(scale) == pixelHeightFor(m_fontScale);
    m_fontScale = scale;
    if (!samePixels)
        m_outOfDate |= LayoutOutOfDate | FontCacheOutOfDate;
}

void MVTypesettedString::setAreaSize(const vec2_t<std::uint32_t>& size)
{
    if (size == m_areaSize)
        return;
    m_areaSize = size;
    m_outOfDate |= LayoutOutOfDate;
}

void MVTypesettedString::setText(UString&& text)
{
    m_text = std::move(text);
    m_outOfDate |= LayoutOutOfDate;
}

void MVTypesettedString::setMultiline(bool multiline)
{
    if (multiline == m_multiline)
        return;
    m_multiline = multiline;
    m_outOfDate |= LayoutOutOfDate;
}

void MVTypesettedString::setLineSpacing(float spacing)
{
    if (spacing == m_lineSpacing)
        return;
    m_lineSpacing = spacing;
    m_outOfDate |= LayoutOutOfDate | FontCacheOutOfDate;
}

void MVTypesettedString::update()
{
    if (isOutOfDate(FontCacheOutOfDate))
        m_typesetter.updateFontCache(this);
    if (isOutOfDate(LayoutOutOfDate))
        m_typesetter.updateTextLayout(this);
}

void MVTypesettedString::Typesetter::updateFontCache(const MVTypesettedString* string)
{
    const std::uint32_t pixels = string->pixelHeight();
    m_ascent = static_cast<std::uint32_t>(std::ceil(pixels * 0.8f));
    m_descent = pixels - std::min(pixels, m_ascent);
    m_lineHeight = static_cast<std::uint32_t>(std::ceil(pixels * string->m_lineSpacing));
    m_spaceAdvance = (pixels + 1) / 2;
    string->m_outOfDate &= ~FontCacheOutOfDate;
}

void MVTypesettedString::Typesetter::updateTextLayout(const MVTypesettedString* string)
{
    const std::uint32_t advance = std::max<std::uint32_t>(m_spaceAdvance, 1);
    const std::uint32_t areaWidth = string->m_areaSize.x;
    // Units per line before a wrap; 0 means the line never wraps.
    const std::size_t perLine = string->m_multiline && areaWidth > 0 ? std::max<std::size_t>(areaWidth / advance, 1) : 0;

    std::size_t widest = 0;
    std::uint32_t lines = 0;
    std::size_t run = 0;
    auto finishLine = [&] {
        widest = std::max(widest, run);
        ++lines;
        run = 0;
    };
    for (const char16_t unit : string->m_text) {
        if (unit == u'\n' && string->m_multiline) {
            finishLine();
            continue;
        }
        if (perLine != 0 && run == perLine)
            finishLine();
        ++run;
    }
    // A final line feed ends the last line; it does not open an empty one.
    if (run > 0 || lines == 0)
        finishLine();
    if (string->m_text.length() == 0)
        lines = 0;

    m_lineCount = lines;
    m_textWidth = static_cast<std::uint32_t>(widest) * advance;
    m_textHeight = lines * m_lineHeight;
    string->m_outOfDate &= ~LayoutOutOfDate;
}

} // namespace F2
