#version 140
// One Gaussian step: the pixel step of the bound target along the pass's axis goes to the
// fragment stage with the texture coordinate.
in vec4 a_position;
in vec4 a_color;
in vec2 a_texCoord;
uniform vec4 resolution;
out vec4 v_color;
out vec2 v_texCoord;
out vec2 v_step;
void main()
{
    gl_Position = a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
#ifdef HORIZONTAL_PASS
    v_step = vec2(1.0 / max(resolution.x, 1.0), 0.0);
#else
    v_step = vec2(0.0, 1.0 / max(resolution.y, 1.0));
#endif
}
