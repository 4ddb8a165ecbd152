// The script table, in SCPT order: a script's index is its identity (function
// id 100000 + index). The table owns its scripts and a copy of each name; an
// empty slot holds neither. Also the game's global-initialisation entries
// (GLOB), which run when the game starts. Main thread only.
#pragma once

#include <cstdint>

class ByteReader;
class CInstance;
class CScript;
struct RValue;

// The SCPT chunk reader. `chunk` is a window over the game data whose offsets
// count from the data's start: a count, then one data offset per slot (0: an
// empty slot). Replaces the table; on bad data the table is left empty and the
// answer is false, with a message naming the chunk and the slot.
bool Script_Load(ByteReader& chunk);
// The GLOB chunk reader: a count, then that many CODE indices. Bad data keeps
// no entries and answers false with a message.
bool GlobalInit_Load(ByteReader& chunk);
int GlobalInit_Count();
// The CODE index of entry i, -1 outside the entries.
int32_t GlobalInit_Get(int index);

int Script_Count();
bool Script_Exists(int index);
// The script table, which the interpreter's calls read inline; only this
// module changes it.
extern CScript** g_ppScriptTable;
extern int g_ScriptTableCount;
// Null for a bad index or an empty slot.
inline CScript* Script_Get(int index)
{
    return index >= 0 && index < g_ScriptTableCount ? g_ppScriptTable[index] : nullptr;
}
// "<undefined>" for a bad index or an empty slot.
const char* Script_GetName(int index);
// The last script with exactly that name, -1 when none.
int Script_Find(const char* name);
// The script whose code starts at offset 0 of the same bytecode block as the
// named script's code (the script whose body holds the named one), searched
// from the last slot down; null when the name is unknown or has no bytecode.
CScript* Script_FindContainer(const char* name);

// Calls the script with the arguments (null when argc is 0) and writes its
// result. A script call consumes its arguments: afterwards each is released
// and undefined. The argument globals are what they were before. False, doing
// nothing, for a bad index or an empty slot.
bool Script_Perform(int index, CInstance* self, CInstance* other, int argc, RValue* result,
                    RValue* args);

// The game-start step: binds every script to its code (a failure is a fatal
// "COMPILATION ERROR in Script" and answers false), then runs the global
// initialisation entries in order with the global object as self and other;
// with the object-model flag, also runs every script whose bytecode starts its
// block once.
bool Script_Prepare();
// Under the object-model flag, run by Script_Prepare after the global
// initialisation and before the scripts: a game that waits for the remote
// debugger is held there until the debugger has connected and sent its
// breakpoints. Null: nothing waits.
extern void (*g_ScriptAwaitDebugger)();

// The reset before the game data's chunks are read, and the shutdown step:
// both delete every script and name and forget the global-initialisation entries.
void Script_Clear();
void Script_Free();
