#version 110
// Weighted taps along the pass's axis, each clamped inside the source area.
uniform sampler2D s_texture;
uniform vec4 stepSize;
uniform vec4 weight;
uniform vec4 renderTargetBounds;
varying vec4 v_color;
varying vec2 v_texCoord;
varying vec2 v_step;
#ifndef LOOKUPS
#define LOOKUPS 1
#endif
vec4 tap(vec2 coord)
{
    return texture2D(s_texture, clamp(coord, renderTargetBounds.xy, renderTargetBounds.zw));
}
void main()
{
    vec4 sum = tap(v_texCoord) * weight.x;
#if LOOKUPS >= 3
    sum += (tap(v_texCoord + stepSize.y * v_step) + tap(v_texCoord - stepSize.y * v_step)) * weight.y;
#endif
#if LOOKUPS >= 5
    sum += (tap(v_texCoord + stepSize.z * v_step) + tap(v_texCoord - stepSize.z * v_step)) * weight.z;
#endif
#if LOOKUPS >= 7
    sum += (tap(v_texCoord + stepSize.w * v_step) + tap(v_texCoord - stepSize.w * v_step)) * weight.w;
#endif
    gl_FragColor = v_color * sum;
}
