#version 140
// The first texture tinted by the vertex colour, masked by the second texture's alpha.
out vec4 fragColor;
uniform sampler2D s_texture0;
uniform sampler2D s_texture1;
in vec4 v_color;
in vec2 v_texCoord0;
in vec2 v_texCoord1;
void main()
{
    vec4 texel = texture(s_texture0, v_texCoord0) * v_color;
    fragColor = vec4(texel.rgb, texel.a * texture(s_texture1, v_texCoord1).a);
}
