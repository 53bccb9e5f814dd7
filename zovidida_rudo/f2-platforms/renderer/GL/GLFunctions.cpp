#include "f2-platforms/renderer/GL/GLFunctions.h"

#include <climits>
#include <mutex>

#include "f2-platforms/posix/renderer/OpenGLDynamicLoader.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::GL {

namespace {

struct DesktopLibrary {
    std::mutex mutex;
    std::string path = "libGL.so.1";
    std::string procAddressFunction = "glXGetProcAddressARB";
};

DesktopLibrary& desktopLibrary()
{
    static DesktopLibrary library;
    return library;
}

template <typename Slot>
bool resolveCore(GLFunctions* functions, Slot& slot, const char* name)
{
    slot = reinterpret_cast<Slot>(functions->loader ? functions->loader->getCoreFunctionAddress(name) : nullptr);
    return slot != nullptr;
}

template <typename Slot>
void resolveExtension(GLFunctions* functions, Slot& slot, const char* name)
{
    slot = reinterpret_cast<Slot>(functions->loader ? functions->loader->getExtensionFunctionAddress(name) : nullptr);
}

bool loadGroup(GLFunctions* functions, int wanted)
{
    bool complete = true;
#define GL_FUNCTION(group, ret, name, params, args)                                                                   \
    if (group == wanted)                                                                                               \
        complete = resolveCore(functions, functions->name, #name) && complete;
#include "f2-platforms/renderer/GL/GLFunctionList.inc"
#undef GL_FUNCTION
    return complete;
}

// Double-precision stand-ins for contexts that have neither 4.1 nor ARB_ES2_compatibility.
// Process-wide like the library they come from.
using ClearDepthFn = void(GLAPIENTRY*)(GLdouble);
using DepthRangeFn = void(GLAPIENTRY*)(GLdouble, GLdouble);
ClearDepthFn g_clearDepth = nullptr;
DepthRangeFn g_depthRange = nullptr;

void GLAPIENTRY clearDepthfWrapper(GLfloat depth)
{
    if (g_clearDepth)
        g_clearDepth(depth);
}

void GLAPIENTRY depthRangefWrapper(GLfloat nearValue, GLfloat farValue)
{
    if (g_depthRange)
        g_depthRange(nearValue, farValue);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void SetDesktopGLLibrary(const std::string& libraryPath, const std::string& procAddressFunction)
{
    DesktopLibrary& library = desktopLibrary();
    std::lock_guard lock(library.mutex);
    library.path = libraryPath;
    library.procAddressFunction = procAddressFunction;
}

bool GLFunctions::SetupFunctionPointers(API api)
{
    switch (api) {
    case APIOpenGL2:
        return LoadDesktopGL(this, 2, 0);
    case APIOpenGL3:
        return LoadDesktopGL(this, 3, 2);
    default:
        return false;
    }
}

void GLFunctions::checkGLErrors(const char* file, unsigned line, const char* call) const
{
    if (!glGetError)
        return;
    // A lost context can report GL_CONTEXT_LOST forever; the bound keeps this from spinning.
    for (int i = 0; i < 64; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            return;
        const char* description = "unknown error";
        switch (error) {
        case GL_INVALID_ENUM:
            description = "invalid enum";
            break;
        case GL_INVALID_VALUE:
            description = "invalid value";
            break;
        case GL_INVALID_OPERATION:
            description = "invalid operation";
            break;
        case GL_OUT_OF_MEMORY:
            description = "out of memory";
            break;
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            description = "invalid framebuffer operation";
            break;
        default:
            break;
        }
        F2::GetLogger()->error("OpenGL error occurred at {}:{} while calling {}: {}", file ? file : "", line,
                               call ? call : "", description);
    }
}

bool ParseGLVersion(const char* text, int* major, int* minor)
{
    if (!text)
        return false;
    const char* dot = text;
    while (*dot && *dot != '.')
        ++dot;
    if (*dot != '.' || dot == text || !isDigit(dot[-1]) || !isDigit(dot[1]))
        return false;
    *major = dot[-1] - '0';
    *minor = dot[1] - '0';
    return true;
}

std::string ReadGLExtensions(const GLFunctions& functions)
{
    std::string extensions;
    if (functions.glGetStringi) {
        GLint count = 0;
        if (functions.glGetIntegerv)
            functions.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            if (const GLubyte* name = functions.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)))
                extensions += reinterpret_cast<const char*>(name);
        }
    } else if (functions.glGetString) {
        if (const GLubyte* all = functions.glGetString(GL_EXTENSIONS))
            extensions = reinterpret_cast<const char*>(all);
    }
    return extensions;
}

int ParseShadingLanguageVersion(const char* text)
{
    if (!text)
        return 0;
    // The first match of "([1-9]).([0-9]+)", where '.' is any character but a line break.
    for (const char* p = text; p[0] && p[1] && p[2]; ++p) {
        if (p[0] < '1' || p[0] > '9' || p[1] == '\n' || p[1] == '\r' || !isDigit(p[2]))
            continue;
        long long value = p[0] - '0';
        for (const char* d = p + 2; isDigit(*d); ++d)
            value = value >= INT_MAX / 10 ? INT_MAX : value * 10 + (*d - '0');
        return static_cast<int>(value > INT_MAX ? INT_MAX : value);
    }
    return 0;
}

