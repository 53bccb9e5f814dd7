#version 140
uniform vec4 u_color;
uniform float u_weights[3];
uniform mat3 u_transforms[2];
out vec4 fragColor;
void main()
{
#ifdef USE_TRANSFORM
    fragColor = vec4(u_transforms[1] * vec3(u_weights[0], u_weights[1], u_weights[2]), 1.0);
#else
    fragColor = u_color;
#endif
}
