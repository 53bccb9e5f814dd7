#pragma once

#include <cstdint>

// The numbers every renderer description and back-end table is indexed by. Effect files and
// the back ends' lookup tables depend on these exact values.
namespace F2::renderer::api {

enum TextureFormat : std::uint32_t {
    TextureFormatNone = 0,
    TextureFormatRGB8,
    TextureFormatRGBA8,
    TextureFormatL8,
    TextureFormatLA8,
    TextureFormatRGB565,
    TextureFormatRGBA4,
    TextureFormatRGB5_A1,
    TextureFormatDepth16,
    TextureFormatDepth24,
    TextureFormatDepth32,
    TextureFormatStencil1,
    TextureFormatStencil4,
    TextureFormatStencil8,
    TextureFormatDepth24Stencil8,
    TextureFormatETC1,
    TextureFormatETC2_RGB8,
    TextureFormatETC2_RGBA8,
    TextureFormatETC2_RGB8A1,
    TextureFormatETC2_R11,
    TextureFormatETC2_SR11,
    TextureFormatETC2_RG11,
    TextureFormatETC2_SRG11,
    TextureFormatATC_RGB,
    TextureFormatATC_RGBA_EA,
    TextureFormatATC_RGBA_IA,
    TextureFormatBC1,
    TextureFormatBC2,
    TextureFormatBC3,
    TextureFormatBC4,
    TextureFormatBC5,
    TextureFormatBC6H,
    TextureFormatBC7,
    TextureFormatPVRTC_RGB_2BPP_V1,
    TextureFormatPVRTC_RGBA_2BPP_V1,
    TextureFormatPVRTC_RGB_4BPP_V1,
    TextureFormatPVRTC_RGBA_4BPP_V1,
    TextureFormatPVRTC_RGBA_2BPP_V2,
    TextureFormatPVRTC_RGBA_4BPP_V2,
    RGB16F,
    RGBA16F,
    L16F,
    LA16F,
    RGB32F,
    RGBA32F,
    L32F,
    LA32F,
};
inline constexpr std::uint32_t TextureFormatCount = 47;

enum Topology : std::uint32_t {
    TopologyPointList = 0,
    TopologyLineList,
    TopologyLineStrip,
    TopologyTriangleList,
    TopologyTriangleStrip,
    TopologyTriangleFan,
    TopologyLineListAdjacency,
    TopologyLineStripAdjacency,
    TopologyTriangleListAdjacency,
    TopologyTriangleStripAdjacency,
};
inline constexpr std::uint32_t TopologyCount = 10;

enum DataType : std::uint32_t {
    DataTypeByte = 0,
    DataTypeUnsignedByte,
    DataTypeShort,
    DataTypeUnsignedShort,
    DataTypeUnsignedShort565,
    DataTypeUnsignedShort4444,
    DataTypeUnsignedShort5551,
    DataTypeInt,
    DataTypeUnsignedInt,
    DataTypeUnsignedInt24_8,
    DataTypeHalfFloat,
    DataTypeFloat,
};
inline constexpr std::uint32_t DataTypeCount = 12;

enum Face : std::uint32_t {
    FaceFront = 0,
    FaceBack,
    FaceFrontAndBack,
};

enum BufferMapMode : std::uint32_t {
    BufferMapRead = 0,
    // No synchronisation with pending GPU use.
    BufferMapWrite,
    BufferMapReadWrite,
    // The mapped range's previous contents are discarded first.
    BufferMapWriteDiscard,
};

enum BufferUsage : std::uint32_t {
    BufferUsageStatic = 0,
    BufferUsageDynamic,
    BufferUsageStream,
    BufferUsageImmutable,
};

enum BufferType : std::uint32_t {
    BufferTypeVertex = 0,
    BufferTypeIndex,
    BufferTypeConstant,
};

// Bits of BufferDescription::cpuAccessFlags.
enum CpuAccess : std::uint32_t {
    CpuAccessRead = 1,
    CpuAccessWrite = 2,
};

enum TextureFilter : std::uint32_t {
    TextureFilterNearest = 0,
    TextureFilterLinear,
    TextureFilterNearestMipmapNearest,
    TextureFilterNearestMipmapLinear,
    TextureFilterLinearMipmapNearest,
    TextureFilterLinearMipmapLinear,
};

enum TextureWrapMode : std::uint32_t {
    TextureWrapClamp = 0,
    TextureWrapRepeat,
    TextureWrapMirroredRepeat,
};

enum BlendFunc : std::uint32_t {
    BlendFuncZero = 0,
    BlendFuncOne,
    BlendFuncSrcColor,
    BlendFuncOneMinusSrcColor,
    BlendFuncDstColor,
    BlendFuncOneMinusDstColor,
    BlendFuncSrcAlpha,
    BlendFuncOneMinusSrcAlpha,
    BlendFuncDstAlpha,
    BlendFuncOneMinusDstAlpha,
};

enum BlendOp : std::uint32_t {
    BlendOpAdd = 0,
    BlendOpSubtract,
    BlendOpReverseSubtract,
};

enum ColorMask : std::uint32_t {
    ColorMaskRed = 1,
    ColorMaskGreen = 2,
    ColorMaskBlue = 4,
    ColorMaskAlpha = 8,
    ColorMaskAll = 15,
};

enum ComparisionFunc : std::uint32_t {
    ComparisionNever = 0,
    ComparisionLess,
    ComparisionEqual,
    ComparisionLessEqual,
    ComparisionGreater,
    ComparisionNotEqual,
    ComparisionGreaterEqual,
    ComparisionAlways,
};

enum StencilOp : std::uint32_t {
    StencilOpKeep = 0,
    StencilOpZero,
    StencilOpReplace,
    StencilOpIncr,
    StencilOpIncrWrap,
    StencilOpDecr,
    StencilOpDecrWrap,
    StencilOpInvert,
};

enum FillMode : std::uint32_t {
    FillModePoint = 0,
    FillModeWireframe,
    FillModeSolid,
};

enum CullMode : std::uint32_t {
    CullModeNone = 0,
    CullModeFront,
    CullModeBack,
};

// Bits of RasterizerStateDescription::flags.
enum RasterizerFlags : std::uint32_t {
    RasterizerFrontCounterClockwise = 1,
    RasterizerDepthClip = 2,
    RasterizerMultisampling = 4,
    RasterizerScissors = 8,
};

} // namespace F2::renderer::api
