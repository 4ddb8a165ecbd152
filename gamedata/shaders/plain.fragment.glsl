#version 330 core
// Shader slots no code uses: the texture as the default drawing shows it.
in vec4 v_colour;
in vec2 v_texcoord;
in vec2 v_roomPosition;
uniform sampler2D fg_BaseTexture;
out vec4 colour;
void main()
{
    colour = v_colour * texture(fg_BaseTexture, v_texcoord);
}
