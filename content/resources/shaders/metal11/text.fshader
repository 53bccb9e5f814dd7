// Glyphs: the single-channel coverage image gives the alpha of the vertex colour.
#include <metal_stdlib>
using namespace metal;

struct CanvasVaryings {
    float4 position [[position]];
    float4 color;
    float2 texCoord;
    float2 texCoord1;
    float2 step;
};

fragment float4 mtlMain(CanvasVaryings in [[stage_in]], texture2d<float> image [[texture(0)]], sampler imageSampler [[sampler(0)]])
{
    return float4(in.color.rgb, in.color.a * image.sample(imageSampler, in.texCoord).r);
}
