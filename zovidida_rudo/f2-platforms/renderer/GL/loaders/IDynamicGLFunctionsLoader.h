#pragma once

namespace F2::renderer::GL {

// Finds GL entry points by name in whatever implementation the context came from.
class IDynamicGLFunctionsLoader {
public:
    virtual ~IDynamicGLFunctionsLoader() = default;
    virtual void* getCoreFunctionAddress(const char* name) const = 0;
    virtual void* getExtensionFunctionAddress(const char* name) const = 0;
};

} // namespace F2::renderer::GL
