// The background table: backgrounds by index beside their names, filled
// from the BGND chunk while the game data is read and grown by the
// background builtins. Backgrounds made at run time are appended, named
// "__newbackground%d" with their index. The table owns backgrounds and names.
// Main thread only.
#pragma once

#include <cstdint>

class ByteReader;
class CBackground;

// Deletes every background and name (before the game data is read).
void Background_DeleteAll();
// The BGND chunk reader: replaces the table with the chunk's backgrounds (an
// offset of 0 leaves an empty slot). False, naming the entry, when an entry
// or what it points at lies outside the data.
bool Background_Load(ByteReader& chunk);
// Textures and entries of every background (after the device is up).
void Background_InitTextures();

int32_t Background_Count();
bool Background_Exists(int32_t index);
// Null for a bad index or an empty slot.
CBackground* Background_Get(int32_t index);
// "<undefined>" for a bad index or an empty slot.
const char* Background_GetName(int32_t index);
// The first filled slot whose name equals the text; -1 when none.
int32_t Background_Find(const char* name);

// Run-time changes. File names are mapped through the save area and the read
// path; web addresses are not fetched (there is no download service), so a
// name that names no file fails.
int32_t Background_AddEmpty();
int32_t Background_Add(const char* name, bool transparent, bool smooth, bool preload);
int32_t Background_AddAlpha(const char* name, bool preload);
bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload);
bool Background_ReplaceAlpha(int32_t index, const char* name, bool preload);
int32_t Background_Duplicate(int32_t index);
bool Background_Assign(int32_t destination, int32_t source);
bool Background_Delete(int32_t index);

