// The list of paths: those of the game data (PATH chunk) and those the game
// makes at run time. Indices never move: deleting leaves an empty slot,
// adding always appends. The list owns its paths and their names, and is the
// world's source of paths for path following.
#pragma once

#include <cstdint>

class ByteReader;
class CPath;

// Empties the list (before the chunks are read, and at shutdown) and installs
// the list as the world's paths.
void Path_Init();
void Path_FreeAll();
// Reads the PATH chunk; a record that is cut or points outside the data
// empties the list again and fails with the entry named.
bool Path_Load(ByteReader& chunk);
int32_t Path_Count();
bool Path_Exists(int32_t index);
// "<undefined>" for a bad index or an empty slot.
const char* Path_GetName(int32_t index);
// The first filled slot of that name; -1 when none.
int32_t Path_Find(const char* name);
// Null for a bad index or an empty slot.
CPath* Path_Data(int32_t index);
// A new empty path "__newpath<index>" at the end.
int32_t Path_Add();
bool Path_Delete(int32_t index);
// -1 for a bad index or an empty slot.
int32_t Path_Duplicate(int32_t index);
// False unless the source is filled and the target in range; assigning a
// path to itself is reported.
bool Path_Assign(int32_t target, int32_t source);
