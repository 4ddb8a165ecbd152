/*
 * Builds and serves a fixed array of getters and setters in which the position is the identity.
 * Installing registrars just stores them; an init call empties the array, runs the instance group,
 * notes the count and runs the global group, with Variable_BuiltInAdd filling the next free entry.
 * A hash map leads from a name to a position, and reads and writes then index the array directly.
 * The map's keys point into the array's name copies, so an init call replaces both.
 */
#include "code/Variable_BuiltIn.h"

#include <cstring>

#include "code/Variable_Global.h"
#include "foundation/CHashMap.h"
#include "foundation/Dialog_Message.h"
#include "foundation/MemoryManager.h"

BuiltinVariableEntry g_BuiltinVariables[kBuiltinVariableMax];
int g_BuiltinVariableCount = 0;

namespace {

constexpr int kBuiltinNameMapCapacity = 128;

// Keys are the entries' own name copies, which live until the table is freed
// together with the map.
CHashMap<const char*, int>* s_pBuiltinNames = nullptr;
int s_InstanceBuiltinCount = 0;

// The registrars of the runtime, as installed.
std::span<const BuiltinVariableRegistrar> s_instanceRegistrars;
std::span<const BuiltinVariableRegistrar> s_globalRegistrars;

void ClearTable()
{
    // Covers the full capacity, not just the used entries, and leaves null names, so
    // Variable_BuiltInAdd has no old copy to drop on a fresh table.
    for (int i = 0; i < kBuiltinVariableMax; ++i) {
        MemoryManager_Free(g_BuiltinVariables[i].name);
        g_BuiltinVariables[i] = BuiltinVariableEntry{};
    }
    g_BuiltinVariableCount = 0;
    s_InstanceBuiltinCount = 0;
}

void InitWith(std::span<const BuiltinVariableRegistrar> instanceRegistrars,
              std::span<const BuiltinVariableRegistrar> globalRegistrars)
{
    delete s_pBuiltinNames;
    s_pBuiltinNames = new CHashMap<const char*, int>(kBuiltinNameMapCapacity);
    ClearTable();
    for (BuiltinVariableRegistrar registrar : instanceRegistrars) registrar();
    // Taken between the two groups: after 3 instance registrations it is 3, so positions 0 to 2
    // are instance builtins and those from 3 up are global ones.
    s_InstanceBuiltinCount = g_BuiltinVariableCount;
    for (BuiltinVariableRegistrar registrar : globalRegistrars) registrar();
}

}  // namespace

int Variable_BuiltInInstanceCount()
{
    return s_InstanceBuiltinCount;
}

void Variable_InstallRegistrars(std::span<const BuiltinVariableRegistrar> instanceRegistrars,
                                std::span<const BuiltinVariableRegistrar> globalRegistrars)
{
    s_instanceRegistrars = instanceRegistrars;
    s_globalRegistrars = globalRegistrars;
}

void Variable_Init()
{
    InitWith(s_instanceRegistrars, s_globalRegistrars);
}

// The lists are used during the call and not stored; a later Variable_Init goes back to the
// installed registrars.
void Variable_InitWith(std::initializer_list<BuiltinVariableRegistrar> instanceRegistrars,
                       std::initializer_list<BuiltinVariableRegistrar> globalRegistrars)
{
    InitWith({instanceRegistrars.begin(), instanceRegistrars.size()},
             {globalRegistrars.begin(), globalRegistrars.size()});
}

// The map key is the entry's own copy, so the caller's string may go away afterwards. A null name
// takes no position. When a name is registered twice, say at 4 and 9, both entries still work by
// position, while a lookup answers 9.
void Variable_BuiltInAdd(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter)
{
    if (g_BuiltinVariableCount == kBuiltinVariableMax) {
        Dialog_ShowMessage("INTERNAL ERROR: Adding too many variables");
        return;
    }
    if (name == nullptr) return;
    if (s_pBuiltinNames == nullptr) s_pBuiltinNames = new CHashMap<const char*, int>(kBuiltinNameMapCapacity);

    const int position = g_BuiltinVariableCount;
    BuiltinVariableEntry& entry = g_BuiltinVariables[position];
    MemoryManager_Free(entry.name);
    const size_t length = std::strlen(name);
    entry.name = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(entry.name, name, length + 1);
    entry.getter = getter;
    entry.setter = setter;
    entry.writable = setter != nullptr ? 1 : 0;
    // A name registered again keeps its first key copy and takes the new position.
    s_pBuiltinNames->Insert(entry.name, position);
    ++g_BuiltinVariableCount;
}

int Variable_BuiltInFind(const char* name)
{
    if (name == nullptr || s_pBuiltinNames == nullptr) return -1;
    const int* position = s_pBuiltinNames->Find(name);
    return position != nullptr ? *position : -1;
}

const char* Variable_BuiltInGetName(int position)
{
    if (position < 0 || position >= g_BuiltinVariableCount) return "<unknown built-in variable>";
    return g_BuiltinVariables[position].name;
}

void Variable_BuiltInFree()
{
    ClearTable();
    delete s_pBuiltinNames;
    s_pBuiltinNames = nullptr;
    Variable_FreeGlobalFlags();
}
