#include "builtins/Function_Game.h"

#include <vector>

#include "code/Code_Function.h"
#include "code/Variable_Target.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Main.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/With_Iterator.h"
#include "world/World_Services.h"

void Game_End()
{
    g_PendingRoomChange = kRoomChangeEndGame;
}

namespace {

// Activation changes take effect in the room's lists after the pass; the flag
// changes at once, so the rest of the pass already sees the new state.
void QueueActivation(CInstance* instance, bool deactivated)
{
    InstanceArray_Add(ActivationChangeList, instance);
    Instance_SetDeactivated(instance, deactivated);
}

// The live instances of a target in the order the world walks it.
// The instances one activation walk collects; kept for the whole run and
// emptied at the start of every collection.
std::vector<CInstance*> s_collected;

using CollectTest = void (*)(CInstance*);

// Every instance of the running room's active list, then of its deactivated
// list, that has the wanted deactivated flag and is not destroyed; each goes
// to the test when there is one. The collected ones are appended to the list
// when there is no test, or in any case when asked (the activating walks).
std::vector<CInstance*>& CollectInstances(bool deactivated, CollectTest test, bool keepTested)
{
    s_collected.clear();
    if (Run_Room == nullptr) return s_collected;
    for (RoomInstanceList* list : {&Run_Room->m_Active, &Run_Room->m_Deactivated}) {
        for (CInstance* instance = list->GetFirst(); instance != nullptr;) {
            CInstance* next = instance->room_list_next;
            if (!instance->marked && (instance->deactivated != 0) == deactivated) {
                if (test != nullptr) test(instance);
                if (test == nullptr || keepTested) s_collected.push_back(instance);
            }
            instance = next;
        }
    }
    return s_collected;
}

std::vector<CInstance*>& Instance_CollectActive(CollectTest test)
{
    return CollectInstances(false, test, false);
}

std::vector<CInstance*>& Instance_CollectDeactivated(CollectTest test)
{
    return CollectInstances(true, test, true);
}

// The region of the running region operation.
struct Region {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    bool inside = false;
};
Region s_region;

void Region_Set(float left, float top, float width, float height, bool inside)
{
    s_region = {left, top, left + width, top + height, inside};
}

// Whether the instance's refreshed box misses the region; a box touching its
// edge is inside.
bool Region_BoxOutside(CInstance* instance)
{
    Instance_RefreshBBox(instance);
    return s_region.left > float(instance->bbox_right) || float(instance->bbox_left) > s_region.right ||
           s_region.top > float(instance->bbox_bottom) || float(instance->bbox_top) > s_region.bottom;
}

bool Region_PointOutside(float x, float y)
{
    return s_region.left > x || x > s_region.right || s_region.top > y || y > s_region.bottom;
}

void Region_DeactivateTest(CInstance* instance)
{
    if (!Instance_IsLive(instance)) return;
    if (Region_BoxOutside(instance) != s_region.inside) QueueActivation(instance, true);
}

// An instance without a sprite or mask has no box: its position is tested.
void Region_ActivateTest(CInstance* instance)
{
    const bool hasShape =
        WorldSprite_Exists(instance->sprite_index) || WorldSprite_Exists(instance->mask_index);
    const bool outside =
        hasShape ? Region_BoxOutside(instance) : Region_PointOutside(instance->x, instance->y);
    if (outside != s_region.inside && !instance->marked && instance->deactivated)
        QueueActivation(instance, false);
}

// Whether row 0 of the array holds the instance's id, its object index or an
// existing ancestor of its object.
bool Instance_InValueList(const RValue& list, const CInstance* instance)
{
    const RefArrayRow* first = Array_FirstRow(&list);
    if (first == nullptr) return false;
    const RefArrayRow& row = *first;
    for (int32_t i = 0; i < row.length; ++i) {
        // Numbers only: their conversion reads a bit copy without writing it.
        RValue element = row.elements[i];
        const uint32_t kind = RValue_Kind(&element);
        if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL)
            continue;
        const int64_t value = RValue_ToInt64(&element);
        if (value == instance->object_index || value == instance->id) return true;
        if (value >= 0 && value < kInstanceIdBase && Object_Exists(int32_t(value)) &&
            Object_IsAncestor(instance->object, int32_t(value)))
            return true;
    }
    return false;
}

