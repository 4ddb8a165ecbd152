// The tables that join variable names and variable ids: the global and
// instance name tables with the instance name map (foundation/Variable_Slots.h),
// the local-name records of the code entries and the flat list of the older
// data layout. Every name text here is a copy owned by these tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/Variable_Slots.h"

// Ids from this base up name slot id - kVariableSlotBase; below it, builtins.
constexpr int kVariableSlotBase = 100000;

// Scope kinds of Variable_RegisterName and Variable_GetName.
constexpr int kVariableScopeInstance = -1;
constexpr int kVariableScopeGlobal = -5;
constexpr int kVariableScopeAny = -6;
constexpr int kVariableScopeLocal = -7;

// Scopes of Variable_FindByScope.
constexpr int kVariableFindGlobal = 0;
constexpr int kVariableFindInstance = 1;
constexpr int kVariableFindLocal = 2;
constexpr int kVariableFindAny = 3;

// The local variables of one code entry: name k is local variable k.
struct LocalVariableNames {
    char* codeName;  // null when the data gave none
    int count;
    char** names;    // count entries, each may be null
};

extern VariableNameTable g_FlatVariableNames;
extern LocalVariableNames* g_pLocalVariableNames;
extern int g_LocalVariableNameCount;

// What the interpreter and the scripts tell the name tables. Both null until
// they install themselves; null answers mean "none".
// The name of the code entry that is running, null when none runs.
extern const char* (*g_pRunningCodeName)();
// For the code entry of a script, the name of the script that shares its
// code; null when the entry is not a script's.
extern const char* (*g_pSharedScriptName)(const char* codeEntryName);

// Frees both name tables and gives them the capacities; a new, empty VarNameMap.
void Variable_InitNameTables(int globalCount, int instanceCount);
// The game's own global count, as given to Variable_InitNameTables: globals
// added at run time do not change it, so that a saved game states it alike
// in every run of the game.
int Variable_GameGlobalCount();
// Registers the name under the scope kind at the index; gives 100000 + index,
// or for scope -6 the id the name already has (-1 when none).
int Variable_RegisterName(const char* name, int scope, int index);
// The builtin index of the name, else its id in the flat list (added when new).
int Variable_GetId(const char* name);
// The id of the name in the scope (0 global, 1 instance, 2 local, 3 any);
// negative when absent.
int Variable_FindByScope(const char* name, int scope);
// The name of the id for messages; never freed by the caller. Null for an
// empty global position.
const char* Variable_GetName(const char* codeEntryName, int scope, int id);
// Builds the local-name records from the local-names block of the function
// chunk. Name offsets count from the start of the game data. Bad data is
// reported on the debug console and refused with false, keeping no records.
bool Variable_LoadLocalNames(const uint8_t* block, size_t blockSize,
                             const uint8_t* gameData, size_t gameDataSize);
// The shutdown step of the name tables: the next Variable_InitNameTables
// releases their storage.
void Variable_FreeNames();
// Frees every name, map and record (tests and the end of the process).
void Variable_FreeNameStorage();
