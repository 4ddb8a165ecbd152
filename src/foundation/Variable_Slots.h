// The names of the slots of objects: the global and instance name tables, the
// instance name map (VarNameMap), and the lookup of a named variable's slot
// that the object model uses. The code layer fills the tables from the game
// data (code/Variable_Names.h). Every name text here is a copy owned by these
// tables.
#pragma once

#include <cstdint>

#include "foundation/CHashMap.h"
#include "foundation/cARRAY.h"

class VVObjectBase;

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
    // count; a full table grows by `step` or by its own length, whichever is
    // more, so that names made at run time cost no copy of the table each.
    // Gives the position.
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
    // No position below it is empty: Add looks for a hole from here on.
    int m_FirstHole = 0;
};

// Name -> instance slot index; keys are copies owned by the name tables.
using VarNameMap = CHashMap<const char*, int>;
constexpr int kVarNameMapCapacity = 128;

extern VariableNameTable g_GlobalVariableNames;
extern VariableNameTable g_InstanceVariableNames;
extern VarNameMap* g_pVarNameMap;
// Counts the changes that can give a known name another slot (a table made
// afresh, a position given another name, a name mapped to another slot), so
// that a slot remembered for a name stays good while the count stays.
extern uint64_t g_VariableNameGeneration;

// The object whose slot n is global variable n; made by the game-data loader
// before any chunk is read and destroyed at shutdown. Null while no game is loaded.
extern VVObjectBase* g_pGlobalObject;

// A copy of the text (memory manager), as the tables own their names.
char* Variable_CopyName(const char* text);
// Stores name -> slot in the instance name map, made when there is none; a
// name already present keeps its key copy.
void Variable_MapInstanceName(const char* name, int slot);
// Frees the instance name map and its key copies.
void Variable_FreeNameMap();

int Variable_FindGlobalName(const char* name);
int Variable_FindInstanceName(const char* name);
// The slot index of the name for the object, -1 when absent.
int Variable_Find(VVObjectBase* object, const char* name);
// The slot index of the name for the object; an absent name is added.
int Variable_FindOrAdd(VVObjectBase* object, const char* name);
// The name of a slot index of the object, null when the slot has none.
const char* Variable_SlotName(VVObjectBase* object, int slot);
