#pragma once

#include <memory>

#include "f2-platforms/renderer/GL/GLFunctions.h"

struct SDL_Window;

namespace F2::renderer::sdl {

// What the swap chain asks of the window's GL context for one attempt.
struct GLContextAttributes {
    bool coreProfile = true; // 3.2 core, else 2.1
    int colorSize = 24;
    int alphaSize = 8;
    int depthSize = 0;
    int stencilSize = 0;
    int buffers = 2;
    int sampleBuffers = 0;
    int samples = 1;
};

// The GL context of a window. Only one thread has it current at a time: the swap chain makes
// it current under its context lock and releases it before unlocking.
class IGLWindowContext {
public:
    virtual ~IGLWindowContext() = default;
    // Creates a context for the attributes and makes it current; false when they can't be met.
    virtual bool create(const GLContextAttributes& attributes) = 0;
    virtual void destroy() = 0;
    virtual bool exists() const = 0;
    virtual bool makeCurrent() = 0;
    virtual void releaseCurrent() = 0;
    virtual void swapBuffers() = 0;
    // Fills the entry-point table for the current context.
    virtual bool loadFunctions(GL::API api, GL::GLFunctions* functions) = 0;
    // Refresh rate of the window's display in Hz; 0 when unknown.
    virtual double refreshRate() const = 0;
};

// The context of an SDL window made with SDL_WINDOW_OPENGL. The window's visual is chosen when
// the window is made, so colour, depth and sample sizes are requested here but may not be met.
class SDLGLWindowContext final : public IGLWindowContext {
public:
    explicit SDLGLWindowContext(SDL_Window* window) : m_window(window) {}
    ~SDLGLWindowContext() override;
    SDLGLWindowContext(const SDLGLWindowContext&) = delete;
    SDLGLWindowContext& operator=(const SDLGLWindowContext&) = delete;

    bool create(const GLContextAttributes& attributes) override;
    // Hands the attributes to SDL. Where the window system picks the window's visual when the
    // window is made (X11, EGL), the sizes only take effect when set before SDL_CreateWindow.
    static void applyAttributes(const GLContextAttributes& attributes);
    void destroy() override;
    bool exists() const override { return m_context != nullptr; }
    bool makeCurrent() override;
    void releaseCurrent() override;
    void swapBuffers() override;
    bool loadFunctions(GL::API api, GL::GLFunctions* functions) override;
    double refreshRate() const override;

private:
    SDL_Window* m_window;
    void* m_context = nullptr;
};

} // namespace F2::renderer::sdl
