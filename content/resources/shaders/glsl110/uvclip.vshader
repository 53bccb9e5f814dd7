#version 110
// A textured quad whose samples stay inside the texture rectangle a_limits (u0, v0, u1, v1).
attribute vec4 a_position;
attribute vec4 a_limits;
attribute vec2 a_texCoord;
varying vec4 v_limits;
varying vec2 v_texCoord;
void main()
{
    gl_Position = a_position;
    v_limits = a_limits;
    v_texCoord = a_texCoord;
}
