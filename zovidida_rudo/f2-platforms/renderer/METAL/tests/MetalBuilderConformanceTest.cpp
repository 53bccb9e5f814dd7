#include "f2/renderer/testing/BuilderConformance.h"

#include <memory>

#include "f2-platforms/linux/metal/Metal.h"
#include "f2-platforms/renderer/METAL/MetalCommandBuffer.h"
#include "f2-platforms/renderer/METAL/MetalDevice.h"

namespace F2::renderer::Metal {
namespace {

// The Metal device over the Metal-shaped layer.
struct MetalHarness {
    MetalHarness()
    {
        layer.setDevice(native);
        metal = std::make_unique<MetalDevice>(&layer);
    }
    ~MetalHarness()
    {
        if (made)
            metal->destroyCommandBufferBuilder(made);
        if (m_queue)
            metal->destroyRenderQueue();
    }
    bool ready() { return true; }
    api::IDevice* device() { return metal.get(); }
    api::ICommandBufferBuilder* builder()
    {
        if (!made)
            made = metal->createCommandBufferBuilder();
        return made;
    }
    api::IDeviceQueue* queue()
    {
        if (!m_queue)
            m_queue = metal->createRenderQueue();
        return m_queue;
    }
    std::size_t commandCount(api::ICommandBuffer* buffer)
    {
        return static_cast<MetalCommandBuffer*>(buffer)->commandCount();
    }

    std::shared_ptr<mtl::Device> native = std::make_shared<mtl::Device>("Test GPU");
    mtl::MetalLayer layer;
    std::unique_ptr<MetalDevice> metal;
    api::ICommandBufferBuilder* made = nullptr;

private:
    api::IDeviceQueue* m_queue = nullptr;
};

} // namespace
} // namespace F2::renderer::Metal

namespace F2::renderer::testing {
INSTANTIATE_TYPED_TEST_SUITE_P(Metal, BuilderConformance, ::testing::Types<Metal::MetalHarness>);
} // namespace F2::renderer::testing
