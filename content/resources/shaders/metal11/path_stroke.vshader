// Path strokes: the third attribute holds the across-stroke coordinate and the feather.
#include <metal_stdlib>
using namespace metal;

struct StrokeVertex {
    float4 position [[attribute(0)]];
    float4 color [[attribute(1)]];
    float2 stroke [[attribute(2)]];
};
struct PathVaryings {
    float4 position [[position]];
    float4 color;
    float2 stroke;
};

vertex PathVaryings mtlMain(StrokeVertex in [[stage_in]])
{
    PathVaryings out;
    out.position = in.position;
    out.position.z = (in.position.z + 1.0) * 0.5;
    out.color = in.color;
    out.stroke = in.stroke;
    return out;
}
