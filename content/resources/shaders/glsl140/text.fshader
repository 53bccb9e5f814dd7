#version 140
out vec4 fragColor;
uniform sampler2D s_texture;
in vec4 v_color;
in vec2 v_texCoord;
// Glyphs: the single-channel coverage image gives the alpha of the vertex colour.
void main()
{
    fragColor = vec4(v_color.rgb, v_color.a * texture(s_texture, v_texCoord).r);
}
