#include "foundation/Static_Init.h"

#include "foundation/MemoryManager.h"

constinit StaticExitRegistry g_StaticExitRegistry;

bool StaticExitRegistry::Register(StaticExitRoutine routine)
{
    if (m_count == kCapacity) return false;
    m_routines[m_count++] = routine;
    return true;
}

void StaticExitRegistry::RunAll()
{
    // Taken off one by one, so a routine that ends the process again (or
    // registers another) never runs a routine twice.
    while (m_count > 0) {
        StaticExitRoutine routine = m_routines[--m_count];
        m_routines[m_count] = nullptr;
        routine();
    }
}

namespace {

// Before any other initialiser: whatever the process allocates from here on
// comes from the pools, and a failed allocation ends the process cleanly.
void InitMemory()
{
    MemoryManager_InstallOutOfMemoryHandler();
    MemoryManager_Init();
}

StaticInitialiser s_initMemory STATIC_INIT_PRIORITY(kInitPriorityMemory)(InitMemory);

} // namespace
