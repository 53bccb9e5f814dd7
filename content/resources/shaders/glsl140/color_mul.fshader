#version 140
out vec4 fragColor;
uniform sampler2D s_texture;
in vec4 v_color;
in vec2 v_texCoord;
void main()
{
    fragColor = texture(s_texture, v_texCoord) * v_color;
}
