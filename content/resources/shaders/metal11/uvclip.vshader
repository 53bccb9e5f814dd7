// A textured quad whose samples stay inside the texture rectangle of its limits.
#include <metal_stdlib>
using namespace metal;

struct ClipVertex {
    float4 position [[attribute(0)]];
    float4 limits [[attribute(1)]];
    float2 texCoord [[attribute(2)]];
};
struct ClipVaryings {
    float4 position [[position]];
    float4 limits;
    float2 texCoord;
};

vertex ClipVaryings mtlMain(ClipVertex in [[stage_in]])
{
    ClipVaryings out;
    out.position = in.position;
    out.position.z = (in.position.z + 1.0) * 0.5;
    out.limits = in.limits;
    out.texCoord = in.texCoord;
    return out;
}
