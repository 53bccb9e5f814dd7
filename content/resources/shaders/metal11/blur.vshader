// One Gaussian step: the pixel step of the bound target along the pass's axis. The resolution
// block is constant buffer 0, after the one vertex buffer.
#include <metal_stdlib>
using namespace metal;

struct CanvasVertex {
    float4 position [[attribute(0)]];
    float4 color [[attribute(1)]];
    float2 texCoord [[attribute(2)]];
};
struct Resolution {
    float4 resolution;
};
struct CanvasVaryings {
    float4 position [[position]];
    float4 color;
    float2 texCoord;
    float2 texCoord1;
    float2 step;
};

vertex CanvasVaryings mtlMain(CanvasVertex in [[stage_in]], constant Resolution& target [[buffer(1)]])
{
    CanvasVaryings out;
    out.position = in.position;
    out.position.z = (in.position.z + 1.0) * 0.5;
    out.color = in.color;
    out.texCoord = in.texCoord;
    out.texCoord1 = float2(0.0);
#ifdef HORIZONTAL_PASS
    out.step = float2(1.0 / max(target.resolution.x, 1.0), 0.0);
#else
    out.step = float2(0.0, 1.0 / max(target.resolution.y, 1.0));
#endif
    return out;
}
