/*
 * Creates, copies, changes and tears down instances, keeping each one in step with its object's
 * instance list, the room's active list, the physics world and the collision data. Setters that
 * affect the bounding box end in Instance_MarkMoved, which flags the box and tells the world. An
 * object change runs in two stages: Instance_ChangeObjectIndex switches the definition at once and
 * queues the instance, and Instance_ApplyObjectChange later moves it between the lists. Until then
 * pending_old_object names the object whose list still holds it.
 */
#include "world/Instance_Class.h"

#include "code/Variable_Names.h"
#include "draw/skeleton/Skeleton_Instance.h"
#include "foundation/RValue.h"
#include "world/Instance_Main.h"
#include "world/Layer_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

CInstance::CInstance(float xAt, float yAt, int32_t instanceId, int32_t objectIndex, bool joinLists)
    : VVObjectBase(g_InstanceVariableNames.GetCount(), VALUE_UNSET), create_counter(PassCounter), id(instanceId)
{
    Instance_SetObject(this, objectIndex, joinLists);
    x = xstart = xprevious = xAt;
    y = ystart = yprevious = yAt;
    ObjectTable_Add(this);
    m_objectKind = OBJECT_KIND_INSTANCE;
}

CInstance::CInstance(int32_t instanceId, int32_t objectIndex) : CInstance(0.0f, 0.0f, instanceId, objectIndex, true)
{
}

// Takes the instance out of the structures that refer to it before its memory goes, then deletes
// the skeleton, which the instance owns.
CInstance::~CInstance()
{
    Instance_RemoveFromPendingLists(this);
    if (physics_object != nullptr && World_GetPhysics() != nullptr) World_GetPhysics()->DestroyBody(this);
    // While an object change waits, the instance is still in the old object's lists.
    Object_RemoveInstance(pending_old_object, this);
    Object_RemoveInstance(object, this);
    World_InstanceGone(this);
    // At the end of the process the table may already be gone (its exit
    // routine runs before the one that deletes the remaining instances).
    ObjectTable_Remove(this);
    CSkeletonInstance_Delete(skeleton);
    skeleton = nullptr;
}

namespace {

// Mask, depth, the three flags and the sprite of the definition.
void Instance_TakeObjectDefaults(CInstance* instance, const CObject* definition)
{
    instance->mask_index = definition->mask_index;
    instance->depth = float(definition->depth);
    instance->solid = (definition->flags & OBJECT_SOLID) != 0;
    instance->visible = (definition->flags & OBJECT_VISIBLE) != 0;
    instance->persistent = (definition->flags & OBJECT_PERSISTENT) != 0;
    // Goes last and through the setter, so the frame is checked against the new sprite and the
    // single move mark also covers the mask written directly above.
    Instance_SetSpriteIndex(instance, definition->sprite_index);
}

} // namespace

// An index of -1 selects object 0. When no definition exists the index is kept, object is null and
// the instance's other fields stay as they were. No earlier object's list is left here, so this
// suits a new instance; a live one changes through Instance_ChangeObjectIndex.
void Instance_SetObject(CInstance* instance, int32_t objectIndex, bool joinLists)
{
    instance->object_index = objectIndex == -1 ? 0 : objectIndex;
    instance->object = Object_Get(instance->object_index);
    CObject* definition = instance->object;
    if (definition == nullptr) return;
    if (joinLists) Object_AddInstance(definition, instance);
    Instance_TakeObjectDefaults(instance, definition);
}

