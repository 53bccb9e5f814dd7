#version 140
layout(std140) uniform Material {
    vec4 u_color;
};
out vec4 fragColor;
void main()
{
    fragColor = u_color;
}
