/*
 * Translates between variable names and numeric ids, and owns the copied texts behind both
 * directions. An id is either a builtin index or kVariableSlotBase plus a position, and what that
 * position means depends on the scope passed with it. Variable_InitNameTables has to size the
 * tables before Variable_RegisterName fills them, while Variable_LoadLocalNames builds the local
 * records of the code entries separately. The lookups then read this shared global state, with two
 * hook pointers supplying the running entry's name and the shared script's name once installed.
 * Variable_FreeNameStorage empties the whole set.
 */
#include "code/Variable_Names.h"

#include <cstring>
#include <string>

#include "code/Variable_BuiltIn.h"
#include "code/Variable_Global.h"
#include "foundation/ByteReader.h"
#include "foundation/Console.h"
#include "foundation/MemoryManager.h"
#include "foundation/Shell_Services.h"

// Filled on demand by Variable_GetId and read back by Variable_GetName for data versions up to 14;
// Variable_InitNameTables leaves it alone.
VariableNameTable g_FlatVariableNames;
LocalVariableNames* g_pLocalVariableNames = nullptr;
int g_LocalVariableNameCount = 0;

const char* (*g_pRunningCodeName)() = nullptr;
const char* (*g_pSharedScriptName)(const char* codeEntryName) = nullptr;

namespace {

constexpr const char* kUnknownVariable = "<unknown variable>";

// The global count the tables were made for; globals that code adds at run
// time lie past it.
int s_gameGlobalCount = 0;

// Walks only the records counted so far, and in each only the names counted so far. The loader
// raises both counts before it reads the matching text, so a load that stops midway is released by
// the same walk.
void FreeLocalNames()
{
    for (int i = 0; i < g_LocalVariableNameCount; ++i) {
        LocalVariableNames& record = g_pLocalVariableNames[i];
        for (int k = 0; k < record.count; ++k) MemoryManager_Free(record.names[k]);
        MemoryManager_Free(record.names);
        MemoryManager_Free(record.codeName);
    }
    MemoryManager_Free(g_pLocalVariableNames);
    // Pointer and count are reset together, so a lookup or a second release after this finds an
    // empty list.
    g_pLocalVariableNames = nullptr;
    g_LocalVariableNameCount = 0;
}

const LocalVariableNames* FindLocalRecord(const char* codeName)
{
    if (codeName == nullptr) return nullptr;
    for (int i = 0; i < g_LocalVariableNameCount; ++i) {
        const LocalVariableNames& record = g_pLocalVariableNames[i];
        if (record.codeName != nullptr && std::strcmp(record.codeName, codeName) == 0) return &record;
    }
    return nullptr;
}

// The name of local position n of the code entry, null when the entry has
// no record or the position lies outside it.
const char* LocalName(const char* codeName, int n, bool* recordFound)
{
    // Reporting the record apart from the name lets Variable_GetName try the shared script only
    // when the entry has no record, not when the position merely has no name. Ids below the base
    // are ruled out there, so n cannot be negative.
    const LocalVariableNames* record = FindLocalRecord(codeName);
    *recordFound = record != nullptr;
    if (record == nullptr || n >= record->count) return nullptr;
    return record->names[n];
}

// The key stored under the value: the last such entry in slot order.
const char* InstanceNameByValue(int value)
{
    // The map leads from name to slot, so going back means walking all of it; Variable_GetName
    // does this only for slots the table has no name for.
    if (g_pVarNameMap == nullptr) return nullptr;
    const char* found = nullptr;
    int cursor = 0;
    const char* key = nullptr;
    while (const int* v = g_pVarNameMap->IterNext(cursor, &key))
        if (*v == value) found = key;
    return found;
}

// The local-names block read in order; the texts its offsets name lie in the
// game data.
struct LocalNamesReader {
    ByteReader block;
    ByteReader data;