// Overwrites the instance with the source's state, its id included. The physics body and the
// skeleton are not taken over: the destructor releases both, so sharing them would release them
// twice.
void Instance_CopyFrom(CInstance* instance, const CInstance* source, bool joinLists)
{
    // Must come before object is overwritten below, or the old object's list would keep the
    // instance.
    Object_RemoveInstance(instance->object, instance);
    instance->carried_over = 0;
    instance->id = source->id;
    instance->sprite_index = source->sprite_index;
    instance->image_index = source->image_index;
    instance->image_speed = source->image_speed;
    instance->image_xscale = source->image_xscale;
    instance->image_yscale = source->image_yscale;
    instance->image_angle = source->image_angle;
    instance->image_alpha = source->image_alpha;
    instance->image_blend = source->image_blend;
    instance->mask_index = source->mask_index;
    instance->depth = source->depth;
    instance->bbox_precise = source->bbox_precise;
    instance->x = source->x;
    instance->y = source->y;
    instance->xstart = source->xstart;
    instance->ystart = source->ystart;
    instance->xprevious = source->xprevious;
    instance->yprevious = source->yprevious;
    instance->direction = source->direction;
    instance->speed = source->speed;
    instance->friction = source->friction;
    instance->gravity_direction = source->gravity_direction;
    instance->gravity = source->gravity;
    instance->hspeed = source->hspeed;
    instance->vspeed = source->vspeed;
    instance->bbox_dirty = source->bbox_dirty;
    // A source whose box still waits to be recomputed leaves the copy waiting too, so the world is
    // told just as Instance_MarkMoved would do.
    if (instance->bbox_dirty) World_InstanceMoved(instance);
    instance->bbox_left = source->bbox_left;
    instance->bbox_top = source->bbox_top;
    instance->bbox_right = source->bbox_right;
    instance->bbox_bottom = source->bbox_bottom;
    instance->visible = source->visible;
    instance->solid = source->solid;
    instance->persistent = source->persistent;
    instance->object_index = source->object_index;
    instance->object = source->object;
    // With joinLists false the instance names its object without being in that object's list.
    if (joinLists) Object_AddInstance(instance->object, instance);
    for (int n = 0; n < kInstanceAlarmCount; ++n) instance->alarm[n] = source->alarm[n];
    if (source->m_pVarMap != nullptr) {
        int cursor = 0;
        int32_t slot = 0;
        // Only slots the source holds are assigned; a variable the instance already had in another
        // slot keeps its value.
        while (RValue** cell = VarMap_IterNext(source->m_pVarMap, cursor, &slot))
            RValue_Assign(VVObjectBase_GetMapSlot(instance, slot), *cell);
    }
    instance->marked = source->marked;
    instance->deactivated = source->deactivated;
    instance->path_index = source->path_index;
    instance->path_position = source->path_position;
    instance->path_positionprevious = source->path_positionprevious;
    instance->path_speed = source->path_speed;
    instance->path_scale = source->path_scale;
    instance->path_orientation = source->path_orientation;
    instance->path_endaction = source->path_endaction;
    instance->timeline_index = source->timeline_index;
    instance->timeline_positionprevious = source->timeline_positionprevious;
    instance->timeline_position = source->timeline_position;
    instance->timeline_speed = source->timeline_speed;
    instance->timeline_running = source->timeline_running;
    instance->timeline_loop = source->timeline_loop;
    instance->creation_code = source->creation_code;
    instance->precreate_code = source->precreate_code;
    instance->outside_room = source->outside_room;
    instance->layer = source->layer;
}

void Instance_DestroyOnce(CInstance* instance)
{
    if (instance->destroy_done) return;
    // Set before the events run, so a destroy event that destroys its own instance again returns
    // at once instead of recursing.
    instance->destroy_done = 1;
    World_PerformEvent(instance, instance, EVENT_DESTROY, 0);
    World_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
    // Marked only after both events, and not deleted here: the instance stays valid for the
    // caller.
    instance->marked = 1;
    ++g_DestroyedInstanceCount;
}

void Instance_MarkMoved(CInstance* instance)
{
    instance->bbox_dirty = 1;
    World_InstanceMoved(instance);
}

void Instance_SetPosition(CInstance* instance, float x, float y)
{
    // An instance with a skeleton is marked even when its position is unchanged.
    if (x == instance->x && y == instance->y && instance->skeleton == nullptr) return;
    instance->x = x;
    instance->y = y;
    Instance_MarkMoved(instance);
}

namespace {

// Writing an equal value costs nothing: the box stays valid and the world is not told.
template <typename T>
void Instance_SetIfChanged(CInstance* instance, T& field, T value)
{
    if (field == value) return;
    field = value;
    Instance_MarkMoved(instance);
}

} // namespace

void Instance_SetImageXScale(CInstance* instance, float value)
{
    Instance_SetIfChanged(instance, instance->image_xscale, value);
}

void Instance_SetImageYScale(CInstance* instance, float value)
{
    Instance_SetIfChanged(instance, instance->image_yscale, value);
}

void Instance_SetImageAngle(CInstance* instance, float value)
{
    Instance_SetIfChanged(instance, instance->image_angle, value);
}

