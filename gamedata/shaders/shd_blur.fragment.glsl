#version 330 core
// A 5 x 5 box blur over the copied screen area. "resolution" is the size of
// the drawn texture in pixels, "blur_amount" the step between taps in pixels.
in vec4 v_colour;
in vec2 v_texcoord;
in vec2 v_roomPosition;
uniform sampler2D fg_BaseTexture;
uniform vec2 resolution;
uniform float blur_amount;
out vec4 colour;
void main()
{
    vec2 texel = blur_amount / max(resolution, vec2(1.0));
    vec4 sum = vec4(0.0);
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            sum += texture(fg_BaseTexture, v_texcoord + vec2(x, y) * texel);
    colour = v_colour * (sum / 25.0);
}