    // Reads an offset and copies the text it names (null for offset 0).
    bool Text(char*& copy)
    {
        // Cleared first so that a refused offset leaves null in the record instead of an unset
        // pointer for FreeLocalNames.
        copy = nullptr;
        uint32_t offset;
        const char* text = nullptr;
        if (!block.u32(offset) || !data.textAt(offset, text)) return false;
        if (text != nullptr) copy = Variable_CopyName(text);
        return true;
    }
};

bool RefuseLocalNames(const char* what, uint32_t record)
{
    FreeLocalNames();
    g_pDebugConsole->Output("FUNC: local variable names: %s (record %u)\n", what, record);
    return false;
}

}  // namespace

// ---- Name tables ----

void Variable_InitNameTables(int globalCount, int instanceCount)
{
    s_gameGlobalCount = globalCount;
    g_GlobalVariableNames.Reset(globalCount);
    g_InstanceVariableNames.Reset(instanceCount);
    // The old map is released before the pointer is overwritten, or it would leak.
    Variable_FreeNameMap();
    g_pVarNameMap = new VarNameMap(kVarNameMapCapacity);
}

int Variable_GameGlobalCount()
{
    return s_gameGlobalCount;
}

int Variable_RegisterName(const char* name, int scope, int index)
{
    if (name == nullptr) return -1;
    // Index 5 gives id 100005 under any scope but kVariableScopeAny; a scope without a case, such
    // as the local one, stores nothing and still gets its id.
    switch (scope) {
    case kVariableScopeGlobal:
        g_GlobalVariableNames.Set(index, name);
        break;
    case kVariableScopeInstance:
        // Positions past the table (the bytecode loader's far index) live in the map only.
        if (index >= 0 && index < g_InstanceVariableNames.GetCapacity()) g_InstanceVariableNames.Set(index, name);
        Variable_MapInstanceName(name, index);
        break;
    case kVariableScopeAny: {
        // A plain lookup that ignores index. A global wins over an instance variable of the same
        // name, and a builtin comes last, as its bare index. Variable_FindByScope searches in a
        // different order.
        const int global = Variable_FindGlobalName(name);
        if (global >= 0) return kVariableSlotBase + global;
        if (g_pVarNameMap != nullptr)
            if (const int* slot = g_pVarNameMap->Find(name)) return kVariableSlotBase + *slot;
        return Variable_BuiltInFind(name);
    }
    default:
        break;
    }
    return kVariableSlotBase + index;
}

int Variable_GetId(const char* name)
{
    if (name == nullptr) return -1;
    // Builtins go first, so a variable that shares a builtin's name gets the builtin's id.
    const int builtin = Variable_BuiltInFind(name);
    if (builtin >= 0) return builtin;
    int position = g_FlatVariableNames.Find(name);
    if (position < 0) position = g_FlatVariableNames.Add(name, 1);
    return kVariableSlotBase + position;
}

int Variable_FindByScope(const char* name, int scope)
{
    if (name == nullptr) return -1;
    const int builtin = Variable_BuiltInFind(name);
    if (builtin >= 0) return builtin;
    // For kVariableFindAny the order is builtin, instance, global, local, and the first hit
    // decides.
    if (scope == kVariableFindInstance || scope == kVariableFindAny) {
        const int slot = Variable_FindInstanceName(name);
        if (slot >= 0) return kVariableSlotBase + slot;
    }
    if (scope == kVariableFindGlobal || scope == kVariableFindAny) {
        const int position = Variable_FindGlobalName(name);
        if (position >= 0) return kVariableSlotBase + position;
    }
    if ((scope == kVariableFindLocal || scope == kVariableFindAny) && g_pRunningCodeName != nullptr) {
        if (const LocalVariableNames* record = FindLocalRecord(g_pRunningCodeName())) {
            for (int k = 0; k < record->count; ++k)
                if (record->names[k] != nullptr && std::strcmp(record->names[k], name) == 0)
                    return kVariableSlotBase + k;
        }
    }
    return -1;
}

