#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "f2-platforms/renderer/GL/GLTokens.h"
#include "f2-platforms/renderer/GL/loaders/IDynamicGLFunctionsLoader.h"

namespace F2::renderer::GL {

// The GL flavour a device speaks. Only the two desktop ones are loadable here.
enum API : std::uint32_t {
    APIOpenGL2 = 0, // legacy profile, at least 2.0
    APIOpenGL3 = 1, // core profile, at least 3.2
    APIES2 = 2,
    APIES3 = 3,
    APIES2Alternate = 4, // grouped with ES 2 everywhere, used by no device
};

// One slot per GL entry point the back end calls; null when not resolved. Every GL call of the
// back end goes through a table like this one, which the device owns.
struct GLFunctions {
#define GL_FUNCTION(group, ret, name, params, args) using name##_fn = ret(GLAPIENTRY*) params;
#include "f2-platforms/renderer/GL/GLFunctionList.inc"
#undef GL_FUNCTION

#define GL_FUNCTION(group, ret, name, params, args) name##_fn name = nullptr;
#include "f2-platforms/renderer/GL/GLFunctionList.inc"
#undef GL_FUNCTION

    // Owned; closes the library with the table.
    std::unique_ptr<IDynamicGLFunctionsLoader> loader;

    GLFunctions() = default;
    GLFunctions(GLFunctions&&) noexcept = default;
    GLFunctions& operator=(GLFunctions&&) noexcept = default;
    GLFunctions(const GLFunctions&) = delete;
    GLFunctions& operator=(const GLFunctions&) = delete;

    // Fills the table for the context current on this thread: API 0 needs 2.0, API 1 needs 3.2.
    // False (without a log line) for any other API, too old a version or a missing core entry.
    bool SetupFunctionPointers(API api);

    // Drains glGetError, one error line per pending error.
    void checkGLErrors(const char* file, unsigned line, const char* call) const;

    static constexpr std::size_t SlotCount = 158;
};

// Where LoadDesktopGL finds GL. Process-wide; the swap chain that made the context sets it
// before loading (libGL with glXGetProcAddressARB for a window, libEGL with eglGetProcAddress
// for an EGL context).
void SetDesktopGLLibrary(const std::string& libraryPath, const std::string& procAddressFunction);

// Loads every group the context's version offers, then extension fallbacks. The overload taking
// a loader is the whole algorithm; the other one builds the loader from the library above.
bool LoadDesktopGL(GLFunctions* functions, int major, int minor);
bool LoadDesktopGL(GLFunctions* functions, std::unique_ptr<IDynamicGLFunctionsLoader> loader, int major, int minor);

// Each resolves the core entry points its version adds; true only when all were found.
bool LoadOpenGL20(GLFunctions* functions);
bool LoadOpenGL21(GLFunctions* functions);
bool LoadOpenGL30(GLFunctions* functions);
bool LoadOpenGL31(GLFunctions* functions);
bool LoadOpenGL32(GLFunctions* functions);
bool LoadOpenGL33(GLFunctions* functions);
bool LoadOpenGL41(GLFunctions* functions);

// Each puts an extension's entry points into the core slots.
void LoadARBUniformBufferObject(GLFunctions* functions);
void LoadARBMapBufferRange(GLFunctions* functions);
void LoadEXTFramebufferBlit(GLFunctions* functions);
void LoadARBSamplerObjects(GLFunctions* functions);
void LoadARBVertexArrayObject(GLFunctions* functions);
void LoadEXTGPUShader4(GLFunctions* functions);
void LoadEXTFramebufferObject(GLFunctions* functions);
void LoadEXTFramebufferMultisample(GLFunctions* functions);
void LoadAppleVertexArrayObject(GLFunctions* functions);
void LoadARBES2Compatibility(GLFunctions* functions);
void LoadARBSync(GLFunctions* functions);

// The version a GL_VERSION text names: the digit before its first '.' and the digit after it.
// False for a text without '.' or without a digit on either side.
bool ParseGLVersion(const char* text, int* major, int* minor);

// The context's extension names, concatenated without separators when read one by one.
std::string ReadGLExtensions(const GLFunctions& functions);

// "ARB_texture_compression" also matches "ARB_texture_compression_bptc": callers rely on plain
// substring search.
inline bool HasGLExtension(const std::string& extensions, const char* name)
{
    return extensions.find(name) != std::string::npos;
}

// Reads the number a shading-language version text starts with: "4.10 ..." gives 410,
// "1.20" gives 120; 0 when there is none.
int ParseShadingLanguageVersion(const char* text);

} // namespace F2::renderer::GL
