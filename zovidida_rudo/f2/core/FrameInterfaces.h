#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mv/utils/MVGeometry.h"

namespace F2::renderer {
class Canvas;
}
namespace F2::renderer::api {
class ICommandBufferBuilder;
class IFramebuffer;
class IImage;
} // namespace F2::renderer::api

// What the frame loop needs of the element tree, the views and the canvas. The core reaches
// them only through these interfaces, so it stays testable without a window.
namespace F2 {

enum UI_TOUCH_ACTION : std::uint32_t {
    UI_TOUCH_PRESS = 0,
    UI_TOUCH_RELEASE = 1,
    UI_TOUCH_MOVE = 2,
    UI_TOUCH_HOVER = 4,
    UI_TOUCH_WHEEL = 5,
};

class IView {
public:
    virtual ~IView() = default;
    virtual void update() = 0;
    virtual void render(renderer::Canvas* canvas) = 0;
    // Set when the view is shown over another one that stays visible.
    virtual bool showsBeneath() const = 0;
    virtual IView* viewBeneath() const = 0;
    // Pointer input for the view's root element, at logical coordinates.
    virtual bool touch(float x, float y, UI_TOUCH_ACTION action, unsigned long pointer) = 0;
};

class IViewManager {
public:
    virtual ~IViewManager() = default;
    virtual IView* currentView() const = 0;
    // While set, whole frames are skipped.
    virtual bool isFrameBlocked() const = 0;
    virtual void updateAllLayouts() = 0;
    virtual void processDelayedHandlers() = 0;
};

// The framework's on-screen keyboard element.
class IVirtualKeyboard {
public:
    enum StickSide : std::uint32_t { StickNone = 0, StickLeft = 1, StickRight = 2 };

    virtual ~IVirtualKeyboard() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setType(int inputType) = 0;
    virtual void* getPlatformIme() = 0;
    virtual bool isKeyboardVisible() const = 0;
    virtual bool isAnimation() const = 0;
    // 1 is the numeric pad.
    virtual int getPadType() const = 0;
    virtual bool isKeyboardSticky() const = 0;
    virtual float getCurrentHeightOnScreen() const = 0;
    virtual float getPadWidth() const = 0;
    // The element's own visibility flag.
    virtual bool isVisible() const = 0;
    virtual rect_t<float> getAbsoluteRect() const = 0;
    virtual void pushEvents() = 0;
    virtual void updateLayoutIfNeeded() = 0;
    virtual void setFullscreenWidthBackground(bool on) = 0;
    virtual void updateKeyboard() = 0;
    virtual void setStickSide(StickSide side) = 0;
    virtual void invalidateLayout() = 0;
    virtual void render(renderer::Canvas* canvas) = 0;
    // Pointer input at window coordinates; true when the keyboard took it.
    virtual bool touch(float x, float y, UI_TOUCH_ACTION action, unsigned long pointer) = 0;
};

// The canvas operations of a frame that the drawing interface does not carry: the per-frame
// reset, the keyboard shift and the flush into the frame's command buffer.
class IFrameCanvas {
public:
    virtual ~IFrameCanvas() = default;
    virtual void clear() = 0;
    virtual void pushTransformation() = 0;
    virtual void translate(float x, float y) = 0;
    virtual void popTransformation() = 0;
    // Records what was drawn since clear into the builder; the number of batches emitted.
    virtual unsigned flush(renderer::api::ICommandBufferBuilder* builder,
                           const renderer::api::IFramebuffer* framebuffer) = 0;
};

// An image of the texture atlas as the loading screen draws it.
struct TextureEntry {
    const renderer::api::IImage* image = nullptr;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // Atlas coordinates u0, v0, u1, v1.
    std::uint16_t coords[4] = {0, 0, 0, 0};
};

class ITextureLookup {
public:
    virtual ~ITextureLookup() = default;
    virtual const TextureEntry* getTexture(const std::string& name, const std::string& group) const = 0;
};

} // namespace F2
