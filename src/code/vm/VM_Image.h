// Bytecode images: the load-time fix-ups that turn the CODE, VARI and FUNC
// chunks into runnable code (old opcodes renumbered, variable and function
// references patched with the runtime's ids, in place in the run's private
// copy of the game data), and the pre-decoding of a VMBuffer on first use,
// which also checks the code: every instruction fits the code, every branch
// lands on an instruction, every entry has the data type its instruction
// expects, and the stack has the same shape wherever paths meet. Code that
// fails the check never runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "code/vm/VMBuffer.h"

class ByteReader;

// Renumbers one entry's old-format bytecode in place.
void Bytecode_Renumber(uint8_t* words, int32_t size);
// The CODE pass of the chunk dispatch: old-format entries are renumbered.
// False, with a message, when an entry's bytecode lies outside the data.
bool Code_FixupAll(const ByteReader& body);

// The VARI reader (header pre-pass): registers every variable name and
// patches its chain of references. A body of fewer than 32 bytes is ignored.
// False when a name cannot be registered or a chain leaves the data (fatal
// load errors reported first).
bool VARI_Load(const ByteReader& body);
// The FUNC reader: every function reference gets the function's id; the
// local-variable names that follow go to the name tables.
bool FUNC_Load(const ByteReader& body);
// The global and instance variable counts the last new-format VARI chunk gave;
// both -1 when none was read.
void VARI_GetCounts(int32_t* globals, int32_t* instances);
// The local-variable count of that chunk; 0 when none was read.
int32_t VARI_LocalsCount();
void VARI_Forget();

// The string of the game's string table by index, as the STRG pre-pass kept
// it; null for none or an index outside the table.
const char* Bytecode_String(int32_t index);

// Builds the pre-decoded arrays once, then checks the code from the entry
// offset (once per entry). False, with the reason, for code that must not run.
bool VMBuffer_Predecode(VMBuffer* buffer, int32_t entryOffset, std::string* reason);
// What every run and call of the code goes through: the entry's check record
// (its deepest stack), found at once for an entry already checked, else made
// by VMBuffer_Predecode. Null, with the reason, for code that must not run.
const VMBuffer::CheckedEntry* VMBuffer_CheckedEntry(VMBuffer* buffer, int32_t entryOffset,
                                                     std::string* reason);
