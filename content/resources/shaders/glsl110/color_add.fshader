#version 110
uniform sampler2D s_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main()
{
    vec4 texel = texture2D(s_texture, v_texCoord);
    gl_FragColor = vec4(min(texel.rgb + v_color.rgb, vec3(1.0)), texel.a * v_color.a);
}
