#pragma once

#include <string>

#include "f2-platforms/renderer/GL/loaders/IDynamicGLFunctionsLoader.h"

namespace F2::renderer::GL {

// Resolves GL entry points from a shared library opened at run time, so the program never
// links against GL. With a get-proc-address function (glXGetProcAddressARB, eglGetProcAddress)
// its answer wins; plain dlsym is the fallback.
class OpenGLDynamicLoader final : public IDynamicGLFunctionsLoader {
public:
    // An empty libraryPath searches the running program itself.
    OpenGLDynamicLoader(const std::string& libraryPath, const std::string& procAddressFunction);
    ~OpenGLDynamicLoader() override;
    OpenGLDynamicLoader(const OpenGLDynamicLoader&) = delete;
    OpenGLDynamicLoader& operator=(const OpenGLDynamicLoader&) = delete;

    bool isLoaded() const { return m_library != nullptr; }

    void* getCoreFunctionAddress(const char* name) const override;
    void* getExtensionFunctionAddress(const char* name) const override;

private:
    using GetProcAddress = void* (*)(const char*);

    void* lookUp(const char* name) const;

    void* m_library = nullptr;
    GetProcAddress m_getProcAddress = nullptr;
};

} // namespace F2::renderer::GL
