#version 140
uniform sampler2D u_texture;
in vec4 v_color;
in vec2 v_texCoord;
out vec4 fragColor;
void main()
{
    fragColor = texture(u_texture, v_texCoord) * v_color;
}
