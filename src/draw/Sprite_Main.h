// The sprite list: the game's sprites by index beside their names, made from
// the SPRT chunk while the game data is read, and the world's view of them
// (the sprite facts its collisions read). The list owns sprites and names.
// Main thread only.
#pragma once

#include <cstdint>

class ByteReader;
class CSprite;

// The SPRT chunk reader: replaces the list with the chunk's sprites (an
// offset of 0 leaves an empty slot) and fills the world's sprite facts.
// False, naming the entry, when an entry or what it points at lies outside
// the data.
bool Sprite_Load(ByteReader& chunk);

int32_t Sprite_Number();
bool Sprite_Exists(int32_t index);
// Null for an index outside the list or an empty slot.
CSprite* Sprite_Data(int32_t index);
// Null for a missing sprite.
const char* Sprite_Name(int32_t index);
// The index of the first sprite with the name; -1 when none.
int32_t Sprite_Find(const char* name);
// The name, or "<undefined>" for a missing sprite.
const char* Sprite_GetName(int32_t index);
// Frees every sprite and name and empties the world's sprite facts.
void Sprite_FreeAll();

// Run-time changes of the list. New slots are always appended, named
// "__newsprite%d" with their index; a slot is never reused, and a failed
// addition gives back the slot it appended. Names are plain file names
// mapped through the save area and the read path; web addresses are not
// fetched (there is no download service), and a name that names no file
// fails.
int32_t Sprite_Add(const char* name, int32_t frames, bool precise, bool transparent, bool smooth, bool preload,
                   int32_t xorigin, int32_t yorigin);
// Transparent, not smoothed, with the file's own alpha.
int32_t Sprite_AddAlpha(const char* name, int32_t frames, bool precise, bool preload, int32_t xorigin,
                        int32_t yorigin);
bool Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool transparent, bool smooth,
                    bool preload, int32_t xorigin, int32_t yorigin);
bool Sprite_ReplaceAlpha(int32_t index, const char* name, int32_t frames, bool precise, bool preload,
                         int32_t xorigin, int32_t yorigin);
// A copy with frame images of its own (read back from the texture pages
// when the source draws from them); -1 for a missing sprite.
int32_t Sprite_Duplicate(int32_t index);
// The destination (an empty slot gets a sprite) becomes a copy of the source.
bool Sprite_Assign(int32_t destination, int32_t source);
int32_t Sprite_AddEmpty();
// Empties the slot; false for a missing sprite.
bool Sprite_Delete(int32_t index);
// After a change of a sprite's origin, box, masks or frames: its facts go to
// the world again and every instance showing it recomputes its box.
void Sprite_Changed(int32_t index);

// Puts the sprite's facts (size, origin, box, collision kind, byte masks)
// into the world's sprite table under its index.
void Sprite_PublishFacts(int32_t index);

// Draws a sprite of the list by index (the drawing builtins' entry); a
// missing sprite writes "Trying to draw non-existing sprite.\n".
void Sprite_DrawExt(int32_t index, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                    uint32_t colour, float alpha);
