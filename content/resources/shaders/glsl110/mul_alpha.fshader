#version 110
uniform sampler2D s_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
// Only the alpha counts: the blend state keeps the target's colour and scales its alpha.
void main()
{
    gl_FragColor = vec4(0.0, 0.0, 0.0, texture2D(s_texture, v_texCoord).a * v_color.a);
}
