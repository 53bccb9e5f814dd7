#pragma once

#include <cstdint>
#include <vector>

#include "f2/renderer/canvas/path/PathHost.h"

namespace F2::renderer::canvas::path::testing {

// A canvas state for path tests: plain fields for everything a path reads, and a list of the
// commands it was asked to record.
class FakePathHost : public PathHost {
public:
    const Canvas* brushCanvas() const override { return canvasForBrushes; }
    vec2_t<std::uint32_t> targetSize() const override { return size; }
    float pixelScale() const override { return scale; }
    std::uint32_t logicalWidth() const override { return logicalSize.x; }
    std::uint32_t logicalHeight() const override { return logicalSize.y; }
    rect_t<float> screenClip() const override { return clip; }
    float minimumStrokeWidth() const override { return minimumWidth; }
    const Pen& pen() const override { return currentPen; }
    const Brush& brush() const override { return currentBrush; }
    float opacity() const override { return currentOpacity; }
    vec2f toDevicePixels(const vec2f& point) const override
    {
        return {(point.x + translation.x) * scale, (point.y + translation.y) * scale};
    }
    std::uint8_t pathFillEffect() const override { return 7; }
    std::uint8_t pathStrokeEffect() const override { return 8; }
    void insertCommand(PathCommand* command) override { recorded.push_back(command); }

    const Canvas* canvasForBrushes = nullptr;
    vec2_t<std::uint32_t> size{200, 100};
    vec2_t<std::uint32_t> logicalSize{200, 100};
    float scale = 1.0f;
    rect_t<float> clip{0, 0, 200, 100};
    float minimumWidth = 1.5f;
    Pen currentPen;
    Brush currentBrush;
    float currentOpacity = 1.0f;
    vec2f translation{0, 0};
    std::vector<PathCommand*> recorded;
};

} // namespace F2::renderer::canvas::path::testing
