/*
 * Maps variable names to slot numbers and back for script objects. Global names sit in one table
 * that is searched linearly; instance names sit in a table for slot to name and in a hash map for
 * name to slot, and both must be filled for a lookup to work in each direction. The object passed
 * in decides which set is used. The tables and the map hold separate copies of each text, so each
 * frees its own. A generation counter rises when a slot already handed out for a name may no
 * longer hold.
 */
#include "foundation/Variable_Slots.h"

#include <cstring>

#include "foundation/MemoryManager.h"
#include "foundation/Shell_Services.h"

VariableNameTable g_GlobalVariableNames;
VariableNameTable g_InstanceVariableNames;
VarNameMap* g_pVarNameMap = nullptr;
uint64_t g_VariableNameGeneration = 1;
VVObjectBase* g_pGlobalObject = nullptr;

namespace {

constexpr int kNameTableStep = 8;

// The null test matters while no global object exists: without it a null object would equal the
// null g_pGlobalObject and be given global names.
bool IsGlobalObjectWithGlobalNames(VVObjectBase* object)
{
    return object != nullptr && object == g_pGlobalObject && !g_ObjectModelFlag;
}

}  // namespace

char* Variable_CopyName(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The map owns its key copies: frees them with the map.
void Variable_FreeNameMap()
{
    if (g_pVarNameMap == nullptr) return;
    // The keys are freed while the map still points at them, so nothing may look up a name between
    // this loop and the delete.
    int cursor = 0;
    const char* key = nullptr;
    while (g_pVarNameMap->IterNext(cursor, &key) != nullptr) MemoryManager_Free(const_cast<char*>(key));
    delete g_pVarNameMap;
    g_pVarNameMap = nullptr;
}

// Stores name -> value; a name already present keeps its key copy.
void Variable_MapInstanceName(const char* name, int value)
{
    if (g_pVarNameMap == nullptr) g_pVarNameMap = new VarNameMap(kVarNameMapCapacity);
    if (int* existing = g_pVarNameMap->Find(name)) {
        // Only a changed slot raises the count. A name entered for the first time does not, so a
        // remembered -1 can go stale under an unchanged count; remember found slots only.
        if (*existing != value) ++g_VariableNameGeneration;
        *existing = value;
        return;
    }
    g_pVarNameMap->Insert(Variable_CopyName(name), value);
}

// ---- VariableNameTable ----

void VariableNameTable::Reset(int capacity)
{
    ++g_VariableNameGeneration;
    for (int i = 0; i < m_Names.GetLength(); ++i) MemoryManager_Free(m_Names[i]);
    // Going through length 0 is needed: SetLength returns early when the length is unchanged,
    // which would leave the freed pointers in place. The new block comes back zeroed, so every
    // position is empty.
    m_Names.SetLength(0);
    if (capacity > 0) m_Names.SetLength(capacity);
    m_Count = 0;
    m_FirstHole = 0;
}

void VariableNameTable::Set(int position, const char* name)
{
    if (position < 0 || position >= m_Names.GetLength()) return;
    ++g_VariableNameGeneration;
    // The old text goes before the new one is copied, so name must not point at the text held in
    // this position.
    MemoryManager_Free(m_Names[position]);
    m_Names[position] = Variable_CopyName(name);
    // Positions skipped over become holes that Add fills later: Set at 5 in a fresh table makes
    // the count 6, and the next Add gives 0.
    if (m_Count < position + 1) m_Count = position + 1;
}

int VariableNameTable::Add(const char* name, int step)
{
    // Starting at m_FirstHole keeps a run of additions from rescanning filled positions. Set never
    // empties a position, so the mark stays valid across it.
    for (int i = m_FirstHole; i < m_Count; ++i) {
        if (m_Names[i] == nullptr) {
            m_Names[i] = Variable_CopyName(name);
            m_FirstHole = i + 1;
            return i;
        }
    }
    const int length = m_Names.GetLength();
    // With a step of 8 the lengths run 0, 8, 16, 32; a table of length 3 grows to 11.
    if (m_Count >= length) m_Names.SetLength(length + (length > step ? length : step));
    m_Names[m_Count] = Variable_CopyName(name);
    m_FirstHole = m_Count + 1;
    return m_Count++;
}

int VariableNameTable::Find(const char* name) const
{
    for (int i = 0; i < m_Count; ++i) {
        const char* entry = m_Names.Get(i);
        if (entry != nullptr && std::strcmp(entry, name) == 0) return i;
    }
    return -1;
}

int Variable_FindGlobalName(const char* name)
{
    return name != nullptr ? g_GlobalVariableNames.Find(name) : -1;
}

// Asks the map alone: a name placed in g_InstanceVariableNames by Set is not found until
// Variable_MapInstanceName has entered it too.
int Variable_FindInstanceName(const char* name)
{
    if (name == nullptr || g_pVarNameMap == nullptr) return -1;
    const int* slot = g_pVarNameMap->Find(name);
    return slot != nullptr ? *slot : -1;
}

int Variable_Find(VVObjectBase* object, const char* name)
{
    // With the object model the global object's variables share the instance names.
    if (IsGlobalObjectWithGlobalNames(object)) return Variable_FindGlobalName(name);
    return Variable_FindInstanceName(name);
}

int Variable_FindOrAdd(VVObjectBase* object, const char* name)
{
    if (name == nullptr) return -1;
    if (IsGlobalObjectWithGlobalNames(object)) {
        const int position = Variable_FindGlobalName(name);
        return position >= 0 ? position : g_GlobalVariableNames.Add(name, kNameTableStep);
    }
    const int slot = Variable_FindInstanceName(name);
    if (slot >= 0) return slot;
    // Add does not check for duplicates, so the lookup above must come first. The position it
    // gives is then mapped, which lets the next call find the same slot.
    const int position = g_InstanceVariableNames.Add(name, kNameTableStep);
    Variable_MapInstanceName(name, position);
    return position;
}

// The reverse of Variable_Find, valid only with the same object and the same g_ObjectModelFlag,
// since one number can stand for different names in the two tables.
const char* Variable_SlotName(VVObjectBase* object, int slot)
{
    if (slot < 0) return nullptr;
    if (IsGlobalObjectWithGlobalNames(object)) return g_GlobalVariableNames.Get(slot);
    return g_InstanceVariableNames.Get(slot);
}
