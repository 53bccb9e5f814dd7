#include "f2-platforms/posix/renderer/OpenGLDynamicLoader.h"

#include <dlfcn.h>

#include "mv/utils/log/Logger.h"

namespace F2::renderer::GL {

OpenGLDynamicLoader::OpenGLDynamicLoader(const std::string& libraryPath, const std::string& procAddressFunction)
{
    // RTLD_NOW surfaces a broken implementation here rather than at the first draw; RTLD_LOCAL
    // keeps its symbols from interposing on anything else in the process.
    m_library = dlopen(libraryPath.empty() ? nullptr : libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        const char* reason = dlerror();
        F2::GetLogger()->error("Failed to load the OpenGL implementation");
        F2::GetLogger()->debug("dlopen '{}': {}", libraryPath, reason ? reason : "");
        return;
    }
    if (!procAddressFunction.empty())
        m_getProcAddress = reinterpret_cast<GetProcAddress>(dlsym(m_library, procAddressFunction.c_str()));
}

OpenGLDynamicLoader::~OpenGLDynamicLoader()
{
    if (m_library)
        dlclose(m_library);
}

void* OpenGLDynamicLoader::lookUp(const char* name) const
{
    if (!m_library || !name)
        return nullptr;
    if (m_getProcAddress) {
        if (void* address = m_getProcAddress(name))
            return address;
    }
    return dlsym(m_library, name);
}

void* OpenGLDynamicLoader::getCoreFunctionAddress(const char* name) const
{
    return lookUp(name);
}

void* OpenGLDynamicLoader::getExtensionFunctionAddress(const char* name) const
{
    return lookUp(name);
}

} // namespace F2::renderer::GL
