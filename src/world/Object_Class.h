// The definition of a game object: the template its instances are made from,
// with its default flags, sprite, mask, depth, parent, physics properties and
// event table. Definitions live in ObjectHash (Object_Main) by object index.
// A definition owns its name, point array, event handlers and the nodes of its
// two instance lists; the instances in them belong to the room.
#pragma once

#include <cstdint>

#include "foundation/SLinkedList.h"
#include "foundation/SPackedList.h"
#include "world/Event_Class.h"
#include "world/Instance_Class.h"  // the instance lists delete through CInstance

class CInstance;

// Bits of CObject::flags.
constexpr uint32_t OBJECT_SOLID = 0x01;
constexpr uint32_t OBJECT_VISIBLE = 0x02;
constexpr uint32_t OBJECT_PERSISTENT = 0x04;
constexpr uint32_t COLLISION_INVOLVED = 0x08;  // set by the collision-pair build
constexpr uint32_t OBJECT_COLLISIONS_ON = 0x10;

// Event types: the index into a definition's event table.
enum : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_CLEANUP = 12,
    EVENT_GESTURE = 13,
    EVENT_PRECREATE = 14,
    EVENT_TYPE_COUNT = 15,
};

// One type's handlers, indexed by subtype; a slot may be null.
struct CObjectEventArray {
    int32_t count = 0;
    CEvent** events = nullptr;  // memory manager
};

struct CObjectPhysicsPoint {
    float x, y;
};

class CObject {
public:
    explicit CObject(int32_t objectIndex) : index(objectIndex) {}
    // Frees the name, the points, the handlers and the list nodes; the
    // instances of this object forget it.
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    uint32_t flags = OBJECT_VISIBLE | OBJECT_COLLISIONS_ON;
    int32_t sprite_index = -1;
    int32_t depth = 0;
    int32_t parent_index = -1;  // -1 none (the game data uses -100)
    int32_t mask_index = -1;    // -1: the sprite is the mask
    char* name = nullptr;       // memory manager; null when it has none
    int32_t index;
    uint8_t physics_enabled = 0;
    uint8_t physics_sensor = 0;
    int32_t physics_shape = 0;  // 0 circle, 1 box, 2 polygon
    int32_t physics_group = 0;
    float physics_density = 0.0f;
    float physics_restitution = 0.0f;
    float physics_linear_damping = 0.0f;
    float physics_angular_damping = 0.0f;
    float physics_friction = 0.0f;
    uint8_t physics_awake = 0;
    uint8_t physics_kinematic = 0;
    int32_t physics_point_count = 0;
    CObjectPhysicsPoint* physics_points = nullptr;  // memory manager
    CObject* parent = nullptr;  // set by Object_LinkParents
    CObjectEventArray events[EVENT_TYPE_COUNT];
    // The instances whose object_index is this object.
    SLinkedList<CInstance> instances;
    // The same instances in the same order, kept in step with the list by
    // Object_AddInstance and Object_RemoveInstance, for the event passes to
    // walk without chasing nodes.
    SPackedList<CInstance> instance_array;
    // The instances of this object and of every object below it in the parent chain.
    SLinkedList<CInstance> descendant_instances;
};

// Replaces the name by a copy; an empty or absent text leaves no name.
void CObject_SetName(CObject* definition, const char* text);
// The handler slot of (type, subtype), made empty when it is new: the type's
// array grows to subtype + 1 slots. Null for a type or subtype outside the table.
CEvent** CObject_EventSlot(CObject* definition, int32_t type, int32_t subtype);
// The definition's own handler with code, no inheritance; null when none.
CEvent* CObject_GetEvent(const CObject* definition, int32_t type, int32_t subtype);
// The inherited lookup: see Event_FindHandler.
CEvent* CObject_FindEvent(const CObject* definition, int32_t type, int32_t subtype);
// Compiles every handler with the event variables set to its event; false at
// the first failure.
bool CObject_Compile(CObject* definition);
