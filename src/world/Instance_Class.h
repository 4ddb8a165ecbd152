// An instance of a game object in the running room: position and motion,
// sprite and image state, bounding box, alarms, path and time-line state,
// depth and its place in the room's depth-ordered list. The room owns its
// instances and links them through room_list_prev/next; the instance sits in
// its object's instance lists from construction to destruction, and in the
// ObjectTable as a script object of kind instance.
#pragma once

#include <cstdint>

#include "foundation/VVObjectBase.h"

class CObject;
class CRoom;
class CCode;
class CPhysicsObject;
class CSkeletonInstance;
class CInstance;

constexpr int kInstanceAlarmCount = 12;

// Links of an intrusive list kept by the collision code.
struct CInstanceLink {
    CInstance* next = nullptr;
    CInstance* prev = nullptr;
    void* list = nullptr;
};

class CInstance : public VVObjectBase {
public:
    // As many variable slots as the game has instance variables, all unset;
    // stamped with the PassCounter, bound to the object (an index of -1 is
    // kept as 0; its lists joined when asked) with the object's defaults, and
    // entered in the ObjectTable as a script object of kind instance.
    CInstance(float x, float y, int32_t instanceId, int32_t objectIndex, bool joinLists);
    // At (0, 0), joining the object's lists.
    CInstance(int32_t instanceId, int32_t objectIndex);
    // Leaves the pending-change lists, its physics body, its object's lists
    // and the ObjectTable.
    ~CInstance() override;

