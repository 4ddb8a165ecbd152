// The font table: the game's fonts by index beside their names, made from the
// FONT chunk and added at run time, the built-in default font (not in the
// table) and the settings of fonts made from files. The table owns fonts and
// names. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class ByteReader;
class CFontFG;

// Starts the FreeType library (once), then empties the table.
void Font_Reset();
// The FONT chunk reader: replaces the table with the chunk's fonts (an
// offset of 0 leaves an empty slot). False, naming the entry, when an entry
// or anything it points at lies outside the data.
bool Font_Load(ByteReader& chunk);

int32_t Font_Count();
bool Font_Exists(int32_t index);
// Null for a bad index or an empty slot.
CFontFG* Font_Get(int32_t index);
// "<undefined>" for a bad index or an empty slot.
const char* Font_GetName(int32_t index);
// The first filled slot whose name equals the text exactly; -1 when none.
int32_t Font_Find(const char* name);

// Fonts made at run time are appended and named "__newfont%d"; each answers
// the new index.
int32_t Font_AddFreeType(const char* fileName, int32_t size, bool bold, bool italic,
                         int32_t first, int32_t last);
int32_t Font_AddSprite(int32_t sprite, int32_t firstCharacter, bool proportional,
                       int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional,
                          int32_t separation);
// The slot keeps its name; false only for a bad index.
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t firstCharacter, bool proportional,
                        int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* characters,
                           bool proportional, int32_t separation);
// False for a bad index or an empty slot.
bool Font_Delete(int32_t index);

void Font_InitTextures();
void Font_FreeTextures();
// Textures, then every font and name.
void Font_Shutdown();

// The default font: made on the first call, drawn with the built-in glyph
// image; lives until Font_DeleteDefault.
void Font_CreateDefault();
CFontFG* Font_GetDefault();
void Font_DeleteDefault();

// The edge of a FreeType font's atlas before it is shrunk to its glyphs
// (1024 at start), and whether such fonts are antialiased (on at start).
void Font_SetAtlasTextureSize(int32_t size);
int32_t Font_GetAtlasTextureSize();
void Font_SetAddAntialias(bool on);
bool Font_GetAddAntialias();

// Frames ended so far: the atlas cells' use stamps. The frame loop advances
// it once at the end of every frame.
int64_t Font_FrameNumber();
void Font_FrameEnded();

// Reads a font file the game names: from the save area, else from the
// working folder; false when neither has it (or the name would leave them).
bool Font_ReadFile(const char* name, std::vector<uint8_t>& out);
