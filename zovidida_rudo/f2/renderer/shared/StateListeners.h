#pragma once

#include <functional>
#include <memory>

#include "f2/renderer/api/IDevice.h"
#include "f2/renderer/api/Resources.h"

namespace F2::renderer::shared {

// Registered with its device for exactly its lifetime. The device must outlive it.
class BaseDeviceStateListener : public api::IDeviceStateListener {
public:
    explicit BaseDeviceStateListener(api::IDevice* device);
    ~BaseDeviceStateListener() override;
    BaseDeviceStateListener(const BaseDeviceStateListener&) = delete;
    BaseDeviceStateListener& operator=(const BaseDeviceStateListener&) = delete;

    void deviceLost(api::IDevice*) override {}
    void deviceRestored(api::IDevice*) override {}

protected:
    api::IDevice* m_device;
};

// Registered with its resource for exactly its lifetime. The resource must outlive it.
class BaseResourceStateListener : public api::IResourceStateListener {
public:
    explicit BaseResourceStateListener(api::IResource* resource);
    ~BaseResourceStateListener() override;
    BaseResourceStateListener(const BaseResourceStateListener&) = delete;
    BaseResourceStateListener& operator=(const BaseResourceStateListener&) = delete;

    void resourceLost(api::IResource*) override {}
    void resourceRestored(api::IResource*) override {}

protected:
    api::IResource* m_resource;
};

// Forwards the two events to function objects; either may be empty.
class FunctionalDeviceStateListener : public BaseDeviceStateListener {
public:
    FunctionalDeviceStateListener(api::IDevice* device, std::function<void(api::IDevice*)>&& onLost,
                                  std::function<void(api::IDevice*)>&& onRestored);
    ~FunctionalDeviceStateListener() override;
    void deviceLost(api::IDevice* device) override;
    void deviceRestored(api::IDevice* device) override;

private:
    std::function<void(api::IDevice*)> m_onLost;
    std::function<void(api::IDevice*)> m_onRestored;
};

class FunctionalResourceStateListener : public BaseResourceStateListener {
public:
    FunctionalResourceStateListener(api::IResource* resource, std::function<void(api::IResource*)>&& onLost,
                                    std::function<void(api::IResource*)>&& onRestored);
    ~FunctionalResourceStateListener() override;
    void resourceLost(api::IResource* resource) override;
    void resourceRestored(api::IResource* resource) override;

private:
    std::function<void(api::IResource*)> m_onLost;
    std::function<void(api::IResource*)> m_onRestored;
};

// The returned pointer is the only owner: destroying it unregisters the listener.
std::unique_ptr<api::IDeviceStateListener> createDeviceListener(api::IDevice* device,
                                                                std::function<void(api::IDevice*)>&& onLost,
                                                                std::function<void(api::IDevice*)>&& onRestored);
std::unique_ptr<api::IDeviceStateListener>
createDeviceRestoredListener(api::IDevice* device, std::function<void(api::IDevice*)>&& onRestored);
std::unique_ptr<api::IResourceStateListener>
createResourceListener(api::IResource* resource, std::function<void(api::IResource*)>&& onLost,
                       std::function<void(api::IResource*)>&& onRestored);
std::unique_ptr<api::IResourceStateListener>
createResourceRestoredListener(api::IResource* resource, std::function<void(api::IResource*)>&& onRestored);

} // namespace F2::renderer::shared
