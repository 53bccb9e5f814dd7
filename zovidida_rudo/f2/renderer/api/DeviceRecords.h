#pragma once

#include <array>
#include <cstdint>

#include "f2/renderer/api/Enums.h"

// What a device can do and what it holds. Field order is fixed: the debug overlay and the
// back ends fill and read these records positionally.
namespace F2::renderer::api {

struct DeviceFeatures {
    bool anisotropicFiltering = false;
    bool reservedA = false;
    bool drawBuffers = false;
    bool nonPowerOfTwoTextures = false;
    bool depthTextures = false;
    bool packedDepthStencil = false;
    bool discardFramebuffer = false;
    bool standardDerivatives = false;
    bool floatTextures = false;
    bool halfFloatTextures = false;
    bool halfFloatVertexAttributes = false;
    bool fullTextureUploads = false; // texture levels go up whole; textures keep CPU copies
    bool fullBufferUploads = false;  // buffers without mapping re-upload whole
    bool reservedB = false;
    bool multisampledFramebuffers = false;
    bool levelOfDetailParameters = false;
    bool texture3D = false;
    bool separateBlend = false;
    bool separateStencil = false;
    bool reservedC = false;
    bool pixelBufferObjects = false;
    bool flippedRenderTargets = false; // render targets are stored bottom row first
};

struct DeviceCapabilities {
    std::int32_t maxAnisotropy = 0;
    std::int32_t reservedSize = 0;
    std::int32_t maxTextureSize = 0;
    std::int32_t maxVertexUniformVectors = 0;
    std::int32_t maxFragmentUniformVectors = 0;
    std::int32_t maxVertexTextureUnits = 0;
    std::int32_t maxTextureUnits = 0;
    std::int32_t maxVertexAttributes = 0;
    std::uint32_t reservedLimit = 0;
    std::uint32_t maxColorAttachments = 0;
    std::array<bool, TextureFormatCount> textureFormats{};
    bool sizedTextureFormats = false;
    bool shadingLanguage330 = false;
};

struct DeviceMetrics {
    std::uint32_t textures = 0;
    std::uint32_t buffers = 0;
    std::uint64_t totalMemory = 0;   // GPU bytes of textures, buffers and render targets
    std::uint64_t managedMemory = 0; // bytes of resources that also keep a CPU copy
    std::uint32_t blendStates = 0;
    std::uint32_t depthStencilStates = 0;
    std::uint32_t rasterizerStates = 0;
    std::uint32_t samplerStates = 0;
};

} // namespace F2::renderer::api
