#pragma once

#include <memory>
#include <string>

#include "f2-platforms/renderer/GL/GLFunctions.h"

namespace F2::renderer::GL::testing {

// A real GL context on Mesa's surfaceless EGL platform (llvmpipe, no X server), current on the
// creating thread while the object lives. EGL itself is resolved with dlopen, like GL.
//
// One context at a time per process: the legacy profile is obtained by restarting the display
// with MESA_GL_VERSION_OVERRIDE=2.1.
class EGLTestContext {
public:
    enum class Profile {
        Core,   // 3.2 or newer core profile
        Legacy, // a 2.1 context
    };

    // Null with *reason set when no context can be made on this machine.
    static std::unique_ptr<EGLTestContext> Create(Profile profile, std::string* reason);
    ~EGLTestContext();
    EGLTestContext(const EGLTestContext&) = delete;
    EGLTestContext& operator=(const EGLTestContext&) = delete;

    bool makeCurrent() const;
    void releaseCurrent() const;

    // Points LoadDesktopGL at libEGL and fills a table for the API.
    bool loadFunctions(API api, GLFunctions* functions) const;

    // Sets LoadDesktopGL's library to libEGL with eglGetProcAddress.
    static void UseEGLLibrary();

private:
    EGLTestContext() = default;
    void* m_context = nullptr;
};

// gtest helper: makes a context or skips the test with the reason.
#define KESTREL_REQUIRE_EGL_CONTEXT(var, profile)                                                                     \
    std::string var##_reason;                                                                                          \
    auto var = ::F2::renderer::GL::testing::EGLTestContext::Create(profile, &var##_reason);                            \
    if (!var)                                                                                                          \
    GTEST_SKIP() << "No EGL context on this machine: " << var##_reason

} // namespace F2::renderer::GL::testing
