#include "f2/renderer/shared/StateListeners.h"

namespace F2::renderer::shared {

BaseDeviceStateListener::BaseDeviceStateListener(api::IDevice* device) : m_device(device)
{
    if (m_device)
        m_device->registerDeviceStateListener(this);
}

BaseDeviceStateListener::~BaseDeviceStateListener()
{
    if (m_device)
        m_device->removeDeviceStateListener(this);
}

BaseResourceStateListener::BaseResourceStateListener(api::IResource* resource) : m_resource(resource)
{
    if (m_resource)
        m_resource->registerResourceStateListener(this);
}

BaseResourceStateListener::~BaseResourceStateListener()
{
    if (m_resource)
        m_resource->removeResourceStateListener(this);
}

FunctionalDeviceStateListener::FunctionalDeviceStateListener(api::IDevice* device,
                                                             std::function<void(api::IDevice*)>&& onLost,
                                                             std::function<void(api::IDevice*)>&& onRestored)
    : BaseDeviceStateListener(device), m_onLost(std::move(onLost)), m_onRestored(std::move(onRestored))
{
}

FunctionalDeviceStateListener::~FunctionalDeviceStateListener()
{
    // The functions go before the base unregisters, as a captured owner may already be gone.
    m_onLost = nullptr;
    m_onRestored = nullptr;
}

void FunctionalDeviceStateListener::deviceLost(api::IDevice* device)
{
    if (m_onLost)
        m_onLost(device);
}

void FunctionalDeviceStateListener::deviceRestored(api::IDevice* device)
{
    if (m_onRestored)
        m_onRestored(device);
}

FunctionalResourceStateListener::FunctionalResourceStateListener(api::IResource* resource,
                                                                 std::function<void(api::IResource*)>&& onLost,
                                                                 std::function<void(api::IResource*)>&& onRestored)
    : BaseResourceStateListener(resource), m_onLost(std::move(onLost)), m_onRestored(std::move(onRestored))
{
}

FunctionalResourceStateListener::~FunctionalResourceStateListener()
{
    m_onLost = nullptr;
    m_onRestored = nullptr;
}

void FunctionalResourceStateListener::resourceLost(api::IResource* resource)
{
    if (m_onLost)
        m_onLost(resource);
}

void FunctionalResourceStateListener::resourceRestored(api::IResource* resource)
{
    if (m_onRestored)
        m_onRestored(resource);
}

std::unique_ptr<api::IDeviceStateListener> createDeviceListener(api::IDevice* device,
                                                                std::function<void(api::IDevice*)>&& onLost,
                                                                std::function<void(api::IDevice*)>&& onRestored)
{
    return std::make_unique<FunctionalDeviceStateListener>(device, std::move(onLost), std::move(onRestored));
}

std::unique_ptr<api::IDeviceStateListener>
createDeviceRestoredListener(api::IDevice* device, std::function<void(api::IDevice*)>&& onRestored)
{
    return createDeviceListener(device, nullptr, std::move(onRestored));
}

std::unique_ptr<api::IResourceStateListener>
createResourceListener(api::IResource* resource, std::function<void(api::IResource*)>&& onLost,
                       std::function<void(api::IResource*)>&& onRestored)
{
    return std::make_unique<FunctionalResourceStateListener>(resource, std::move(onLost), std::move(onRestored));
}

std::unique_ptr<api::IResourceStateListener>
createResourceRestoredListener(api::IResource* resource, std::function<void(api::IResource*)>&& onRestored)
{
    return createResourceListener(resource, nullptr, std::move(onRestored));
}

} // namespace F2::renderer::shared
