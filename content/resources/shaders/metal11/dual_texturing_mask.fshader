// The first texture tinted by the vertex colour, masked by the second texture's alpha.
#include <metal_stdlib>
using namespace metal;

struct CanvasVaryings {
    float4 position [[position]];
    float4 color;
    float2 texCoord;
    float2 texCoord1;
    float2 step;
};

fragment float4 mtlMain(CanvasVaryings in [[stage_in]], texture2d<float> first [[texture(0)]], texture2d<float> mask [[texture(1)]], sampler firstSampler [[sampler(0)]], sampler maskSampler [[sampler(1)]])
{
    float4 texel = first.sample(firstSampler, in.texCoord) * in.color;
    return float4(texel.rgb, texel.a * mask.sample(maskSampler, in.texCoord1).a);
}
