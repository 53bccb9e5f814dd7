// A video frame from its three planes (BT.601, limited range).
#include <metal_stdlib>
using namespace metal;

struct CanvasVaryings {
    float4 position [[position]];
    float4 color;
    float2 texCoord;
    float2 texCoord1;
    float2 step;
};

fragment float4 mtlMain(CanvasVaryings in [[stage_in]], texture2d<float> planeY [[texture(0)]], texture2d<float> planeU [[texture(1)]], texture2d<float> planeV [[texture(2)]], sampler samplerY [[sampler(0)]], sampler samplerU [[sampler(1)]], sampler samplerV [[sampler(2)]])
{
    float y = 1.1643 * (planeY.sample(samplerY, in.texCoord).r - 0.0625);
    float u = planeU.sample(samplerU, in.texCoord).r - 0.5;
    float v = planeV.sample(samplerV, in.texCoord).r - 0.5;
    float3 rgb = float3(y + 1.5958 * v, y - 0.39173 * u - 0.8129 * v, y + 2.017 * u);
    return float4(saturate(rgb), 1.0) * in.color;
}
