#version 330 core
// Fills a piece's shape with the wall texture tiled in room space: colour
// from the texture's frame at the room position wrapped to the tiling period,
// alpha from the piece's own sprite, so the outline stays the piece's.
// "uvs" is the frame's left, top, width and height in texture coordinates;
// "texture_size" the inverse of the tiling period. The frame lies on the
// same page as the pieces' sprites, so both samplers read one texture.
in vec4 v_colour;
in vec2 v_texcoord;
in vec2 v_roomPosition;
uniform sampler2D fg_BaseTexture;
uniform sampler2D _texture;
uniform vec4 uvs;
uniform vec2 texture_size;
out vec4 colour;
void main()
{
    vec2 tiled = fract(v_roomPosition * texture_size) * uvs.zw + uvs.xy;
    vec3 rgb = texture(_texture, tiled).rgb;
    float alpha = v_colour.a * texture(fg_BaseTexture, v_texcoord).a;
    colour = vec4(rgb, alpha);
}
