// Whether instances touch: the shape tests of one instance against a point, a
// rectangle or another instance (boxes, rotated rectangles, precise masks),
// the collision tree that finds candidate pairs while the collision-tree
// option is on, the lists that keep it in step with moving instances, and the
// collision pass of every step. This module owns the tree and both lists; the
// instances on them belong to the room.
#pragma once

#include <cstdint>

#include "world/Instance_Class.h"
#include "world/RTree.h"

// The running game's tree of instance boxes; null until a room starts or the
// first instance is added.
extern InstanceRTree* CollisionTree;

// An intrusive list through one of the instance's links; each link remembers
// the list that owns it, so an instance is on a list at most once.
struct CollisionInstanceList {
    CInstance* first = nullptr;
    CInstanceLink CInstance::*link;
};
extern CollisionInstanceList MovedList;
extern CollisionInstanceList CollisionCheckList;

// Puts the instance at the front of the list, off wherever the link was before.
void CollisionList_Push(CollisionInstanceList& list, CInstance* instance);
void CollisionList_Remove(CollisionInstanceList& list, CInstance* instance);
void CollisionList_Clear(CollisionInstanceList& list);

// Shape tests; false for a destroyed instance. A stale box is refreshed first.
// A missing or frameless mask sprite fails every test that reaches the mask.
bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool precise);
// Corners in any order.
bool Instance_CollisionRectangle(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
// The ellipse inscribed in the rectangle.
bool Instance_CollisionEllipse(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
bool Instance_CollisionLine(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
bool Instance_CollidesWith(CInstance* a, CInstance* b, bool precise);

// Brings the box up to date as the shape tests do before they read it: a
// skeleton instance's from its pose (made on first use), another's when stale.
void Instance_RefreshShapeBox(CInstance* instance);

// The mask sprite: mask_index when set, else sprite_index.
int32_t Instance_MaskSprite(const CInstance* instance);

// Has every instance whose box or motion changes marked moved (start-up).
void Collision_Init();

// Tree bookkeeping. All but the reset and the rebuild do nothing while the
// collision-tree option is off.
void Collision_ResetTree();
void Collision_RebuildTree();
void Collision_AddInstance(CInstance* instance);
void Collision_MarkMoved(CInstance* instance);
void Collision_MarkForCheck(CInstance* instance);
// Moves the instance's entry from the old box to its current box.
void Collision_UpdateTreeEntry(CInstance* instance, int32_t oldLeft, int32_t oldTop, int32_t oldRight,
                               int32_t oldBottom);
void Collision_UpdateMoved();
void Collision_RemoveInstance(CInstance* instance);
// Deletes the tree and empties both lists (shutdown).
void Collision_Free();
// Deletes the tree and leaves both lists as they are: removals that a rebuild
// follows need not take each instance out of it.
void Collision_DeleteTree();

// The collision pass: finds the colliding pairs of instances that have a
// collision handler for each other and performs both collision events;
// without the tree it walks the CollisionEventPair list.
void Collision_ProcessEvents();