void Instance_SetMaskIndex(CInstance* instance, int32_t value)
{
    Instance_SetIfChanged(instance, instance->mask_index, value);
}

void Instance_SetSpriteIndex(CInstance* instance, int32_t sprite)
{
    instance->sprite_index = sprite;
    // The frame is compared without its fraction: for a sprite of 5 frames, 4.9 gives 4 and stays,
    // while 5.2 gives 5 and restarts at 0.
    if (Real_TruncToInt32(instance->image_index) >= WorldSprite_FrameCount(sprite)) instance->image_index = 0.0f;
    Instance_MarkMoved(instance);
}

int32_t Instance_GetImageNumber(const CInstance* instance)
{
    return WorldSprite_FrameCount(instance->sprite_index);
}

// An alarm number out of range reads as -1; Instance_SetAlarm ignores one.
int32_t Instance_GetAlarm(const CInstance* instance, int n)
{
    return n >= 0 && n < kInstanceAlarmCount ? instance->alarm[n] : -1;
}

void Instance_SetAlarm(CInstance* instance, int n, int32_t value)
{
    if (n >= 0 && n < kInstanceAlarmCount) instance->alarm[n] = value;
}

// First stage of an object change. The new definition's defaults apply at once, while the object
// lists stay untouched until Instance_ApplyObjectChange.
void Instance_ChangeObjectIndex(CInstance* instance, int32_t objectIndex)
{
    if (ObjectChangeList != nullptr) ObjectChangeList->Add(instance);
    // Only the first change records the old object. Going from A to B to C before the lists are
    // updated keeps A here, the one list the instance is really in.
    if (instance->pending_old_object == nullptr) instance->pending_old_object = instance->object;
    instance->object_index = objectIndex;
    instance->object = Object_Get(objectIndex);
    if (CObject* definition = instance->object) {
        Instance_TakeObjectDefaults(instance, definition);
        if (DepthChangeList != nullptr) DepthChangeList->Add(instance);
        // Follows the defaults because the new body depends on the new sprite and on the new
        // object's physics setting.
        Instance_RecreatePhysicsBody(instance, Run_Room);
    }
    Instance_MarkMoved(instance);
}

// Second stage, for an instance with a change waiting: it leaves the old object's list and joins
// that of its present object.
void Instance_ApplyObjectChange(CInstance* instance)
{
    Object_RemoveInstance(instance->pending_old_object, instance);
    instance->pending_old_object = nullptr;
    Object_AddInstance(instance->object, instance);
    // A deactivated instance is not put into the active list by an object change.
    if (instance->deactivated || Run_Room == nullptr) return;
    // Taken out and inserted again because the new definition may have given it another depth, and
    // the list is ordered by depth.
    InstanceList_Remove(Run_Room->m_Active, instance);
    InstanceList_InsertByDepth(Run_Room->m_Active, instance);
}

// Does nothing unless physics is installed, the object uses it, the sprite exists and the room has
// a physics world.
void Instance_CreatePhysicsBody(CInstance* instance, CRoom* room)
{
    IWorldPhysics* physics = World_GetPhysics();
    if (physics == nullptr || instance->object == nullptr || !instance->object->physics_enabled) return;
    if (!WorldSprite_Exists(instance->sprite_index) || !physics->RoomHasWorld(room)) return;
    physics->CreateBody(room, instance);
}

// The old body goes even when the new state allows none, so an instance changed to an object
// without physics ends up with no body.
void Instance_RecreatePhysicsBody(CInstance* instance, CRoom* room)
{
    if (instance->physics_object != nullptr && World_GetPhysics() != nullptr)
        World_GetPhysics()->DestroyBody(instance);
    Instance_CreatePhysicsBody(instance, room);
}

void Instance_SetDeactivated(CInstance* instance, bool deactivated)
{
    bool wasDeactivated = instance->deactivated != 0;
    instance->deactivated = deactivated;
    // Only a return to activity is reported as a move, and only while the collision tree is in
    // use. The flag is already written, so the calls here see the new state.
    if (g_CollisionTreeInUse && wasDeactivated && !deactivated) World_InstanceMoved(instance);
    // Repeating the present state leaves the layer element alone.
    if (wasDeactivated != deactivated) Layer_PlaceInstanceElement(Run_Room, instance);
}
