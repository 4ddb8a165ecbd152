// The game data's header (the GEN8 chunk, also tagged GEN7 or GENL) and what
// the header pre-pass keeps of the CODE, STRG and VARI chunks for the
// interpreter. The pre-pass runs before the window exists and the GEN8 reader
// again during the chunk dispatch; both read through one parser that checks
// every field against the chunk and every text against the data. The state
// lives in g_GameDataHeader until Runner_FreeGameData. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "code/GameData_Info.h"

class ByteReader;

// The header pre-pass over the found data ("Get Resolution"): GEN8 (with the
// builtins registered by InitFSLFunctions once it is read), CODE, STRG and
// VARI; what an earlier pre-pass kept is forgotten first. Refuses, with a
// message naming the chunk and entry on the debug console, a container that
// does not hold together and a chunk whose fields or offsets do not fit the
// data.
bool GameData_ReadHeaders(const uint8_t* data, size_t size);

// The GEN8 reader of the chunk dispatch: the header pointer and version, the
// game id, the last instance and tile ids, the window size and info flags
// again, the identifier bytes and the room order. `body` is a window over the
// game data.
bool GameData_ReadGEN8(ByteReader& body);

// The body offset of the room-order count in a header of the format version.
size_t GameData_RoomOrderOffset(int32_t version);

// The STRG table: the number of strings, and the data offset of string
// record `index` (0 for none or an index outside the table).
int32_t GameData_StringCount();
uint32_t GameData_StringRecord(int32_t index);

// Forgets everything read from the header and the pre-pass chunks; the
// message boxes get back the caption they had before.
void GameData_ClearHeader();
