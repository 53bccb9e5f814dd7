#version 110
// Path strokes: a_texCoord holds the across-stroke coordinate (-1 .. 1) and the feather (1 / width).
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying vec4 v_color;
varying vec2 v_stroke;
void main()
{
    gl_Position = a_position;
    v_color = a_color;
    v_stroke = a_texCoord;
}
