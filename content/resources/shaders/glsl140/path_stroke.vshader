#version 140
// Path strokes: a_texCoord holds the across-stroke coordinate (-1 .. 1) and the feather (1 / width).
in vec4 a_position;
in vec4 a_color;
in vec2 a_texCoord;
out vec4 v_color;
out vec2 v_stroke;
void main()
{
    gl_Position = a_position;
    v_color = a_color;
    v_stroke = a_texCoord;
}
