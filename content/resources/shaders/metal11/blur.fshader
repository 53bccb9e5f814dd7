// Weighted taps along the pass's axis, each clamped inside the source area.
#include <metal_stdlib>
using namespace metal;

struct CanvasVaryings {
    float4 position [[position]];
    float4 color;
    float2 texCoord;
    float2 texCoord1;
    float2 step;
};
#ifndef LOOKUPS
#define LOOKUPS 1
#endif
struct GaussFilter {
    float4 stepSize;
    float4 weight;
    float4 renderTargetBounds;
};
static float4 tap(texture2d<float> image, sampler imageSampler, constant GaussFilter& filter, float2 coord)
{
    return image.sample(imageSampler, clamp(coord, filter.renderTargetBounds.xy, filter.renderTargetBounds.zw));
}

fragment float4 mtlMain(CanvasVaryings in [[stage_in]], texture2d<float> image [[texture(0)]], sampler imageSampler [[sampler(0)]], constant GaussFilter& filter [[buffer(2)]])
{
    float4 sum = tap(image, imageSampler, filter, in.texCoord) * filter.weight.x;
#if LOOKUPS >= 3
    sum += (tap(image, imageSampler, filter, in.texCoord + filter.stepSize.y * in.step) +
            tap(image, imageSampler, filter, in.texCoord - filter.stepSize.y * in.step)) * filter.weight.y;
#endif
#if LOOKUPS >= 5
    sum += (tap(image, imageSampler, filter, in.texCoord + filter.stepSize.z * in.step) +
            tap(image, imageSampler, filter, in.texCoord - filter.stepSize.z * in.step)) * filter.weight.z;
#endif
#if LOOKUPS >= 7
    sum += (tap(image, imageSampler, filter, in.texCoord + filter.stepSize.w * in.step) +
            tap(image, imageSampler, filter, in.texCoord - filter.stepSize.w * in.step)) * filter.weight.w;
#endif
    return in.color * sum;
}