// The lists of instance_deactivate_region_special, held for one walk.
const RValue* s_keepList = nullptr;
const RValue* s_removeList = nullptr;

void Region_SpecialTest(CInstance* instance)
{
    if (!Instance_IsLive(instance)) return;
    if (Instance_InValueList(*s_removeList, instance)) {
        QueueActivation(instance, true);
        return;
    }
    if (Instance_InValueList(*s_keepList, instance)) return;
    if (Region_BoxOutside(instance) != s_region.inside) QueueActivation(instance, true);
}

// notme after a region deactivation: the caller, if the walk took it, is
// active again.
void KeepCallerActive(CInstance* self, bool notMe)
{
    if (self != nullptr && notMe && !self->marked && self->deactivated) QueueActivation(self, false);
}

// instance_copy(performevents): a copy of the caller under a new id, at the
// caller's place in the depth order once the pass is over.
void F_InstanceCopy(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const bool performEvents = VVGetBool(args, 0);
    CInstance* copy = self != nullptr && Run_Room != nullptr
                          ? Room_CreateInstance(Run_Room, self->x, self->y, self->object_index)
                          : nullptr;
    if (copy == nullptr) {
        RValue_SetReal(&result, kWithTargetNoone);
        return;
    }
    const int32_t id = copy->id;
    Instance_CopyFrom(copy, self, true);
    copy->id = id;
    InstanceArray_AddUnique(DepthChangeList, copy);
    if (performEvents) {
        World_PerformEvent(copy, copy, EVENT_PRECREATE, 0);
        World_PerformEvent(copy, copy, EVENT_CREATE, 0);
        copy->create_done = 1;
    }
    RValue_SetReal(&result, id);
}

void F_InstanceExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, Instance_Exists(self, other, VVGetInt32(args, 0)) ? 1.0 : 0.0);
}

// instance_find(target, n): the n-th live instance (from 0) of the walk.
void F_InstanceFind(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t target = VVGetInt32(args, 0);
    int32_t n = VVGetInt32(args, 1);
    CInstance* found = nullptr;
    if (n >= 0) {
        Instance_ForEachLive(self, other, target, [&](CInstance* instance) {
            if (n-- > 0) return true;
            found = instance;
            return false;
        });
    }
    Instance_SetFoundResult(result, found, kWithTargetNoone);
}

void F_InstanceIdGet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CInstance* instance = Room_GetActiveInstance(Run_Room, VVGetInt32(args, 0));
    RValue_SetReal(&result, instance != nullptr ? instance->id : kWithTargetNoone);
}

void F_InstanceDeactivateAll(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const bool notMe = VVGetBool(args, 0);
    for (CInstance* instance : Instance_CollectActive(nullptr)) QueueActivation(instance, true);
    if (self != nullptr && notMe && !self->marked) QueueActivation(self, false);
}

// instance_deactivate_object(target): the walk itself reaches the activation
// change list, so the instances join it only once the walk is over.
void F_InstanceDeactivateObject(RValue&, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    std::vector<CInstance*> deactivated;
    deactivated.reserve(32);
    Instance_ForEachLive(self, other, VVGetInt32(args, 0), [&](CInstance* instance) {
        Instance_SetDeactivated(instance, true);
        deactivated.push_back(instance);
        return true;
    });
    for (CInstance* instance : deactivated) InstanceArray_Add(ActivationChangeList, instance);
}

// The region of arguments 0 to 4: left, top, width, height, inside.
void ReadRegion(const BuiltinArgs& args)
{
    const float left = VVGetFloat(args, 0);
    const float top = VVGetFloat(args, 1);
    const float width = VVGetFloat(args, 2);
    const float height = VVGetFloat(args, 3);
    Region_Set(left, top, width, height, VVGetBool(args, 4));
}

