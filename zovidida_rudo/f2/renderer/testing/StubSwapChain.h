#pragma once

#include "f2/renderer/api/SwapChain.h"

namespace F2::renderer::testing {

// A swap chain that does nothing: test doubles derive from it and record what they need.
class StubSwapChain : public api::ISwapChain {
public:
    api::IFramebuffer* getFramebuffer() const override { return nullptr; }
    api::IFramebuffer* getFramebuffer(unsigned long) const override { return getFramebuffer(); }
    unsigned long getBuffersCount() const override { return 1; }
    unsigned getBufferIndex() const override { return 0; }
    unsigned getWidth() const override { return 0; }
    unsigned getHeight() const override { return 0; }
    bool isFullscreen() const override { return false; }
    api::TextureFormat colorBufferFormat() const override { return api::TextureFormatRGBA8; }
    api::TextureFormat depthBufferFormat() const override { return api::TextureFormatNone; }
    api::TextureFormat stencilBufferFormat() const override { return api::TextureFormatNone; }
    bool hasSharedDepthStencil() const override { return false; }
    void setVSyncDelayFunction(std::function<std::chrono::microseconds()>) override {}
    bool setSwapInterval(int) override { return false; }
    int getSwapInterval() const override { return 0; }
    bool requestSwapChainParameters(const api::SwapChainRequestDescription&) override { return true; }
    bool requestAdditionalSwapChain(const api::ISwapChain*) override { return false; }
    api::IDevice* getDevice() const override { return nullptr; }
    bool present(api::PresentFlags) override { return true; }
    const char* getBackingRendererIdentifier() const override { return ""; }
    const char* getRenderingHarwareIdentifier() const override { return ""; }
};

} // namespace F2::renderer::testing
