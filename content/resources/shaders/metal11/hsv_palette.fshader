// The saturation-value square of a colour picker: the vertex colour is the pure hue.
#include <metal_stdlib>
using namespace metal;

struct CanvasVaryings {
    float4 position [[position]];
    float4 color;
    float2 texCoord;
    float2 texCoord1;
    float2 step;
};

fragment float4 mtlMain(CanvasVaryings in [[stage_in]])
{
    float3 tinted = mix(float3(1.0), in.color.rgb, saturate(in.texCoord.x));
    return float4(tinted * (1.0 - saturate(in.texCoord.y)), in.color.a);
}
