// Source lines of bytecode: from an instruction position to the line-table
// entry, the source line number (honouring "#line " directives, which let
// joined pieces of code keep their own names and lines) and the text of the
// line; and the names of the instructions and data types. Main thread only.
#pragma once

#include <cstdint>

#include "code/Code_Main.h"

// The last entry whose position is not above the given one; null for no
// table, an empty one, or a first entry beyond the position. Entries are 8
// bytes, {u32 position, u32 source offset}.
const uint8_t* Code_FindLineEntry(const CodeLineTable* table, int32_t position);
// The line number of the entry's source offset; -1 for no entry or an empty
// text. The name of the nearest "#line " directive before it goes to `name`
// as a new memory-manager text that the caller frees (left alone when there
// is none or name is null).
int32_t Code_GetLineNumber(const uint8_t* entry, const char* source, char** name);
// The text of the line that holds the entry's source offset (counted in
// characters), at most 255 bytes, in a buffer the next call overwrites.
const char* Code_GetSourceLine(const uint8_t* entry, const char* source);

// The mnemonic of an encoded opcode (the top byte as the game data stores
// it) and the suffix of a data type.
const char* VM_InstructionName(uint8_t opcode);
const char* VM_TypeSuffix(int type);
