// The tables that join variable names and variable ids: the global and
// instance name tables, the instance name map (VarNameMap), the local-name
// records of the code entries and the flat list of the older data layout.
// Every name text here is a copy owned by these tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/CHashMap.h"
#include "foundation/cARRAY.h"

class VVObjectBase;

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

// A growable array of owned name texts with a used count; empty positions
// hold no text. Position n is variable n of its table.
class VariableNameTable {
public:
    VariableNameTable() = default;
    ~VariableNameTable() { Reset(0); }
    VariableNameTable(const VariableNameTable&) = delete;
    VariableNameTable& operator=(const VariableNameTable&) = delete;

    // Frees every name; the table gets `capacity` empty positions, count 0.
    void Reset(int capacity);
    // Stores a copy of the name at the position (below the capacity); the
    // count becomes at least position + 1.
    void Set(int position, const char* name);
    // Stores a copy in the first empty position below the count, else at the
    // count, growing by `step` when full; gives the position.
    int Add(const char* name, int step);
    // Position of the first equal name, or -1.
    int Find(const char* name) const;

    // The name at the position, null when empty or outside the table.
    const char* Get(int position) const { return position < m_Count ? m_Names.Get(position) : nullptr; }
    int GetCount() const { return m_Count; }
    int GetCapacity() const { return m_Names.GetLength(); }

private:
    cARRAY_CLASS_NO_DELETE<char> m_Names;
    int m_Count = 0;
};

// The local variables of one code entry: name k is local variable k.
struct LocalVariableNames {
    char* codeName;  // null when the data gave none
    int count;
    char** names;    // count entries, each may be null
};

// Name -> instance slot index; keys are copies owned by the name tables.
using VarNameMap = CHashMap<const char*, int>;

extern VariableNameTable g_GlobalVariableNames;
extern VariableNameTable g_InstanceVariableNames;
extern VariableNameTable g_FlatVariableNames;
extern VarNameMap* g_pVarNameMap;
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
// Registers the name under the scope kind at the index; gives 100000 + index,
// or for scope -6 the id the name already has (-1 when none).
int Variable_RegisterName(const char* name, int scope, int index);
// The builtin index of the name, else its id in the flat list (added when new).
int Variable_GetId(const char* name);
// The slot index of the name for the object, -1 when absent.
int Variable_Find(VVObjectBase* object, const char* name);
// The slot index of the name for the object; an absent name is added.
int Variable_FindOrAdd(VVObjectBase* object, const char* name);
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
int Variable_FindGlobalName(const char* name);
int Variable_FindInstanceName(const char* name);
// The shutdown step of the name tables: the next Variable_InitNameTables
// releases their storage.
void Variable_FreeNames();
// Frees every name, map and record (tests and the end of the process).
void Variable_FreeNameStorage();
