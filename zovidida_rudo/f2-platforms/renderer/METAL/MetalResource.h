#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "f2/renderer/api/Resources.h"

namespace F2::renderer::Metal {

class MetalDevice;

// Base of every Metal object the device hands out: reference counted, and handed back to the
// device for deletion when the last reference goes.
class MetalResource {
public:
    explicit MetalResource(const MetalDevice* device) : m_device(const_cast<MetalDevice*>(device)) {}
    virtual ~MetalResource() = default;
    MetalResource(const MetalResource&) = delete;
    MetalResource& operator=(const MetalResource&) = delete;

    void retain() const { m_references.fetch_add(1, std::memory_order_relaxed); }
    // One more reference unless the last one already went (the resource is on its way out).
    bool tryRetain() const
    {
        std::uint32_t count = m_references.load(std::memory_order_relaxed);
        while (count != 0) {
            if (m_references.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
                return true;
        }
        return false;
    }
    void release() const;
    std::uint32_t referenceCount() const { return m_references.load(std::memory_order_relaxed); }
    virtual void labelResource(const std::string& label) { m_label = label; }
    const std::string& label() const { return m_label; }
    MetalDevice* device() const { return m_device; }

private:
    MetalDevice* m_device;
    mutable std::atomic<std::uint32_t> m_references{1};
    std::string m_label;
};

// The resource base joined with one of the renderer's resource interfaces.
template <typename Interface>
class MetalResourceBase : public MetalResource, public Interface {
public:
    explicit MetalResourceBase(const MetalDevice* device) : MetalResource(device) {}
    std::uint32_t getResourceType() const override { return 0; }
    bool isFullyManaged() const override { return true; }
    void registerResourceStateListener(api::IResourceStateListener*) override {}
    void removeResourceStateListener(api::IResourceStateListener*) override {}
};

// One retained reference, given back when the handle goes.
class MetalResourceHandle {
public:
    MetalResourceHandle() = default;
    explicit MetalResourceHandle(MetalResource* resource) : m_resource(resource)
    {
        if (m_resource)
            m_resource->retain();
    }
    MetalResourceHandle(const MetalResourceHandle& other) : MetalResourceHandle(other.m_resource) {}
    MetalResourceHandle(MetalResourceHandle&& other) noexcept : m_resource(std::exchange(other.m_resource, nullptr)) {}
    MetalResourceHandle& operator=(MetalResourceHandle other) noexcept
    {
        std::swap(m_resource, other.m_resource);
        return *this;
    }
    ~MetalResourceHandle()
    {
        if (m_resource)
            m_resource->release();
    }
    MetalResource* get() const { return m_resource; }

private:
    MetalResource* m_resource = nullptr;
};

} // namespace F2::renderer::Metal
