// Fades the alpha near both edges of a stroke: t runs 0 .. 2 across it.
#include <metal_stdlib>
using namespace metal;

struct PathVaryings {
    float4 position [[position]];
    float4 color;
    float2 stroke;
};

constant float FEATHER_WIDTH = 0.5;

fragment float4 mtlMain(PathVaryings in [[stage_in]])
{
    float feather = FEATHER_WIDTH * in.stroke.y;
    float t = in.stroke.x + 1.0;
    float dt = fwidth(t);
    float alpha = smoothstep(feather - dt, feather + dt, t) *
                  (1.0 - smoothstep(2.0 - feather - dt, 2.0 - feather + dt, t));
    return float4(in.color.rgb, in.color.a * alpha);
}
