#version 140
// Fades the alpha near both edges of a stroke: t runs 0 .. 2 across it.
out vec4 fragColor;
#define FEATHER_WIDTH 0.5
in vec4 v_color;
in vec2 v_stroke;
void main()
{
    float feather = FEATHER_WIDTH * v_stroke.y;
    float t = v_stroke.x + 1.0;
    float dt = fwidth(t);
    float alpha = smoothstep(feather - dt, feather + dt, t) *
                  (1.0 - smoothstep(2.0 - feather - dt, 2.0 - feather + dt, t));
    fragColor = vec4(v_color.rgb, v_color.a * alpha);
}
