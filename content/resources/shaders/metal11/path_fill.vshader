// Path interiors: a position and a colour per vertex.
#include <metal_stdlib>
using namespace metal;

struct FillVertex {
    float4 position [[attribute(0)]];
    float4 color [[attribute(1)]];
};
struct PathVaryings {
    float4 position [[position]];
    float4 color;
    float2 stroke;
};

vertex PathVaryings mtlMain(FillVertex in [[stage_in]])
{
    PathVaryings out;
    out.position = in.position;
    out.position.z = (in.position.z + 1.0) * 0.5;
    out.color = in.color;
    out.stroke = float2(0.0);
    return out;
}
