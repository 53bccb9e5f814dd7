#include "f2/renderer/testing/RecordingCanvas.h"

#include <fmt/format.h>

namespace F2::renderer::testing {

void RecordingCanvas::setBrush(const Brush& brush)
{
    const Color color = brush.getColor();
    calls.push_back(fmt::format("brush {},{},{},{}", color.r, color.g, color.b, color.a));
}

void RecordingCanvas::beginPath()
{
    calls.emplace_back("beginPath");
}

void RecordingCanvas::rectangle(const rect_t<float>& rect)
{
    calls.push_back(fmt::format("rectangle {},{},{},{}", rect.left, rect.top, rect.right, rect.bottom));
}

void RecordingCanvas::endPath()
{
    calls.emplace_back("endPath");
}

void RecordingCanvas::drawText(const MVTypesettedString* text)
{
    calls.emplace_back("drawText");
    texts.push_back(text);
}

void RecordingCanvas::roundRectangle(const rect_t<float>& rect, float radiusX, float radiusY)
{
    calls.push_back(fmt::format("roundRectangle {},{},{},{} {},{}", rect.left, rect.top, rect.right, rect.bottom,
                                radiusX, radiusY));
}

void RecordingCanvas::drawText(const std::string& utf8, const vec2_t<float>& position, float size,
                               const std::string& fontName)
{
    calls.push_back(fmt::format("text \"{}\" {},{} {} {}", utf8, position.x, position.y, size, fontName));
}

void RecordingCanvas::drawSprite(const TextureAtlasItem* item, const rect_t<float>& rect)
{
    calls.push_back(fmt::format("sprite {} {},{},{},{}", item != nullptr ? item->name : std::string("null"),
                                rect.left, rect.top, rect.right, rect.bottom));
}

void RecordingCanvas::setEffect(canvas::CanvasEffect effect)
{
    effects.back() = effect;
    calls.push_back(fmt::format("effect {}", static_cast<std::uint32_t>(effect)));
}

void RecordingCanvas::save()
{
    effects.push_back(effects.back());
    calls.emplace_back("save");
}

void RecordingCanvas::restore()
{
    if (effects.size() > 1)
        effects.pop_back();
    calls.emplace_back("restore");
}

} // namespace F2::renderer::testing
