#include <metal_stdlib>
using namespace metal;

struct ClipVaryings {
    float4 position [[position]];
    float4 limits;
    float2 texCoord;
};

fragment float4 mtlMain(ClipVaryings in [[stage_in]], texture2d<float> image [[texture(0)]], sampler imageSampler [[sampler(0)]])
{
    return image.sample(imageSampler, clamp(in.texCoord, in.limits.xy, in.limits.zw));
}
