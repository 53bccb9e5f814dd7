#version 140
out vec4 fragColor;
uniform sampler2D s_texture;
in vec4 v_color;
in vec2 v_texCoord;
void main()
{
    vec4 texel = texture(s_texture, v_texCoord);
    fragColor = vec4(min(texel.rgb + v_color.rgb, vec3(1.0)), texel.a * v_color.a);
}
