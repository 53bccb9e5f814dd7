#version 140
// Canvas vertices arrive in clip space; the colour and texture coordinates pass through.
in vec4 a_position;
in vec4 a_color;
#ifdef DUAL_TEXTURING
in vec2 a_texCoord0;
in vec2 a_texCoord1;
out vec2 v_texCoord0;
out vec2 v_texCoord1;
#else
in vec2 a_texCoord;
out vec2 v_texCoord;
#endif
out vec4 v_color;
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
