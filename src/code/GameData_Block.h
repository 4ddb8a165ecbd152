// The loaded game data: the one block that the chunk readers point into.
// Records and texts inside it are used in place for the whole run, so owners
// that may hold either such a record or one made at run time free only the
// latter. The loader sets the block; nothing here owns it.
#pragma once

#include <cstddef>
#include <cstdint>

// Set by the loader once the game data is in memory; (null, 0) forgets it.
void GameData_SetBlock(const void* base, size_t size);
const uint8_t* GameData_Base();
size_t GameData_Size();

// True when the address lies inside the loaded game-data block.
bool GameData_ContainsPointer(const void* address);
