// The runner's own images, independent of the game data: the shapes of the
// built-in particle types, the default font's glyph image and a splash
// picture, kept in one read-only table (a count, then a size and an offset
// per image, then the image files whole). Textures made from them read the
// table in place and never free it. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct TextureRecord;

constexpr int kBuiltinImageCount = 18;
constexpr int kBuiltinFontImage = 15;
constexpr int kBuiltinSplashImage = 17;

// The table this program carries, made on first use.
const uint8_t* BuiltinImages_Table();
// Remembers the table and adds up its image sizes (early start-up). Until a
// table is registered, the program's own is used.
void BuiltinImages_Register(const uint8_t* table);
int BuiltinImages_Count();
// True for an address inside the registered table's images.
bool BuiltinImages_Contains(const void* address);
// A texture record of image `index`; an index past the table makes the same
// call with no data, which gives none.
TextureRecord* Texture_CreateBuiltin(int index);
// The texture id of the glyph image (the default font and the debug overlay
// draw with it), made once and again only when the texture table has been
// made anew since; -1 when it cannot be made.
int BuiltinImages_FontTexture();
