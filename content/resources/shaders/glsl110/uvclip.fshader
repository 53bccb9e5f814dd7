#version 110
uniform sampler2D s_texture;
varying vec4 v_limits;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(s_texture, clamp(v_texCoord, v_limits.xy, v_limits.zw));
}