const char* Variable_GetName(const char* codeEntryName, int scope, int id)
{
    if (id < kVariableSlotBase) return Variable_BuiltInGetName(id);
    const int n = id - kVariableSlotBase;
    // The older layout keeps one list for all scopes, so scope and entry name play no part here.
    if (g_GameDataVersion <= 14) {
        const char* name = g_FlatVariableNames.Get(n);
        return name != nullptr ? name : kUnknownVariable;
    }

    if (scope == kVariableScopeGlobal)
        return n < g_GlobalVariableNames.GetCount() ? g_GlobalVariableNames.Get(n) : kUnknownVariable;

    // -7 and -12 are the two local scope kinds; -9 and -11 the other instance ones.
    if (scope == kVariableScopeLocal || scope == -12) {
        bool recordFound = false;
        const char* name = LocalName(codeEntryName, n, &recordFound);
        if (!recordFound && g_ObjectModelFlag && g_pSharedScriptName != nullptr && codeEntryName != nullptr) {
            if (const char* script = g_pSharedScriptName(codeEntryName)) {
                // For a script "foo" the record looked up is "fsl_Script_foo". The name found
                // points into that record, not into this temporary string, so it outlives it.
                const std::string shared = std::string("fsl_Script_") + script;
                name = LocalName(shared.c_str(), n, &recordFound);
            }
        }
        return name != nullptr ? name : kUnknownVariable;
    }

    if (scope == kVariableScopeInstance || scope == -9 || scope == -11 || scope > kVariableSlotBase) {
        const char* name = g_InstanceVariableNames.Get(n);
        if (name == nullptr) name = InstanceNameByValue(n);
        return name != nullptr ? name : kUnknownVariable;
    }
    return kUnknownVariable;
}

bool Variable_LoadLocalNames(const uint8_t* block, size_t blockSize, const uint8_t* gameData, size_t gameDataSize)
{
    // A reload drops the earlier records even when the new data is then refused.
    FreeLocalNames();
    LocalNamesReader r{ByteReader(block, blockSize, "local names"),
                       ByteReader(gameData, gameDataSize, "game data")};
    uint32_t recordCount;
    // Every record takes at least its count and its name offset.
    if (!r.block.u32(recordCount) || !r.block.require(recordCount, 8)) return RefuseLocalNames("record count past the block", 0);

    g_pLocalVariableNames = static_cast<LocalVariableNames*>(
        MemoryManager_Alloc(sizeof(LocalVariableNames) * (recordCount > 0 ? recordCount : 1), __FILE__, __LINE__, true));
    // A record is its local count, the offset of its code name, then a pair of words per local, so
    // one with 3 locals takes 8 + 24 = 32 bytes.
    for (uint32_t i = 0; i < recordCount; ++i) {
        LocalVariableNames& record = g_pLocalVariableNames[i];
        uint32_t count;
        if (!r.block.u32(count)) return RefuseLocalNames("local count past the block", i);
        ++g_LocalVariableNameCount;
        if (!r.Text(record.codeName)) return RefuseLocalNames("code name outside the game data", i);
        // Each local takes a reserved word and a name offset.
        if (!r.block.require(count, 8)) return RefuseLocalNames("local names past the block", i);
        record.names = static_cast<char**>(
            MemoryManager_Alloc(sizeof(char*) * (count > 0 ? count : 1), __FILE__, __LINE__, true));
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t reserved;
            // The result needs no check, as require has already confirmed that the pairs lie
            // inside the block.
            r.block.u32(reserved);
            record.count = int(k + 1);
            if (!r.Text(record.names[k])) return RefuseLocalNames("local name outside the game data", i);
        }
    }
    return true;
}

void Variable_FreeNames() {}

void Variable_FreeNameStorage()
{
    s_gameGlobalCount = 0;
    g_GlobalVariableNames.Reset(0);
    g_InstanceVariableNames.Reset(0);
    g_FlatVariableNames.Reset(0);
    Variable_FreeNameMap();
    FreeLocalNames();
}
