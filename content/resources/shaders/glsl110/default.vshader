#version 110
// Canvas vertices arrive in clip space; the colour and texture coordinates pass through.
attribute vec4 a_position;
attribute vec4 a_color;
#ifdef DUAL_TEXTURING
attribute vec2 a_texCoord0;
attribute vec2 a_texCoord1;
varying vec2 v_texCoord0;
varying vec2 v_texCoord1;
#else
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
#endif
varying vec4 v_color;
void main()
{
    gl_Position = a_position;
    v_color = a_color;
#ifdef DUAL_TEXTURING
    v_texCoord0 = a_texCoord0;
    v_texCoord1 = a_texCoord1;
#else
    v_texCoord = a_texCoord;
#endif
}
