#pragma once

#include <cstdint>
#include <vector>

namespace F2::renderer::api {
class IBuffer;
class ICommandBuffer;
class ICommandBufferBuilder;
class IDevice;
class IEffect;
class IFramebuffer;
class IStreamSource;
class IVertexLayout;
} // namespace F2::renderer::api

namespace F2 {

class IApplication;

// The start-up image, centred on its background colour, recorded once per swap-chain buffer.
// Any of the GPU objects may be missing (their creation failed and was logged); the screen
// then draws what it can, down to nothing.
class LoadingScreen {
public:
    explicit LoadingScreen(renderer::api::IDevice* device);
    ~LoadingScreen();
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;

    void updateForSize(IApplication* app, unsigned width, unsigned height, unsigned bufferIndex,
                       const renderer::api::IFramebuffer* framebuffer);

    void resizeBuffers(std::size_t count) { commandBuffers.resize(count, nullptr); }
    renderer::api::ICommandBuffer* commandBuffer(std::size_t index) const
    {
        return index < commandBuffers.size() ? commandBuffers[index] : nullptr;
    }

    std::vector<renderer::api::ICommandBuffer*> commandBuffers{nullptr};
    renderer::api::ICommandBufferBuilder* builder = nullptr;
    renderer::api::IBuffer* vertexBuffer = nullptr;
    renderer::api::IStreamSource* streamSource = nullptr;

private:
    renderer::api::IDevice* m_device;
    renderer::api::IEffect* m_effect = nullptr;
};

} // namespace F2
