#version 140
// A textured quad whose samples stay inside the texture rectangle a_limits (u0, v0, u1, v1).
in vec4 a_position;
in vec4 a_limits;
in vec2 a_texCoord;
out vec4 v_limits;
out vec2 v_texCoord;
void main()
{
    gl_Position = a_position;
    v_limits = a_limits;
    v_texCoord = a_texCoord;
}
