#version 330 core
// The blur of the copied screen area: nine taps on the diagonal through the
// pixel, blur_amount pixels apart ("resolution" is the drawn texture's size
// in pixels), weighted towards the middle. The weights add up to 0.98; the
// drawing colour plays no part.
in vec4 v_colour;
in vec2 v_texcoord;
in vec2 v_roomPosition;
uniform sampler2D fg_BaseTexture;
uniform vec2 resolution;
uniform float blur_amount;
out vec4 colour;
const float weights[9] = float[9](0.05, 0.09, 0.12, 0.15, 0.16, 0.15, 0.12, 0.09, 0.05);
void main()
{
    vec2 step = vec2(blur_amount / resolution.x, blur_amount / resolution.y);
    vec4 sum = vec4(0.0);
    for (int k = -4; k <= 4; ++k)
        sum += weights[k + 4] * texture(fg_BaseTexture, v_texcoord + float(k) * step);
    colour = sum;
}
