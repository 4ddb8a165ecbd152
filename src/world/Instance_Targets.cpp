/*
 * Resolves a variable target to instances and carries out the interpreter's reads and writes on
 * them. Variable_VisitTarget does the walking for reads and writes alike: a read stops at the
 * first instance, while a write goes on through the rest. The TargetWalk passed in decides how far
 * an object target reaches into the lists of pending changes. InstanceTargets_Fill hands the
 * functions to the interpreter as hooks, so the rest stays private to this unit.
 */
#include "world/Instance_Targets.h"

#include "code/Code_Error.h"
#include "code/Variable_Global.h"
#include "code/Variable_Target.h"
#include "foundation/RefArray.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

namespace {

// Which instances an object target reaches beyond its descendant list.
struct TargetWalk {
    // Pending entries match when their object or an ancestor is the target
    // (else only their own object index counts).
    bool matchAncestors;
    // ActivationChangeList is walked after ObjectChangeList.
    bool withActivations;
};

// The three walks differ only for object targets: access by variable id reaches furthest, a slot
// read needs an exact object match in the pending lists, and a slot write also leaves out
// ActivationChangeList.
constexpr TargetWalk kWalkById = {true, true};
constexpr TargetWalk kWalkBySlot = {false, true};
constexpr TargetWalk kWalkSlotWrite = {false, false};

template <typename Visit>
bool Variable_VisitPending(InstanceList* list, int32_t objectIndex, bool matchAncestors, Visit& visit)
{
    // False means the visitor asked to stop, so a missing list answers true and lets the walk go
    // on to the next one.
    if (list == nullptr) return true;
    for (int i = 0; i < list->GetCount(); ++i) {
        CInstance* instance = list->Get(i);
        if (!Instance_IsLive(instance)) continue;
        bool matches = matchAncestors ? Object_IsDescendantOf(instance->object_index, objectIndex)
                                      : instance->object_index == objectIndex;
        if (matches && !visit(instance)) return false;
    }
    return true;
}

// Calls visit(instance) for each instance the target names, in order, until
// it answers false. Instances reached by id count unless destroyed; all the
// others only while live. Each next link is read before the visit.
template <typename Visit>
void Variable_VisitTarget(int32_t target, const TargetWalk& walk, Visit visit)
{
    if (target == kInstanceTargetAll) {
        if (Run_Room == nullptr) return;
        for (CInstance* instance = Run_Room->m_Active.GetFirst(); instance != nullptr;) {
            CInstance* next = instance->room_list_next;
            if (Instance_IsLive(instance) && !visit(instance)) return;
            instance = next;
        }
        return;
    }
    if (target >= kInstanceIdBase) {
        CInstance* instance = Instance_FindById(target);
        if (instance != nullptr && !instance->marked) visit(instance);
        return;
    }
    // Other negative targets name no instance, so the visitor is not called for them.
    if (target < 0) return;
    if (CObject* definition = Object_Get(target)) {
        for (SLinkedListNode<CInstance>* node = definition->descendant_instances.GetFirst(); node != nullptr;) {
            SLinkedListNode<CInstance>* next = node->m_pNext;
            if (Instance_IsLive(node->m_pValue) && !visit(node->m_pValue)) return;
            node = next;
        }
    }
    // The descendants come first, so a read prefers them to pending instances. Nothing filters
    // duplicates: an instance that matches in two lists is visited twice.
    if (!Variable_VisitPending(ObjectChangeList, target, walk.matchAncestors, visit)) return;
    if (walk.withActivations) Variable_VisitPending(ActivationChangeList, target, walk.matchAncestors, visit);
}

CInstance* Variable_FirstOfTarget(int32_t target, const TargetWalk& walk)
{
    CInstance* first = nullptr;
    Variable_VisitTarget(target, walk, [&first](CInstance* instance) {
        first = instance;
        // Answering false ends the walk after the first match.
        return false;
    });
    return first;
}

void Variable_ReportNoInstance(int32_t target)
{
    if (target == kInstanceTargetAll || target >= kInstanceIdBase) {
        Error_Fatal("Unable to find any instance for object index '%d'", target);
        return;
    }
    CObject* definition = Object_Get(target);
    const char* name = definition != nullptr ? definition->name : nullptr;
    // A null pointer must not reach %s, so a missing object or name is replaced by text.
    Error_Fatal("Unable to find any instance for object index '%d' name '%s'", target,
                name != nullptr ? name : "(null)");
}

bool GetFromTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* result)
{
    // The flag is cleared first, so that after a false result it tells a target without instances
    // (1) from a variable that could not be read (0).
    g_VariableNoInstance = 0;
    CInstance* instance = Variable_FirstOfTarget(target, kWalkById);
    if (instance == nullptr) {
        g_VariableNoInstance = 1;
        return false;
    }
    return Variable_GetValue(instance, id, arrayIndex, result);
}

bool GetSlotFromTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* result)
{
    CInstance* instance = Variable_FirstOfTarget(target, kWalkBySlot);
    RValue* cell = instance != nullptr ? Variable_SlotCell(instance, slot) : nullptr;
    // Covers both a target without an instance and an instance without the slot; the result is
    // left untouched and g_VariableNoInstance is not set.
    if (cell == nullptr) return false;
    RValue_GetIndexed(result, cell, arrayIndex);
    return true;
}

bool SetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* value)
{
    if (target < 0 && target != kInstanceTargetAll) return false;
    bool found = false;
    bool written = false;
    Variable_VisitTarget(target, kWalkById, [&](CInstance* instance) {
        found = true;
        // Each write overwrites the answer, so the function returns the outcome of the last one:
        // if two instances accept the value and a third refuses it, the result is false.
        written = Variable_SetValue(instance, id, arrayIndex, value);
        return true;
    });
    if (!found) Variable_ReportNoInstance(target);
    return written;
}

bool SetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* value)
{
    if (target < 0 && target != kInstanceTargetAll) return false;
    Variable_VisitTarget(target, kWalkSlotWrite, [&](CInstance* instance) {
        // Instances without a cell for the slot are passed over. The function still answers true,
        // even when no instance was reached, and reports no error.
        if (RValue* cell = Variable_SlotCell(instance, slot)) RValue_SetIndexed(cell, value, arrayIndex);
        return true;
    });
    return true;
}

const char* GetTargetObjectName(int32_t target)
{
    constexpr const char* kUnknownObject = "<unknown_object>";
    if (target == kInstanceTargetAll) {
        // For the target that means all, the name is that of the first live instance's object. The
        // flag is set when there is none but is not cleared otherwise.
        CInstance* instance = Variable_FirstOfTarget(target, kWalkById);
        if (instance == nullptr) {
            g_VariableNoInstance = 1;
            return kUnknownObject;
        }
        return Object_GetName(instance->object_index);
    }
    if (target >= kInstanceIdBase) {
        CInstance* instance = Instance_FindById(target);
        return instance != nullptr && !instance->marked ? Object_GetName(instance->object_index) : kUnknownObject;
    }
    return target >= 0 ? Object_GetName(target) : kUnknownObject;
}

} // namespace

void InstanceTargets_Fill(CodeInstanceHooks& hooks)
{
    hooks.getFromTarget = GetFromTarget;
    hooks.getSlotFromTarget = GetSlotFromTarget;
    hooks.setOnTarget = SetOnTarget;
    hooks.setSlotOnTarget = SetSlotOnTarget;
    hooks.targetObjectName = GetTargetObjectName;
}
