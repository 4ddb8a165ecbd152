/*
 * Forwards reads, writes and name lookups for an instance target to the hook table that
 * Code_Instances returns. The table is fetched anew on each call, so hooks installed later take
 * effect at once. A null hook makes a read or write answer false with the result untouched, and a
 * name lookup answer a placeholder.
 */
#include "code/Variable_Target.h"

#include "code/Code_Instances.h"
#include "code/Variable_Global.h"

// The instances live in the world: each read and write goes through the
// hooks it installs. Until then no target names an instance.

bool Variable_GetFromTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* result)
{
    const CodeInstanceHooks& hooks = Code_Instances();
    if (hooks.getFromTarget != nullptr) return hooks.getFromTarget(target, id, arrayIndex, result);
    // Set by hand because no hook ran to do it; the slot read below leaves the flag alone.
    g_VariableNoInstance = 1;
    return false;
}

bool Variable_GetSlotFromTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* result)
{
    const CodeInstanceHooks& hooks = Code_Instances();
    return hooks.getSlotFromTarget != nullptr && hooks.getSlotFromTarget(target, slot, arrayIndex, result);
}

bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* value)
{
    const CodeInstanceHooks& hooks = Code_Instances();
    return hooks.setOnTarget != nullptr && hooks.setOnTarget(target, id, arrayIndex, value);
}

bool Variable_SetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* value)
{
    const CodeInstanceHooks& hooks = Code_Instances();
    return hooks.setSlotOnTarget != nullptr && hooks.setSlotOnTarget(target, slot, arrayIndex, value);
}

const char* Variable_GetTargetObjectName(int32_t target)
{
    const CodeInstanceHooks& hooks = Code_Instances();
    return hooks.targetObjectName != nullptr ? hooks.targetObjectName(target) : "<unknown_object>";
}