bool LoadOpenGL20(GLFunctions* functions)
{
    return loadGroup(functions, 20);
}
bool LoadOpenGL21(GLFunctions* functions)
{
    return loadGroup(functions, 21);
}
bool LoadOpenGL30(GLFunctions* functions)
{
    return loadGroup(functions, 30);
}
bool LoadOpenGL31(GLFunctions* functions)
{
    return loadGroup(functions, 31);
}
bool LoadOpenGL32(GLFunctions* functions)
{
    return loadGroup(functions, 32);
}
bool LoadOpenGL33(GLFunctions* functions)
{
    return loadGroup(functions, 33);
}
bool LoadOpenGL41(GLFunctions* functions)
{
    return loadGroup(functions, 41);
}

void LoadARBUniformBufferObject(GLFunctions* f)
{
    // These extensions name their entry points without a suffix; a suffixed name would resolve
    // (the window system answers any name) to a stub that does not work.
    resolveExtension(f, f->glUniformBlockBinding, "glUniformBlockBinding");
    resolveExtension(f, f->glGetUniformBlockIndex, "glGetUniformBlockIndex");
    resolveExtension(f, f->glBindBufferBase, "glBindBufferBase");
}

void LoadARBMapBufferRange(GLFunctions* f)
{
    resolveExtension(f, f->glFlushMappedBufferRange, "glFlushMappedBufferRange");
    resolveExtension(f, f->glMapBufferRange, "glMapBufferRange");
}

void LoadEXTFramebufferObject(GLFunctions* f)
{
    resolveExtension(f, f->glBindFramebuffer, "glBindFramebufferEXT");
    resolveExtension(f, f->glBindRenderbuffer, "glBindRenderbufferEXT");
    resolveExtension(f, f->glIsRenderbuffer, "glIsRenderbufferEXT");
    resolveExtension(f, f->glFramebufferRenderbuffer, "glFramebufferRenderbufferEXT");
    resolveExtension(f, f->glRenderbufferStorage, "glRenderbufferStorageEXT");
    resolveExtension(f, f->glGenRenderbuffers, "glGenRenderbuffersEXT");
    resolveExtension(f, f->glCheckFramebufferStatus, "glCheckFramebufferStatusEXT");
    resolveExtension(f, f->glGenFramebuffers, "glGenFramebuffersEXT");
    resolveExtension(f, f->glGenerateMipmap, "glGenerateMipmapEXT");
    resolveExtension(f, f->glDeleteRenderbuffers, "glDeleteRenderbuffersEXT");
    resolveExtension(f, f->glFramebufferTexture2D, "glFramebufferTexture2DEXT");
    resolveExtension(f, f->glIsFramebuffer, "glIsFramebufferEXT");
    resolveExtension(f, f->glDeleteFramebuffers, "glDeleteFramebuffersEXT");
}

