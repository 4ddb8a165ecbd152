// The global variables' block of a saved game: the global count N, N value
// records, the flag count M and M flags as s32 items. Main thread only.
#pragma once

#include "code/Variable_Global.h"

class IBuffer;

void Variable_SaveGlobals(IBuffer* buffer);
// Reads the block into `saved`, the running globals untouched. Refuses a
// block whose global count is not the running game's ("Save game format has
// changed", fatal) and one that ends early; true when read.
bool Variable_ReadGlobals(IBuffer* buffer, SavedGlobals& saved);
// Read and installed at once.
bool Variable_LoadGlobals(IBuffer* buffer);
