#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "f2/renderer/api/Resources.h"
#include "f2/renderer/shared/ListenerList.h"

namespace F2::renderer::GL {

class BaseGLDevice;
class GLDebugInterface;
struct GLFunctions;
class GLContext;

// Base of every GL object the device hands out: an atomic reference count, resource-state
// listeners and the context-loss protocol. Made by the device, deleted only by the device.
//
// Threads: retain/release on any thread; everything else on the render thread.
class GLResource : public virtual api::IResource {
public:
    explicit GLResource(const BaseGLDevice* device);
    ~GLResource() override;
    GLResource(const GLResource&) = delete;
    GLResource& operator=(const GLResource&) = delete;

    void registerResourceStateListener(api::IResourceStateListener* listener) override;
    void removeResourceStateListener(api::IResourceStateListener* listener) override;

    virtual void labelResource(const GLDebugInterface& debugInterface, const std::string& label) const = 0;
    // True while CPU-side changes wait for flush.
    virtual bool isDirty() const = 0;
    virtual void flush() = 0;
    // The GL objects died with the context: forget them without GL calls.
    virtual void onContextLost() = 0;
    virtual void onContextRestored() = 0;

    void retain();
    // The release that brings the count to 0 hands the resource to the device for deletion.
    void release();
    std::uint64_t getReferenceCount() const { return m_referenceCount.load(std::memory_order_acquire); }

    // Listeners first on loss, last on restore, so they never see a half-built resource.
    void handleContextLost();
    void handleContextRestored();

    BaseGLDevice* getDevice() const { return m_device; }

protected:
    const GLFunctions& gl() const;
    GLContext* context() const;

    BaseGLDevice* const m_device;

private:
    shared::ListenerList<api::IResourceStateListener> m_listeners;
    std::atomic<std::uint64_t> m_referenceCount{1};
};

// A GL resource behind one renderer interface.
template <typename Interface>
class GLResourceBase : public GLResource, public Interface {
public:
    using GLResource::GLResource;
};

} // namespace F2::renderer::GL
