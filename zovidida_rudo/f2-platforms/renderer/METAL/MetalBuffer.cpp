#include "f2-platforms/renderer/METAL/MetalBuffer.h"

#include <algorithm>
#include <cstring>

#include "f2-platforms/renderer/METAL/MetalContext.h"
#include "f2-platforms/renderer/METAL/MetalDevice.h"

namespace F2::renderer::Metal {

namespace {

constexpr std::uint64_t MinimumSize = 16;

} // namespace

MetalBuffer::MetalBuffer(const MetalDevice* device, const api::BufferDescription& description)
    : MetalResourceBase(device), m_description(description)
{
    m_description.size = std::max(m_description.size, MinimumSize);
    m_description.initialData = nullptr; // read during creation only
    const std::size_t size = static_cast<std::size_t>(m_description.size);
    if (isConstant()) {
        m_copy.assign(size, 0);
        if (description.initialData)
            std::memcpy(m_copy.data(), description.initialData, static_cast<std::size_t>(description.size));
        m_constantDirty = true;
    } else if (const auto& native = device->getNative()) {
        const auto options = isManaged() ? mtl::ResourceStorageModeManaged : mtl::ResourceStorageModeShared;
        if (description.initialData) {
            // The caller's data is its own size; the rest of a raised buffer stays zero.
            m_native = native->newBuffer(size, options);
            std::memcpy(m_native->contents(), description.initialData, static_cast<std::size_t>(description.size));
        } else {
            m_native = native->newBuffer(size, options);
        }
    }
    this->device()->registerResource(this, false);
    this->device()->changeMetrics([size](api::DeviceMetrics& metrics) {
        ++metrics.buffers;
        metrics.totalMemory += size;
        metrics.managedMemory += size;
    });
}

MetalBuffer::~MetalBuffer()
{
    MetalDevice* owner = device();
    if (MetalContext* context = owner->getImmediateContext())
        context->bufferWasDeleted(this);
    const std::uint64_t bytes = (m_versions.size() + 1) * m_description.size;
    owner->changeMetrics([bytes](api::DeviceMetrics& metrics) {
        --metrics.buffers;
        metrics.totalMemory -= std::min(metrics.totalMemory, bytes);
        metrics.managedMemory -= std::min(metrics.managedMemory, bytes);
    });
}

bool MetalBuffer::isManaged() const
{
    return m_description.usage == api::BufferUsageStatic || m_description.usage == api::BufferUsageImmutable;
}

void* MetalBuffer::mapMemory(std::uint64_t offset, std::uint64_t size, api::BufferMapMode)
{
    // Written so that a huge offset cannot wrap past the check.
    if (offset > m_description.size || size > m_description.size - offset)
        return nullptr;
    if (isConstant())
        return m_copy.data() + offset;
    if (!m_native || m_mapped)
        return nullptr;
    m_mapped = true;
    m_mappedOffset = offset;
    m_mappedSize = size;
    return static_cast<std::uint8_t*>(m_native->contents()) + offset;
}

void MetalBuffer::unmapMemory(void*)
{
    if (isConstant()) {
        m_constantDirty = true;
        return;
    }
    if (!m_mapped)
        return;
    m_mapped = false;
    if (isManaged())
        m_native->didModifyRange({static_cast<std::size_t>(m_mappedOffset), static_cast<std::size_t>(m_mappedSize)});
}

bool MetalBuffer::updateSubresource(std::uint64_t offset, std::uint64_t size, const void* data)
{
    void* target = mapMemory(offset, size, api::BufferMapWriteDiscard);
    if (!target)
        return false;
    if (size)
        std::memcpy(target, data, static_cast<std::size_t>(size));
    unmapMemory(target);
    return true;
}

std::shared_ptr<mtl::Buffer> MetalBuffer::getNative()
{
    if (!isConstant())
        return m_native;
    if (m_constantDirty) {
        const auto& native = device()->getNative();
        if (!native)
            return nullptr;
        m_constantDirty = false;
        ++m_versionIndex;
        const std::size_t size = m_copy.size();
        while (m_versions.size() <= static_cast<std::size_t>(m_versionIndex)) {
            m_versions.push_back(native->newBuffer(size, mtl::ResourceStorageModeManaged));
            device()->changeMetrics([size](api::DeviceMetrics& metrics) {
                metrics.totalMemory += size;
                metrics.managedMemory += size;
            });
        }
        mtl::Buffer& version = *m_versions[static_cast<std::size_t>(m_versionIndex)];
        std::memcpy(version.contents(), m_copy.data(), size);
        version.didModifyRange({0, size});
    }
    if (m_versionIndex < 0)
        return nullptr;
    return m_versions[static_cast<std::size_t>(m_versionIndex)];
}

void MetalBuffer::resetConstantBufferIndex()
{
    m_constantDirty = true;
    m_versionIndex = -1;
}

} // namespace F2::renderer::Metal
