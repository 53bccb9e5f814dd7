#version 140
out vec4 fragColor;
uniform sampler2D s_texture;
in vec4 v_color;
in vec2 v_texCoord;
// A QR code image of one grey channel, tinted by the vertex colour.
void main()
{
    float grey = texture(s_texture, v_texCoord).r;
    fragColor = vec4(vec3(grey), 1.0) * v_color;
}
