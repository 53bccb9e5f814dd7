#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "f2-platforms/linux/metal/Metal.h"
#include "f2-platforms/renderer/METAL/MetalResource.h"

namespace F2::renderer::Metal {

// Vertex and index buffers are one native buffer mapped in place. Constant buffers keep a CPU
// copy and upload it into a fresh native version each time a changed copy reaches a draw, so
// draws earlier in the frame keep the data they were recorded with.
class MetalBuffer final : public MetalResourceBase<api::IBuffer> {
public:
    MetalBuffer(const MetalDevice* device, const api::BufferDescription& description);
    ~MetalBuffer() override;

    std::uint32_t getResourceType() const override { return 1; }
    const api::BufferDescription& getBufferDescription() const override { return m_description; }
    void* mapMemory(std::uint64_t offset, std::uint64_t size, api::BufferMapMode mode) override;
    void unmapMemory(void* pointer) override;
    bool updateSubresource(std::uint64_t offset, std::uint64_t size, const void* data) override;

    // The native buffer to bind; for a changed constant buffer, a new version with its contents.
    std::shared_ptr<mtl::Buffer> getNative();
    bool isConstantBufferDirty() const { return isConstant() && m_constantDirty; }
    // The next change starts again at version 0: the GPU has finished with the old frame.
    void resetConstantBufferIndex();

    bool isConstant() const { return m_description.bufferType == api::BufferTypeConstant; }
    bool isManaged() const;
    std::int32_t versionIndex() const { return m_versionIndex; }
    std::size_t versionCount() const { return m_versions.size(); }
    const std::vector<std::uint8_t>& cpuCopy() const { return m_copy; }

private:
    api::BufferDescription m_description;
    std::shared_ptr<mtl::Buffer> m_native;
    bool m_mapped = false;
    std::uint64_t m_mappedOffset = 0;
    std::uint64_t m_mappedSize = 0;
    std::vector<std::uint8_t> m_copy;
    std::vector<std::shared_ptr<mtl::Buffer>> m_versions;
    std::int32_t m_versionIndex = -1;
    bool m_constantDirty = false;
};

} // namespace F2::renderer::Metal
