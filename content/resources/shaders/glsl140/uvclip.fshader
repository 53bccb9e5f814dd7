#version 140
out vec4 fragColor;
uniform sampler2D s_texture;
in vec4 v_limits;
in vec2 v_texCoord;
void main()
{
    fragColor = texture(s_texture, clamp(v_texCoord, v_limits.xy, v_limits.zw));
}
