#version 110
// The first texture tinted by the vertex colour, masked by the second texture's alpha.
uniform sampler2D s_texture0;
uniform sampler2D s_texture1;
varying vec4 v_color;
varying vec2 v_texCoord0;
varying vec2 v_texCoord1;
void main()
{
    vec4 texel = texture2D(s_texture0, v_texCoord0) * v_color;
    gl_FragColor = vec4(texel.rgb, texel.a * texture2D(s_texture1, v_texCoord1).a);
}
