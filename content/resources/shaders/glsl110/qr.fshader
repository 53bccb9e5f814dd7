#version 110
uniform sampler2D s_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
// A QR code image of one grey channel, tinted by the vertex colour.
void main()
{
    float grey = texture2D(s_texture, v_texCoord).r;
    gl_FragColor = vec4(vec3(grey), 1.0) * v_color;
}