void LoadEXTFramebufferMultisample(GLFunctions* f)
{
    resolveExtension(f, f->glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT");
}

void LoadEXTFramebufferBlit(GLFunctions* f)
{
    resolveExtension(f, f->glBlitFramebuffer, "glBlitFramebufferEXT");
}

void LoadARBSamplerObjects(GLFunctions* f)
{
    resolveExtension(f, f->glSamplerParameteriv, "glSamplerParameterivARB");
    resolveExtension(f, f->glIsSampler, "glIsSamplerARB");
    resolveExtension(f, f->glBindSampler, "glBindSamplerARB");
    resolveExtension(f, f->glDeleteSamplers, "glDeleteSamplersARB");
    resolveExtension(f, f->glSamplerParameterfv, "glSamplerParameterfvARB");
    resolveExtension(f, f->glSamplerParameteri, "glSamplerParameteriARB");
    resolveExtension(f, f->glGenSamplers, "glGenSamplersARB");
    resolveExtension(f, f->glSamplerParameterf, "glSamplerParameterfARB");
}

void LoadARBVertexArrayObject(GLFunctions* f)
{
    resolveExtension(f, f->glBindVertexArray, "glBindVertexArrayARB");
    resolveExtension(f, f->glGenVertexArrays, "glGenVertexArraysARB");
    resolveExtension(f, f->glIsVertexArray, "glIsVertexArrayARB");
    resolveExtension(f, f->glDeleteVertexArrays, "glDeleteVertexArraysARB");
}

void LoadAppleVertexArrayObject(GLFunctions* f)
{
    resolveExtension(f, f->glGenVertexArrays, "glGenVertexArraysAPPLE");
    resolveExtension(f, f->glDeleteVertexArrays, "glDeleteVertexArraysAPPLE");
    resolveExtension(f, f->glIsVertexArray, "glIsVertexArrayAPPLE");
    resolveExtension(f, f->glBindVertexArray, "glBindVertexArrayAPPLE");
}

void LoadEXTGPUShader4(GLFunctions* f)
{
    resolveExtension(f, f->glUniform4ui, "glUniform4uiEXT");
    resolveExtension(f, f->glUniform3ui, "glUniform3uiEXT");
    resolveExtension(f, f->glUniform3uiv, "glUniform3uivEXT");
    resolveExtension(f, f->glUniform2ui, "glUniform2uiEXT");
    resolveExtension(f, f->glUniform1uiv, "glUniform1uivEXT");
    resolveExtension(f, f->glUniform2uiv, "glUniform2uivEXT");
    resolveExtension(f, f->glUniform4uiv, "glUniform4uivEXT");
    resolveExtension(f, f->glUniform1ui, "glUniform1uiEXT");
}

void LoadARBES2Compatibility(GLFunctions* f)
{
    resolveExtension(f, f->glClearDepthf, "glClearDepthfARB");
    resolveExtension(f, f->glShaderBinary, "glShaderBinaryARB");
    resolveExtension(f, f->glDepthRangef, "glDepthRangefARB");
}

void LoadARBSync(GLFunctions* f)
{
    resolveExtension(f, f->glFenceSync, "glFenceSync");
    resolveExtension(f, f->glDeleteSync, "glDeleteSync");
    resolveExtension(f, f->glClientWaitSync, "glClientWaitSync");
    resolveExtension(f, f->glWaitSync, "glWaitSync");
}

bool LoadDesktopGL(GLFunctions* functions, int major, int minor)
{
    std::string path;
    std::string procAddressFunction;
    {
        DesktopLibrary& library = desktopLibrary();
        std::lock_guard lock(library.mutex);
        path = library.path;
        procAddressFunction = library.procAddressFunction;
    }
    return LoadDesktopGL(functions, std::make_unique<OpenGLDynamicLoader>(path, procAddressFunction), major, minor);
}

bool LoadDesktopGL(GLFunctions* functions, std::unique_ptr<IDynamicGLFunctionsLoader> loader, int major, int minor)
{
    if (!functions)
        return false;
    // A reload after a restart resolves every slot again from the new loader.
    *functions = GLFunctions();
    functions->loader = std::move(loader);

    if (!resolveCore(functions, functions->glGetString, "glGetString"))
        return false;
    int contextMajor = 0;
    int contextMinor = 0;
    if (!ParseGLVersion(reinterpret_cast<const char*>(functions->glGetString(GL_VERSION)), &contextMajor,
                        &contextMinor))
        return false;
    const int version = contextMajor * 1000 + contextMinor;
    if (version < major * 1000 + minor)
        return false;

    struct Group {
        int version;
        bool (*load)(GLFunctions*);
    };
    static constexpr Group groups[] = {
        {2000, LoadOpenGL20}, {2001, LoadOpenGL21}, {3000, LoadOpenGL30}, {3001, LoadOpenGL31},
        {3002, LoadOpenGL32}, {3003, LoadOpenGL33}, {4001, LoadOpenGL41},
    };
    for (const Group& group : groups) {
        if (version < group.version)
            break;
        if (!group.load(functions))
            return false;
    }

    const std::string extensions = ReadGLExtensions(*functions);
    const auto offers = [&](const char* name) { return HasGLExtension(extensions, name); };
    if (!functions->glGetUniformBlockIndex && offers("ARB_uniform_buffer_object"))
        LoadARBUniformBufferObject(functions);
    if (!functions->glMapBufferRange && offers("ARB_map_buffer_range"))
        LoadARBMapBufferRange(functions);
    if (!functions->glGenFramebuffers && offers("EXT_framebuffer_object"))
        LoadEXTFramebufferObject(functions);
    if (!functions->glRenderbufferStorageMultisample && offers("EXT_framebuffer_multisample"))
        LoadEXTFramebufferMultisample(functions);
    if (!functions->glBlitFramebuffer && offers("EXT_framebuffer_blit"))
        LoadEXTFramebufferBlit(functions);
    if (!functions->glGenSamplers && offers("ARB_sampler_objects"))
        LoadARBSamplerObjects(functions);
    if (!functions->glGenVertexArrays && offers("ARB_vertex_array_object"))
        LoadARBVertexArrayObject(functions);
    if (!functions->glGenVertexArrays && offers("APPLE_vertex_array_object"))
        LoadAppleVertexArrayObject(functions);
    if (!functions->glUniform1ui && offers("EXT_gpu_shader4"))
        LoadEXTGPUShader4(functions);
    if (!functions->glDepthRangef && offers("ARB_ES2_compatibility"))
        LoadARBES2Compatibility(functions);
    if (!functions->glFenceSync && offers("ARB_sync"))
        LoadARBSync(functions);

    if (!functions->glDepthRangef) {
        resolveCore(functions, g_clearDepth, "glClearDepth");
        resolveCore(functions, g_depthRange, "glDepthRange");
        functions->glClearDepthf = clearDepthfWrapper;
        functions->glDepthRangef = depthRangefWrapper;
    }
    return true;
}

} // namespace F2::renderer::GL
