#include "f2-platforms/linux/renderer/GLWindowContext.h"

#include <SDL.h>

#include "mv/utils/log/Logger.h"

namespace F2::renderer::sdl {

SDLGLWindowContext::~SDLGLWindowContext()
{
    destroy();
}

void SDLGLWindowContext::applyAttributes(const GLContextAttributes& attributes)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        attributes.coreProfile ? SDL_GL_CONTEXT_PROFILE_CORE : SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, attributes.coreProfile ? 3 : 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, attributes.coreProfile ? 2 : 1);
    // Colour bits split over the channels: 24 is 8-8-8, 16 is 5-6-5, 15 is 5-5-5, 12 is 4-4-4.
    const int green = attributes.colorSize == 16 ? 6 : attributes.colorSize / 3;
    const int red = attributes.colorSize == 16 ? 5 : attributes.colorSize / 3;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, red);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attributes.alphaSize);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attributes.sampleBuffers);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attributes.sampleBuffers ? attributes.samples : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depthSize);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.stencilSize);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

bool SDLGLWindowContext::create(const GLContextAttributes& attributes)
{
    destroy();
    applyAttributes(attributes);
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        GetLogger()->info("No {} GL context: {}", attributes.coreProfile ? "3.2 core" : "2.1", SDL_GetError());
        return false;
    }
    // The frame thread paces the frames; a blocking swap would stall it under the context lock.
    SDL_GL_SetSwapInterval(0);
    return true;
}

void SDLGLWindowContext::destroy()
{
    if (m_context) {
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
        m_context = nullptr;
    }
}

bool SDLGLWindowContext::makeCurrent()
{
    return m_context && SDL_GL_MakeCurrent(m_window, m_context) == 0;
}

void SDLGLWindowContext::releaseCurrent()
{
    SDL_GL_MakeCurrent(m_window, nullptr);
}

void SDLGLWindowContext::swapBuffers()
{
    SDL_GL_SwapWindow(m_window);
}

bool SDLGLWindowContext::loadFunctions(GL::API api, GL::GLFunctions* functions)
{
    GL::SetDesktopGLLibrary("libGL.so.1", "glXGetProcAddressARB");
    return functions->SetupFunctionPointers(api);
}

double SDLGLWindowContext::refreshRate() const
{
    const int display = SDL_GetWindowDisplayIndex(m_window);
    SDL_DisplayMode mode;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 0.0;
}

} // namespace F2::renderer::sdl
