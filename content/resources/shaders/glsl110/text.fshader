#version 110
uniform sampler2D s_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
// Glyphs: the single-channel coverage image gives the alpha of the vertex colour.
void main()
{
    gl_FragColor = vec4(v_color.rgb, v_color.a * texture2D(s_texture, v_texCoord).r);
}
