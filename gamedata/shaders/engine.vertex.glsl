#version 330 core
// The vertex stage of every game shader. The engine fills fg_Matrices ([4] is
// world-view-projection) and the pixel shift and y direction of the render
// target; the room position goes on for shaders that tile in room space.
in vec4 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
uniform mat4 fg_Matrices[5];
uniform vec2 u_pixelShift;
uniform float u_yDirection;
out vec4 v_colour;
out vec2 v_texcoord;
out vec2 v_roomPosition;
void main()
{
    vec4 clip = fg_Matrices[4] * in_Position;
    clip.xy += u_pixelShift * clip.w;
    clip.y *= u_yDirection;
    gl_Position = clip;
    v_colour = in_Colour;
    v_texcoord = in_TextureCoord;
    v_roomPosition = in_Position.xy;
}
