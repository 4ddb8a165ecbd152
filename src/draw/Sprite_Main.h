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
// Frees every sprite and name and empties the world's sprite facts.
void Sprite_FreeAll();

// Puts the sprite's facts (size, origin, box, collision kind, byte masks)
// into the world's sprite table under its index.
void Sprite_PublishFacts(int32_t index);

// Draws a sprite of the list by index (the drawing builtins' entry); a
// missing sprite writes "Trying to draw non-existing sprite.\n".
void Sprite_DrawExt(int32_t index, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                    uint32_t colour, float alpha);
