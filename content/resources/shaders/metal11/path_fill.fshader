#include <metal_stdlib>
using namespace metal;

struct PathVaryings {
    float4 position [[position]];
    float4 color;
    float2 stroke;
};

fragment float4 mtlMain(PathVaryings in [[stage_in]])
{
    return in.color;
}
