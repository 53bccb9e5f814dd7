#version 110
// Fades the alpha near both edges of a stroke: t runs 0 .. 2 across it.
#define FEATHER_WIDTH 0.5
varying vec4 v_color;
varying vec2 v_stroke;
void main()
{
    float feather = FEATHER_WIDTH * v_stroke.y;
    float t = v_stroke.x + 1.0;
    float dt = fwidth(t);
    float alpha = smoothstep(feather - dt, feather + dt, t) *
                  (1.0 - smoothstep(2.0 - feather - dt, 2.0 - feather + dt, t));
    gl_FragColor = vec4(v_color.rgb, v_color.a * alpha);
}
