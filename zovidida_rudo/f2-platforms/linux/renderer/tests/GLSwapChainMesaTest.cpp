#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTREL_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KESTREL_LEAK_CHECKED 1
#endif
#ifdef KESTREL_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "f2-platforms/linux/renderer/GLSwapChain.h"
#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2-platforms/renderer/GL/GLDevices.h"
#include "f2/renderer/api/Enums.h"

// The success paths of the GL swap chain on a real driver (Mesa in CI) through SDL's offscreen
// video driver; skipped where no GL context can be made at all.
namespace F2::renderer::sdl {
namespace {

// The window's real context, refusing the core profile when asked to and recording when the
// context is destroyed.
class RecordingContext final : public IGLWindowContext {
public:
    RecordingContext(SDL_Window* window, std::vector<std::string>& trace, bool refuseCore)
        : m_real(window), m_trace(trace), m_refuseCore(refuseCore)
    {
    }
    bool create(const GLContextAttributes& attributes) override
    {
        if (attributes.coreProfile && m_refuseCore)
            return false;
        return m_real.create(attributes);
    }
    void destroy() override
    {
        if (m_real.exists())
            m_trace.push_back("destroy");
        m_real.destroy();
    }
    bool exists() const override { return m_real.exists(); }
    bool makeCurrent() override { return m_real.makeCurrent(); }
    void releaseCurrent() override { m_real.releaseCurrent(); }
    void swapBuffers() override { m_real.swapBuffers(); }
    bool loadFunctions(GL::API api, GL::GLFunctions* functions) override { return m_real.loadFunctions(api, functions); }
    double refreshRate() const override { return m_real.refreshRate(); }

private:
    SDLGLWindowContext m_real;
    std::vector<std::string>& m_trace;
    bool m_refuseCore;
};

class LossRecorder final : public api::IDeviceStateListener {
public:
    explicit LossRecorder(std::vector<std::string>& trace) : m_trace(trace) {}
    void deviceLost(api::IDevice*) override { m_trace.push_back("lost"); }
    void deviceRestored(api::IDevice*) override { m_trace.push_back("restored"); }

private:
    std::vector<std::string>& m_trace;
};

class GLSwapChainMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
#ifdef KESTREL_LEAK_CHECKED
        // The GL driver keeps allocations of its own and is unloaded before the leak check, which
        // then cannot name (or suppress) them: what this thread allocates here is not checked.
        __lsan_disable();
#endif
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "no video: " << SDL_GetError();
        // As the client does: the window gets the visual of the request.
        GLContextAttributes attributes;
        ASSERT_TRUE(GLSwapChain::contextAttributes(request(), true, attributes));
        SDLGLWindowContext::applyAttributes(attributes);
        m_window = SDL_CreateWindow("mesa", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!m_window)
            GTEST_SKIP() << "no GL window: " << SDL_GetError();
    }
    void TearDown() override
    {
        if (m_window)
            SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
#ifdef KESTREL_LEAK_CHECKED
        __lsan_enable();
#endif
    }

    std::unique_ptr<GLSwapChain> make(bool refuseCore)
    {
        return std::make_unique<GLSwapChain>(std::make_unique<RecordingContext>(m_window, trace, refuseCore));
    }

    static api::SwapChainRequestDescription request()
    {
        api::SwapChainRequestDescription description;
        description.bufferCount = 2;
        description.swapInterval = 1;
        description.colorFormat = api::TextureFormatRGBA8;
        description.depthFormat = api::TextureFormatDepth24Stencil8;
        description.stencilFormat = api::TextureFormatDepth24Stencil8;
        return description;
    }

    SDL_Window* m_window = nullptr;
    std::vector<std::string> trace;
};

TEST_F(GLSwapChainMesa, ProfilesGiveTheirDeviceAndASecondRequestKeepsIt)
{
    const struct {
        bool refuseCore;
        const char* backing;
        bool openGL3;
    } cases[] = {{false, "OpenGL 3.0", true}, {true, "OpenGL 2.1", false}};
    for (const auto& c : cases) {
        trace.clear();
        auto swapChain = make(c.refuseCore);
        if (!swapChain->requestSwapChainParameters(request())) {
            if (!c.refuseCore)
                GTEST_SKIP() << "the driver gives no GL 3.2 core context";
            ADD_FAILURE() << "no 2.1 context";
            continue;
        }
        EXPECT_EQ(std::string(swapChain->getBackingRendererIdentifier()), c.backing);
        EXPECT_NE(swapChain->getRenderingHarwareIdentifier()[0], 0);
        api::IDevice* device = swapChain->getDevice();
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(dynamic_cast<GL::OpenGL3Device*>(device) != nullptr, c.openGL3) << c.backing;

        {
            // What reached SDL: the context has at least the bits asked for.
            GLSwapChain::ScopedContext current(*swapChain);
            int alpha = 0, depth = 0, stencil = 0, red = 0;
            SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
            SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha);
            SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
            SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
            EXPECT_GE(red, 8);
            EXPECT_GE(alpha, 8);
            EXPECT_GE(depth, 24);
            EXPECT_GE(stencil, 8);
        }

        // A second request (after a GPU change) keeps the device; the old objects are told of
        // the loss while their context still exists.
        LossRecorder recorder(trace);
        device->registerDeviceStateListener(&recorder);
        ASSERT_TRUE(swapChain->requestSwapChainParameters(request()));
        EXPECT_EQ(swapChain->getDevice(), device);
        ASSERT_GE(trace.size(), 3u);
        EXPECT_EQ(trace[0], "lost");
        EXPECT_EQ(trace[1], "destroy");
        EXPECT_EQ(trace[2], "restored");
        device->removeDeviceStateListener(&recorder);
        swapChain.reset();
        EXPECT_EQ(trace.back(), "destroy");
    }
}

} // namespace
} // namespace F2::renderer::sdl
