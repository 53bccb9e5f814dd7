#include "f2-platforms/linux/app/AppView.h"

#include <SDL.h>

#include <cmath>
#include <limits>

#include "f2/core/AppCoreCommon.h"

namespace F2::shell {

float AppView::getPixelWidth() const
{
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    return static_cast<float>(width);
}

float AppView::getPixelHeight() const
{
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    return static_cast<float>(height);
}

float AppView::screenScale() const
{
    int points = 0, height = 0;
    SDL_GetWindowSize(m_window, &points, &height);
    return points > 0 ? getPixelWidth() / static_cast<float>(points) : 1.0f;
}

vec2_t<float> AppView::position(int x, int y) const
{
    const double scale = screenScale();
    return {static_cast<float>(scale * x), static_cast<float>(scale * y)};
}

namespace {

AppCoreCommon::InputHandlers::MouseButton buttonOf(Uint8 button)
{
    if (button == SDL_BUTTON_LEFT)
        return AppCoreCommon::InputHandlers::Primary;
    if (button == SDL_BUTTON_RIGHT)
        return AppCoreCommon::InputHandlers::Secondary;
    return AppCoreCommon::InputHandlers::Third;
}

} // namespace

bool AppView::handleMouseEvent(const SDL_Event& event, AppCoreCommon& core) const
{
    auto& handlers = core.getHandlers();
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        handlers.handleMouseButtonDown(position(event.button.x, event.button.y), buttonOf(event.button.button));
        return true;
    case SDL_MOUSEBUTTONUP:
        handlers.handleMouseButtonUp(position(event.button.x, event.button.y), buttonOf(event.button.button));
        return true;
    case SDL_MOUSEMOTION:
        // Drags with the right or other button are not forwarded.
        if (event.motion.state & ~SDL_BUTTON_LMASK)
            return true;
        handlers.handleMouseMove(position(event.motion.x, event.motion.y));
        return true;
    case SDL_MOUSEWHEEL: {
        const auto delta = static_cast<float>(event.wheel.y);
        if (std::fabs(delta) <= std::numeric_limits<float>::epsilon())
            return true;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        handlers.handleMouseWheel(position(x, y), delta);
        return true;
    }
    default:
        return false;
    }
}

} // namespace F2::shell
