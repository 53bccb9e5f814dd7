#include "f2-platforms/renderer/GL/testing/EGLTestContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace F2::renderer::GL::testing {

namespace {

struct EGL {
    void* library = nullptr;
    PFNEGLGETPROCADDRESSPROC getProcAddress = nullptr;
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay = nullptr;
    PFNEGLINITIALIZEPROC initialize = nullptr;
    PFNEGLTERMINATEPROC terminate = nullptr;
    PFNEGLBINDAPIPROC bindAPI = nullptr;
    PFNEGLCREATECONTEXTPROC createContext = nullptr;
    PFNEGLDESTROYCONTEXTPROC destroyContext = nullptr;
    PFNEGLMAKECURRENTPROC makeCurrent = nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
    bool initialized = false;
    bool legacyDisplay = false;
    int liveContexts = 0;
    std::string failure;
};

template <typename T>
void resolve(EGL& egl, T& slot, const char* name)
{
    slot = reinterpret_cast<T>(dlsym(egl.library, name));
    if (!slot && egl.getProcAddress)
        slot = reinterpret_cast<T>(egl.getProcAddress(name));
}

std::mutex g_mutex;

EGL& egl()
{
    static EGL instance = [] {
        EGL e;
        e.library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!e.library) {
            const char* error = dlerror();
            e.failure = std::string("libEGL.so.1 cannot be opened: ") + (error ? error : "");
            return e;
        }
        e.getProcAddress = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(e.library, "eglGetProcAddress"));
        resolve(e, e.getPlatformDisplay, "eglGetPlatformDisplayEXT");
        resolve(e, e.initialize, "eglInitialize");
        resolve(e, e.terminate, "eglTerminate");
        resolve(e, e.bindAPI, "eglBindAPI");
        resolve(e, e.createContext, "eglCreateContext");
        resolve(e, e.destroyContext, "eglDestroyContext");
        resolve(e, e.makeCurrent, "eglMakeCurrent");
        if (!e.getPlatformDisplay || !e.initialize || !e.terminate || !e.bindAPI || !e.createContext ||
            !e.destroyContext || !e.makeCurrent) {
            e.failure = "libEGL lacks eglGetPlatformDisplayEXT or a core entry point";
            return e;
        }
        e.display = e.getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (e.display == EGL_NO_DISPLAY)
            e.failure = "no surfaceless Mesa display";
        return e;
    }();
    return instance;
}

bool prepareDisplay(EGL& e, bool legacy, std::string* reason)
{
    if (e.display == EGL_NO_DISPLAY) {
        *reason = e.failure;
        return false;
    }
    if (e.initialized && e.legacyDisplay != legacy) {
        if (e.liveContexts > 0) {
            *reason = "another test context of the other profile is still alive";
            return false;
        }
        e.terminate(e.display);
        e.initialized = false;
    }
    if (!e.initialized) {
        // Mesa reads the override when the display starts.
        if (legacy)
            setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
        EGLint major = 0;
        EGLint minor = 0;
        const bool ok = e.initialize(e.display, &major, &minor) == EGL_TRUE;
        if (legacy)
            unsetenv("MESA_GL_VERSION_OVERRIDE");
        if (!ok) {
            *reason = "eglInitialize failed on the surfaceless platform";
            return false;
        }
        e.initialized = true;
        e.legacyDisplay = legacy;
    }
    return true;
}

} // namespace

void EGLTestContext::UseEGLLibrary()
{
    SetDesktopGLLibrary("libEGL.so.1", "eglGetProcAddress");
}

std::unique_ptr<EGLTestContext> EGLTestContext::Create(Profile profile, std::string* reason)
{
    std::string ignored;
    if (!reason)
        reason = &ignored;
    std::lock_guard lock(g_mutex);
    EGL& e = egl();
    const bool legacy = profile == Profile::Legacy;
    if (!prepareDisplay(e, legacy, reason))
        return nullptr;
    if (e.bindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        *reason = "desktop OpenGL is not available through EGL";
        return nullptr;
    }
    const EGLint core[] = {EGL_CONTEXT_MAJOR_VERSION,
                           3,
                           EGL_CONTEXT_MINOR_VERSION,
                           2,
                           EGL_CONTEXT_OPENGL_PROFILE_MASK,
                           EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                           EGL_NONE};
    const EGLint compatibility[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
    EGLContext context = e.createContext(e.display, nullptr, EGL_NO_CONTEXT, legacy ? compatibility : core);
    if (context == EGL_NO_CONTEXT) {
        *reason = "eglCreateContext failed (surfaceless contexts need EGL_KHR_no_config_context)";
        return nullptr;
    }
    if (e.makeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
        e.destroyContext(e.display, context);
        *reason = "eglMakeCurrent failed without a surface";
        return nullptr;
    }
    std::unique_ptr<EGLTestContext> result(new EGLTestContext());
    result->m_context = context;
    ++e.liveContexts;
    UseEGLLibrary();
    return result;
}

EGLTestContext::~EGLTestContext()
{
    std::lock_guard lock(g_mutex);
    EGL& e = egl();
    e.makeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    e.destroyContext(e.display, m_context);
    --e.liveContexts;
}

bool EGLTestContext::makeCurrent() const
{
    EGL& e = egl();
    return e.makeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
}

void EGLTestContext::releaseCurrent() const
{
    EGL& e = egl();
    e.makeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool EGLTestContext::loadFunctions(API api, GLFunctions* functions) const
{
    UseEGLLibrary();
    return functions->SetupFunctionPointers(api);
}

} // namespace F2::renderer::GL::testing
