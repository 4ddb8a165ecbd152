/*
 * Defines the interpreter's shared globals and a stack of owner objects; its array is kept for
 * reuse, since a pop lowers only the count.
 */
#include "foundation/VM_Context.h"

#include "foundation/MemoryManager.h"
#include "foundation/Shell_Services.h"

bool VM_TraceFlag = false;
bool VM_IgnoreBadRefs = false;
RValue* Script_CurrentArgs = nullptr;
int Script_CurrentArgCount = 0;

namespace {

VVObjectBase** s_pContextStack = nullptr; // memory manager
int s_contextCount = 0;
int s_contextCapacity = 0;

} // namespace

void ContextStack_Push(VVObjectBase* object)
{
    // The pop does not test this flag, so the flag must stay the same between a push and its pop.
    if (!g_ObjectModelFlag) return;
    if (s_contextCount == s_contextCapacity) {
        // Capacities run 1, 2, 4, 8.
        s_contextCapacity = s_contextCapacity == 0 ? 1 : s_contextCapacity * 2;
        s_pContextStack = static_cast<VVObjectBase**>(
            MEMORY_REALLOC(s_pContextStack, sizeof(VVObjectBase*) * size_t(s_contextCapacity)));
    }
    s_pContextStack[s_contextCount++] = object;
}

void ContextStack_Pop()
{
    if (s_contextCount > 0) --s_contextCount;
}

VVObjectBase* ContextStack_Top()
{
    return s_contextCount > 0 ? s_pContextStack[s_contextCount - 1] : nullptr;
}
