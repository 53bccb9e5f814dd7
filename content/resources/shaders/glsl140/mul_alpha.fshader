#version 140
out vec4 fragColor;
uniform sampler2D s_texture;
in vec4 v_color;
in vec2 v_texCoord;
// Only the alpha counts: the blend state keeps the target's colour and scales its alpha.
void main()
{
    fragColor = vec4(0.0, 0.0, 0.0, texture(s_texture, v_texCoord).a * v_color.a);
}
