#version 110
uniform sampler2D s_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
// The vertex colour laid over the texture by its own alpha; the texture's alpha stays.
void main()
{
    vec4 texel = texture2D(s_texture, v_texCoord);
    gl_FragColor = vec4(mix(texel.rgb, v_color.rgb, v_color.a), texel.a);
}
