#version 140
// The saturation-value square of a colour picker: the vertex colour is the pure hue,
// u runs from white to the hue, v from full value to black.
out vec4 fragColor;
in vec4 v_color;
in vec2 v_texCoord;
void main()
{
    vec3 tinted = mix(vec3(1.0), v_color.rgb, clamp(v_texCoord.x, 0.0, 1.0));
    fragColor = vec4(tinted * (1.0 - clamp(v_texCoord.y, 0.0, 1.0)), v_color.a);
}
