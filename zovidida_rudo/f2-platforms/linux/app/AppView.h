#pragma once

#include "mv/utils/MVGeometry.h"

struct SDL_Window;
union SDL_Event;

namespace F2 {
class AppCoreCommon;
}

namespace F2::shell {

// The main window's content: its size in pixels, and mouse and wheel events handed to the
// core's input handlers in pixels from the top-left corner. Window's thread only.
class AppView {
public:
    explicit AppView(SDL_Window* window) : m_window(window) {}

    float getPixelWidth() const;
    float getPixelHeight() const;
    // Pixels per window coordinate (the backing scale).
    float screenScale() const;
    vec2_t<float> position(int x, int y) const;
    // True when the event was a mouse or wheel event.
    bool handleMouseEvent(const SDL_Event& event, AppCoreCommon& core) const;

private:
    SDL_Window* m_window;
};

} // namespace F2::shell