void F_InstanceDeactivateRegion(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    ReadRegion(args);
    const bool notMe = VVGetBool(args, 5);
    Instance_CollectActive(Region_DeactivateTest);
    KeepCallerActive(self, notMe);
}

// instance_deactivate_region_special(left, top, width, height, inside, notme,
// keep, remove): registered with five arguments, it reads eight; a call that
// passes fewer has notme false and empty lists.
void F_InstanceDeactivateRegionSpecial(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    ReadRegion(args);
    const bool notMe = args.Count() > 5 && VVGetBool(args, 5);
    // No event runs during the walk, so nothing can release the lists.
    s_keepList = &args[6];
    s_removeList = &args[7];
    Instance_CollectActive(Region_SpecialTest);
    s_keepList = s_removeList = nullptr;
    KeepCallerActive(self, notMe);
}

void F_InstanceActivateAll(RValue&, CInstance*, CInstance*, int, RValue*)
{
    for (CInstance* instance : Instance_CollectDeactivated(nullptr)) QueueActivation(instance, false);
}

// instance_activate_object(target): self and other whether or not they were
// deactivated; otherwise only deactivated instances.
void F_InstanceActivateObject(RValue&, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t target = VVGetInt32(args, 0);
    if (target == kWithTargetSelf || target == kWithTargetOther) {
        CInstance* instance = target == kWithTargetSelf ? self : other;
        if (instance != nullptr && !instance->marked) QueueActivation(instance, false);
        return;
    }
    if (target >= kInstanceIdBase) {
        CInstance* instance = Instance_FindById(target);
        if (instance != nullptr && !instance->marked && instance->deactivated) QueueActivation(instance, false);
        return;
    }
    if (target != kWithTargetAll && target < 0) return;
    for (CInstance* instance : Instance_CollectDeactivated(nullptr)) {
        if (target == kWithTargetAll || Object_IsDescendantOf(instance->object_index, target))
            QueueActivation(instance, false);
    }
}

void F_InstanceActivateRegion(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    ReadRegion(args);
    Instance_CollectDeactivated(Region_ActivateTest);
}

} // namespace

int32_t Instance_Create(float x, float y, int32_t objectIndex)
{
    const CInstance* made = Instance_CreateWithEvents(objectIndex, x, y);
    return made != nullptr ? made->id : -1;
}

void Instance_DestroyTarget(CInstance* self, CInstance* other, int argc, RValue** args)
{
    const int32_t target = argc > 0 ? RValue_ToInt32(args[0]) : kWithTargetSelf;
    const bool performEvents = argc > 1 ? RValue_ToBool(args[1]) : true;
    Instance_DestroyInstances(self, other, target, performEvents);
}

bool Instance_Exists(CInstance* self, CInstance* other, int32_t target)
{
    bool found = false;
    Instance_ForEachLive(self, other, target, [&](CInstance*) {
        found = true;
        return false;
    });
    return found;
}

void Instance_Change(CInstance* instance, int32_t objectIndex, bool performEvents)
{
    if (instance != nullptr) Instance_ChangeObject(instance, objectIndex, performEvents);
}

// Binds the routines above to their names in the "Game.." table.
void Function_Game_Register()
{
    Function_Bind("instance_copy", F_InstanceCopy);
    Function_Bind("instance_exists", F_InstanceExists);
    Function_Bind("instance_find", F_InstanceFind);
    Function_Bind("instance_id_get", F_InstanceIdGet);
    Function_Bind("instance_deactivate_all", F_InstanceDeactivateAll);
    Function_Bind("instance_deactivate_object", F_InstanceDeactivateObject);
    Function_Bind("instance_deactivate_region", F_InstanceDeactivateRegion);
    Function_Bind("instance_deactivate_region_special", F_InstanceDeactivateRegionSpecial);
    Function_Bind("instance_activate_all", F_InstanceActivateAll);
    Function_Bind("instance_activate_object", F_InstanceActivateObject);
    Function_Bind("instance_activate_region", F_InstanceActivateRegion);
}
