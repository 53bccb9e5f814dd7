#pragma once

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "f2/renderer/api/Enums.h"

// Plain records handed to the device. The device copies what it keeps; the caller owns any
// initial data a description points to, which is read during creation only.
namespace F2::renderer::api {

class IImage;

struct BufferDescription {
    std::uint64_t size = 0;
    BufferUsage usage = BufferUsageStatic;
    std::uint32_t cpuAccessFlags = 0; // CpuAccess bits
    BufferType bufferType = BufferTypeVertex;
    const void* initialData = nullptr;
};

struct Texture2DDescription {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t mipLevels = 1; // 0 counts as 1
    std::uint32_t arraySize = 1;
    std::uint32_t textureKind = 1;
    TextureFormat format = TextureFormatNone;
    BufferUsage usage = BufferUsageStatic; // 1 and 2 keep a CPU copy where only full uploads work; 3 forbids updates
    std::uint32_t cpuAccessFlags = 0;      // bit 0: keep a CPU copy
    const void* initialData = nullptr;     // every level back to back, each tightly packed
    std::uint32_t rowLength = 0;           // of the initial data, in pixels; 0 = tightly packed
    bool keepCopy = false;                 // asked on input; the texture's own copy records the outcome
};

struct FramebufferDescription {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Each image's format decides where it is attached.
    std::vector<IImage*> attachments;
};

struct VertexLayoutElement {
    std::string semantic; // the attribute's name in the shaders
    DataType dataType = DataTypeFloat;
    std::uint32_t components = 0;
    std::uint32_t offset = 0;
    std::uint32_t stride = 0;
    std::uint32_t bufferIndex = 0;
    bool normalized = false;
    // Read by no back end; it takes part in equality only.
    bool reserved = false;

    friend bool operator==(const VertexLayoutElement&, const VertexLayoutElement&) = default;
};

struct BlendStateDescription {
    BlendFunc colorSource = BlendFuncOne;
    BlendFunc colorDest = BlendFuncZero;
    BlendOp colorOp = BlendOpAdd;
    BlendFunc alphaSource = BlendFuncOne;
    BlendFunc alphaDest = BlendFuncZero;
    BlendOp alphaOp = BlendOpAdd;
    std::uint32_t colorMask = ColorMaskAll;
    bool enabled = false;

    friend bool operator==(const BlendStateDescription&, const BlendStateDescription&) = default;
};

struct StencilFaceDescription {
    StencilOp failOp = StencilOpKeep;
    StencilOp depthFailOp = StencilOpKeep;
    StencilOp depthPassOp = StencilOpKeep;
    ComparisionFunc func = ComparisionAlways;

    friend bool operator==(const StencilFaceDescription&, const StencilFaceDescription&) = default;
};

struct DepthStencilStateDescription {
    ComparisionFunc depthFunc = ComparisionLess;
    bool depthEnabled = false;
    bool depthWriteEnabled = true;
    StencilFaceDescription frontFace;
    StencilFaceDescription backFace;
    std::uint8_t readMask = 255;
    std::uint8_t writeMask = 255;
    bool stencilEnabled = false;

    friend bool operator==(const DepthStencilStateDescription&, const DepthStencilStateDescription&) = default;
};

struct RasterizerStateDescription {
    FillMode fillMode = FillModeSolid;
    CullMode cullMode = CullModeNone;
    std::int32_t depthBias = 0;
    float slopeScale = 0.0f; // compared exactly
    std::uint32_t flags = RasterizerFrontCounterClockwise | RasterizerDepthClip | RasterizerMultisampling;

    friend bool operator==(const RasterizerStateDescription&, const RasterizerStateDescription&) = default;
};

struct SamplerStateDescription {
    TextureFilter minFilter = TextureFilterNearest;
    TextureFilter magFilter = TextureFilterNearest;
    TextureWrapMode wrapU = TextureWrapRepeat;
    TextureWrapMode wrapV = TextureWrapRepeat;
    TextureWrapMode wrapW = TextureWrapRepeat;
    float lodBias = 0.0f;
    float minLod = 0.0f;
    float maxLod = FLT_MAX;
    std::uint32_t anisotropy = 1;

    // The float fields count as equal within FLT_EPSILON, so descriptions computed along
    // different paths still share one sampler.
    friend bool operator==(const SamplerStateDescription& a, const SamplerStateDescription& b);
};

} // namespace F2::renderer::api
