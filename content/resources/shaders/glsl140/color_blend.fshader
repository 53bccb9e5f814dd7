#version 140
out vec4 fragColor;
uniform sampler2D s_texture;
in vec4 v_color;
in vec2 v_texCoord;
// The vertex colour laid over the texture by its own alpha; the texture's alpha stays.
void main()
{
    vec4 texel = texture(s_texture, v_texCoord);
    fragColor = vec4(mix(texel.rgb, v_color.rgb, v_color.a), texel.a);
}
