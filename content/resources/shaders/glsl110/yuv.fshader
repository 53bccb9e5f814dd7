#version 110
// A video frame from its three planes (BT.601, limited range).
uniform sampler2D s_textureY;
uniform sampler2D s_textureU;
uniform sampler2D s_textureV;
varying vec4 v_color;
varying vec2 v_texCoord;
void main()
{
    float y = 1.1643 * (texture2D(s_textureY, v_texCoord).r - 0.0625);
    float u = texture2D(s_textureU, v_texCoord).r - 0.5;
    float v = texture2D(s_textureV, v_texCoord).r - 0.5;
    vec3 rgb = vec3(y + 1.5958 * v, y - 0.39173 * u - 0.8129 * v, y + 2.017 * u);
    gl_FragColor = vec4(clamp(rgb, 0.0, 1.0), 1.0) * v_color;
}
