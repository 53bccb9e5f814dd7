// Canvas vertices arrive in clip space; depth moves from [-1, 1] to [0, 1].
#include <metal_stdlib>
using namespace metal;

struct CanvasVertex {
    float4 position [[attribute(0)]];
    float4 color [[attribute(1)]];
#ifdef DUAL_TEXTURING
    float2 texCoord0 [[attribute(2)]];
    float2 texCoord1 [[attribute(3)]];
#else
    float2 texCoord [[attribute(2)]];
#endif
};
struct CanvasVaryings {
    float4 position [[position]];
    float4 color;
    float2 texCoord;
    float2 texCoord1;
    float2 step;
};

vertex CanvasVaryings mtlMain(CanvasVertex in [[stage_in]])
{
    CanvasVaryings out;
    out.position = in.position;
    out.position.z = (in.position.z + 1.0) * 0.5;
    out.color = in.color;
#ifdef DUAL_TEXTURING
    out.texCoord = in.texCoord0;
    out.texCoord1 = in.texCoord1;
#else
    out.texCoord = in.texCoord;
    out.texCoord1 = float2(0.0);
#endif
    out.step = float2(0.0);
    return out;
}