    // The fields every frame reads for every instance come first, in the
    // order of the walks over the room, on two whole cache lines: the first
    // holds the flags, the stamp, the object, the position and the room links
    // (all the removal walk reads; what the event passes test and most
    // handlers go on to use), the second the motion, animation and path state
    // the step's walks read, with the sprite and scales drawing starts from.
    // A large room's walks are bound by the lines they load.
    alignas(64) uint8_t bbox_dirty = 0;
    uint8_t visible = 1;
    uint8_t solid = 0;
    uint8_t persistent = 0;
    uint8_t marked = 0;  // destroyed, waiting to be deleted
    uint8_t deactivated = 0;
    uint8_t destroy_done = 0;  // destroy and clean-up events performed
    uint8_t carried_over = 0;  // persistent instance from the previous room
    uint8_t create_done = 0;
    int64_t create_counter = 0;  // PassCounter at construction
    int32_t id;                  // 100000 and up
    int32_t object_index = 0;
    float x = 0.0f, y = 0.0f;
    CInstance* room_list_next = nullptr;
    CInstance* room_list_prev = nullptr;
    float xprevious = 0.0f, yprevious = 0.0f;
    float hspeed = 0.0f;  // right positive
    float vspeed = 0.0f;  // down positive
    float speed = 0.0f;
    float friction = 0.0f;
    float gravity = 0.0f;
    float image_index = 0.0f;
    float image_speed = 1.0f;
    int32_t path_index = -1;
    float path_position = 0.0f;  // 0 start … 1 end
    float path_positionprevious = 0.0f;
    CSkeletonInstance* skeleton = nullptr;  // read by every move
    uint8_t timeline_running = 0;
    int32_t sprite_index = -1;
    float image_xscale = 1.0f;
    float image_yscale = 1.0f;
    float image_angle = 0.0f;  // degrees, counter-clockwise on screen
    float image_alpha = 1.0f;
    int32_t image_blend = 0xFFFFFF;  // red and blue exchanged against the script's colour
    CObject* object = nullptr;  // null when object_index has no definition
    float depth = 0.0f;
    CPhysicsObject* physics_object = nullptr;
    int32_t mask_index = -1;         // -1: the sprite is the mask
    uint8_t bbox_precise = 0;
    float xstart = 0.0f, ystart = 0.0f;
    float direction = 0.0f;  // degrees, 0 right, 90 up
    float gravity_direction = 270.0f;
    int32_t bbox_left = 0, bbox_top = 0, bbox_right = 0, bbox_bottom = 0;  // inclusive
    int32_t alarm[kInstanceAlarmCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    float path_speed = 0.0f;
    float path_scale = 1.0f;
    float path_orientation = 0.0f;
    int32_t path_endaction = 0;
    float path_xstart = 0.0f, path_ystart = 0.0f;
    int32_t timeline_index = -1;
    float timeline_positionprevious = 0.0f;
    float timeline_position = 0.0f;
    float timeline_speed = 1.0f;
    uint8_t timeline_loop = 0;
    uint8_t outside_room = 0;
    CCode* creation_code = nullptr;
    CCode* precreate_code = nullptr;
    CObject* pending_old_object = nullptr;  // left by a pending object change
    int32_t mouse_state = 2;                // outside
    int32_t layer = -1;
    uint8_t on_layer = 0;
    float sort_depth = 0.0f;  // the depth it sits under in the room list
    int32_t collision_stamp = -1;
    CInstanceLink collision_link;
    CInstanceLink moved_link;
    int32_t with_slot = -1;  // its place in the with-list being built; -1 off it
};

// Binds the instance to the object index: object_index (-1 kept as 0) and
// object; when the definition exists, joins its instance lists when asked
// and takes mask, depth, solid, visible, persistent and sprite from it.
void Instance_SetObject(CInstance* instance, int32_t objectIndex, bool joinLists);

// Neither destroyed nor deactivated: what the passes and target walks visit.
inline bool Instance_IsLive(const CInstance* instance)
{
    return !instance->marked && !instance->deactivated;
}

// Copies the state of source (not its path origin, stamps, room links,
// physics body or layer element); joins the object's lists when asked.
void Instance_CopyFrom(CInstance* instance, const CInstance* source, bool joinLists);

// Destroy and clean-up events, then the destroyed mark; only once per instance.
void Instance_DestroyOnce(CInstance* instance);

// Setters. Each marks the box stale and the instance moved unless nothing changes.
void Instance_MarkMoved(CInstance* instance);
void Instance_SetPosition(CInstance* instance, float x, float y);
void Instance_SetImageXScale(CInstance* instance, float value);
void Instance_SetImageYScale(CInstance* instance, float value);
void Instance_SetImageAngle(CInstance* instance, float value);
void Instance_SetMaskIndex(CInstance* instance, int32_t value);
// Resets image_index to 0 when it is not below the sprite's frame count.
void Instance_SetSpriteIndex(CInstance* instance, int32_t sprite);
int32_t Instance_GetImageNumber(const CInstance* instance);
// -1 outside 0 … 11; setting outside is ignored.
int32_t Instance_GetAlarm(const CInstance* instance, int n);
void Instance_SetAlarm(CInstance* instance, int n, int32_t value);

// The motion model: speed and direction are kept in step with hspeed and
// vspeed; values within 0.0001 of an integer snap to it.
void Instance_UpdateFromComponents(CInstance* instance);
void Instance_UpdateComponents(CInstance* instance);
void Instance_SetSpeed(CInstance* instance, float speed);
void Instance_SetDirection(CInstance* instance, float direction);
void Instance_SetHSpeed(CInstance* instance, float hspeed);
void Instance_SetVSpeed(CInstance* instance, float vspeed);
void Instance_AddMotion(CInstance* instance, float direction, float speed);
// One step of friction (never reversing the motion), then gravity.
void Instance_ApplyFrictionGravity(CInstance* instance);

// Path following over the installed paths.
void Instance_SetPathPosition(CInstance* instance, float position);  // clamped to 0 … 1
void Instance_SetPathPositionPrevious(CInstance* instance, float position);
void Instance_SetPathSpeed(CInstance* instance, float speed);
void Instance_StartPath(CInstance* instance, int32_t path, float speed, float scale, float orientation,
                        bool relative, int32_t endAction);
// One step along the path; true when an end was reached with a non-zero speed.
bool Instance_AdvancePath(CInstance* instance);

// The bounding box from the mask sprite's facts, scale, angle and position.
void Instance_ComputeBBox(CInstance* instance, bool updateTree);
// The box, recomputed first when stale.
void Instance_RefreshBBox(CInstance* instance);

// The object change: queued now, lists and room order fixed after the pass.
void Instance_ChangeObjectIndex(CInstance* instance, int32_t objectIndex);
void Instance_ApplyObjectChange(CInstance* instance);

// The physics body, when the object uses physics, the sprite exists and the
// room has a physics world.
void Instance_CreatePhysicsBody(CInstance* instance, CRoom* room);
void Instance_RecreatePhysicsBody(CInstance* instance, CRoom* room);
void Instance_SetDeactivated(CInstance* instance, bool deactivated);
