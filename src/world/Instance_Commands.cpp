/*
 * Carries out the script commands that create, destroy, change, count, find, test and move
 * instances, and those that ask for another room or the game's end. Function_Instance_Register
 * binds script names to the F_ handlers, which read the arguments, call the plain functions above
 * them and turn the answer into a script value. Creation checks the object and the room, makes the
 * instance, then runs its create events. The collision queries meet in RunQuery; the place tests
 * move the instance to the asked place for the query and put it back, and the contact, outside and
 * bounce moves are built on those tests. Room and end requests leave a value in
 * g_PendingRoomChange, where a later request replaces an earlier one.
 */
#include "world/Instance_Commands.h"

#include <algorithm>
#include <cmath>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Variable_Target.h"
#include "draw/Screen_Save.h"
#include "foundation/Console.h"
#include "foundation/Game_State.h"
#include "foundation/RValue.h"
#include "foundation/Shell_Services.h"
#include "world/Collision_Main.h"
#include "world/Collision_Search.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/With_Iterator.h"
#include "world/World_Services.h"

namespace {

void ReportMissingObject(const char* text, int32_t objectIndex)
{
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // holds for the whole call.
    Error_ReportRuntime(Command_Message(text, objectIndex).c_str(), false);
}

// The creating functions and an object change with events share this pair, so both run pre-create
// ahead of create.
void PerformCreateEvents(CInstance* instance)
{
    World_PerformEvent(instance, instance, EVENT_PRECREATE, 0);
    World_PerformEvent(instance, instance, EVENT_CREATE, 0);
}

// Visits the live instances of one object, descendants included, or of the whole room for
// kTargetAll. An instance id as target visits nothing, so a caller that accepts ids handles them
// first, as Instance_Number does. The walk reads the link to the next instance after the visit, so
// a visitor must not unlink or delete the one it is given; for visits that run events use
// ForEachAtPoint, which takes the next one beforehand.
template <typename Visit> void ForEachLiveInstance(int32_t target, Visit visit)
{
    if (target == kTargetAll) {
        if (Run_Room == nullptr) return;
        for (CInstance* instance = Run_Room->m_Active.GetFirst(); instance != nullptr;
             instance = instance->room_list_next)
            if (Instance_IsLive(instance)) visit(instance);
        return;
    }
    // Object indices lie below kInstanceIdBase and instance ids from it upward, so what passes
    // here can be looked up as an object.
    if (target < 0 || target >= kInstanceIdBase) return;
    CObject* object = Object_Get(target);
    if (object == nullptr) return;
    for (auto* node = object->descendant_instances.GetFirst(); node != nullptr;
         node = node->m_pNext)
        if (Instance_IsLive(node->m_pValue)) visit(node->m_pValue);
}

// The instance whose squared distance to the point wins by `better`; the
// first one found wins ties.
template <typename Better>
CInstance* Instance_FindByDistance(float x, float y, int32_t target, Better better)
{
    CInstance* found = nullptr;
    double foundDistance = 0.0;
    ForEachLiveInstance(target, [&](CInstance* instance) {
        // Widened to double before subtracting and squaring, so large coordinates neither lose
        // small differences nor overflow as float squares would. The root is not needed, since
        // squares of distances sort in the same order: offsets (3, 4) and (0, 6) compare as 25 and
        // 36.
        const double dx = double(instance->x) - x;
        const double dy = double(instance->y) - y;
        const double distance = dx * dx + dy * dy;
        // The first instance is taken without a comparison, so foundDistance needs no starting
        // value that would suit both the nearest and the furthest search.
        if (found == nullptr || better(distance, foundDistance)) {
            found = instance;
            foundDistance = distance;
        }
    });
    return found;
}

// A room change request for a room that must exist.
void RequestRoom(int32_t room)
{
    if (!Room_Exists(room)) {
        // The message goes in as an argument of "%s", not as the format, so a percent sign in it
        // could not be read as a conversion.
        Error_Fatal("%s", Command_Message("Unexisting room number: ", room).c_str());
        // Replaces whatever request was pending, so that if Error_Fatal returns, the error end is
        // what remains to be acted on.
        g_PendingRoomChange = kRoomChangeErrorEnd;
        return;
    }
    g_PendingRoomChange = room;
}

// A step through the room order; stepping off its end is fatal.
void RequestNeighbourRoom(bool atEdge, const char* edgeMessage, int32_t neighbour)
{
    // The callers work out the neighbour before this test, as an argument of the call; at the edge
    // that value goes unused.
    if (atEdge) {
        Error_Fatal("%s", edgeMessage);
        g_PendingRoomChange = kRoomChangeErrorEnd;
        return;
    }
    RequestRoom(neighbour);
}

} // namespace

// Puts the number straight after the text, so the text has to bring its own separator: "Unexisting
// room number: " and 7 give "Unexisting room number: 7".
std::string Command_Message(const char* text, int32_t number)
{
    return std::string(text) + std::to_string(number);
}

namespace {

// Whether the object exists to make an instance of; reported when not.
bool CanCreate(int32_t objectIndex)
{
    if (Object_Get(objectIndex) == nullptr) {
        ReportMissingObject("Creating instance for non-existing object: ", objectIndex);
        return false;
    }
    // Without a running room the creation fails with no report. The object is tested first, so a
    // missing object is reported even when there is no room.
    return Run_Room != nullptr;
}

// Last stage of each creating function; a null from the room passes through as a failed creation.
// The instance is returned whatever its create events did, so a caller may receive one that is
// already marked destroyed.
CInstance* FinishCreate(CInstance* instance)
{
    if (instance == nullptr) return nullptr;
    PerformCreateEvents(instance);
    // Set after both events, so code that runs inside them still finds create_done at 0.
    instance->create_done = 1;
    return instance;
}

} // namespace

CInstance* Instance_CreateWithEvents(int32_t objectIndex, float x, float y)
{
    if (!CanCreate(objectIndex)) return nullptr;
    return FinishCreate(Room_CreateInstance(Run_Room, x, y, objectIndex));
}

// Creates an instance already in motion. Speed and direction are set between the making and the
// create events, so those events can read the motion and replace it; set afterwards, they would
// overwrite what a create event chose.
CInstance* Instance_CreateMovingWithEvents(int32_t objectIndex, float x, float y, float speed, float direction)
{
    if (!CanCreate(objectIndex)) return nullptr;
    CInstance* instance = Room_CreateInstance(Run_Room, x, y, objectIndex);
    if (instance != nullptr) {
        Instance_SetSpeed(instance, speed);
        Instance_SetDirection(instance, direction);
    }
    return FinishCreate(instance);
}

CInstance* Instance_CreateAtDepthWithEvents(int32_t objectIndex, float x, float y, int32_t depth)
{
    if (!CanCreate(objectIndex)) return nullptr;
    return FinishCreate(Room_CreateInstanceAtDepth(Run_Room, x, y, depth, objectIndex));
}

// Creates on the layer with the given id. A missing layer is only noted on the debug console and
// gives null, whereas the overload taking a name treats it as a fatal error.
CInstance* Instance_CreateOnLayerWithEvents(int32_t objectIndex, float x, float y, int32_t layerId)
{
    if (!CanCreate(objectIndex)) return nullptr;
    WorldLayer layer;
    if (!WorldLayer_FindById(Run_Room, layerId, layer)) {
        g_pDebugConsole->Output("Specified layer does not exist\n");
        return nullptr;
    }
    return FinishCreate(Room_CreateInstanceOnLayer(Run_Room, x, y, &layer, objectIndex));
}

CInstance* Instance_CreateOnLayerWithEvents(int32_t objectIndex, float x, float y,
                                            const char* layerName)
{
    if (!CanCreate(objectIndex)) return nullptr;
    WorldLayer layer;
    if (!WorldLayer_FindByName(Run_Room, layerName, layer)) {
        // The name may be null, and a null argument for "%s" is undefined, so the message falls
        // back to an empty string.
        Error_Fatal("instance_create_layer :: specified layer \"%s\" does not exist",
                    layerName != nullptr ? layerName : "");
        return nullptr;
    }
    return FinishCreate(Room_CreateInstanceOnLayer(Run_Room, x, y, &layer, objectIndex));
}

// Turns the instance into one of another object while keeping the same instance and id. With
// events, destroy and clean-up run while object_index still names the old object, and pre-create
// and create run once it names the new one, so the index change must stay between the two pairs. A
// missing object is reported and changes nothing.
void Instance_ChangeObject(CInstance* instance, int32_t objectIndex, bool performEvents)
{
    if (Object_Get(objectIndex) == nullptr) {
        ReportMissingObject("Asking to change into non-existing object: ", objectIndex);
        return;
    }
    // Changing to the object it already has is no change at all: no events run, even when asked
    // for.
    if (instance->object_index == objectIndex) return;
    // An instance whose destroy and clean-up events have already run does not get them a second
    // time. This function leaves destroy_done alone, since the instance lives on and can later be
    // destroyed as the new object.
    if (performEvents && !instance->destroy_done) {
        World_PerformEvent(instance, instance, EVENT_DESTROY, 0);
        World_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
    }
    Instance_ChangeObjectIndex(instance, objectIndex);
    if (performEvents) PerformCreateEvents(instance);
}

// Checks the sprite before the setter sees it; an index without a sprite is reported and the
// instance keeps the one it has.
void Instance_ChangeSprite(CInstance* instance, int32_t sprite)
{
    if (!WorldSprite_Exists(sprite)) {
        Error_ReportRuntime(Command_Message("Setting instance to non-existing sprite: ", sprite).c_str(),
                            false);
        return;
    }
    Instance_SetSpriteIndex(instance, sprite);
}

namespace {

// Every live instance of the running room whose precise shape holds the
// point, in list order; the next one is taken before the visit.
template <typename Visit> void ForEachAtPoint(float x, float y, Visit visit)
{
    if (Run_Room == nullptr) return;
    for (CInstance* instance = Run_Room->m_Active.GetFirst(); instance != nullptr;) {
        CInstance* next = instance->room_list_next;
        // Liveness is tested when the walk reaches the instance, so one destroyed or deactivated
        // by an earlier visit's events is passed over. It also comes first because it is far
        // cheaper than the precise shape test.
        if (Instance_IsLive(instance) && Instance_CollisionPoint(instance, x, y, true))
            visit(instance);
        instance = next;
    }
}

} // namespace

void Instance_DestroyAtPoint(float x, float y)
{
    // Instance_DestroyOnce itself is the visitor, so each instance hit gets its destroy and
    // clean-up events before the walk goes on to the next.
    ForEachAtPoint(x, y, Instance_DestroyOnce);
}

void Instance_ChangeAtPoint(float x, float y, int32_t objectIndex, bool performEvents)
{
    // Tested once before the walk, so a missing object gives one report rather than one for each
    // instance under the point, and gives it even when nothing lies there.
    if (Object_Get(objectIndex) == nullptr) {
        ReportMissingObject("Asking to change into non-existing object: ", objectIndex);
        return;
    }
    ForEachAtPoint(x, y, [&](CInstance* instance) {
        Instance_ChangeObject(instance, objectIndex, performEvents);
    });
}

// Destroys what the target names as seen from self and other, in two passes: the first collects
// the live instances, the second destroys them. The pointers stay usable through the events
// because destroying sets a mark and leaves the deletion for later.
void Instance_DestroyInstances(CInstance* self, CInstance* other, int32_t target, bool performEvents)
{
    // Taken in walk order before any event runs: instances that a destroy
    // event makes are not destroyed by the same call.
    std::vector<CInstance*> doomed;
    InstanceIterator walk;
    for (InstanceIterator_Init(walk, target, self, other, false); CInstance* instance = InstanceIterator_Next(walk);
         InstanceIterator_Step(walk))
        if (Instance_IsLive(instance)) doomed.push_back(instance);
    for (CInstance* instance : doomed) {
        // An earlier one's events may have destroyed or deactivated it.
        if (!Instance_IsLive(instance)) continue;
        if (performEvents) {
            Instance_DestroyOnce(instance);
            continue;
        }
        // Leaving out the events drops the destroy event only: clean-up still runs, and the mark
        // and the count are then set here because this branch does not go through
        // Instance_DestroyOnce.
        World_PerformEvent(instance, instance, EVENT_CLEANUP, 0);
        instance->marked = 1;
        ++g_DestroyedInstanceCount;
    }
}

// Writes an instance as a script value. With g_ObjectModelFlag set it becomes an object value
// holding the pointer, null included, and none is not used; otherwise it is the instance id as a
// real, or none when there is no instance. The caller picks none because commands differ in what
// they answer on failure.
void Instance_SetFoundResult(RValue& result, CInstance* instance, int32_t none)
{
    if (g_ObjectModelFlag) {
        result.pObj = instance;
        result.flags = 0;
        result.kind = VALUE_OBJECT;
        return;
    }
    RValue_SetReal(&result, instance != nullptr ? double(instance->id) : double(none));
}

// Counts the live instances of a target. An instance id gives 1 or 0. For an object the count
// joins two sources: its instance lists and the queue of pending object changes. With two live
// instances of object 3 in the lists and one just changed from object 5 to 3, the answer is 3.
int32_t Instance_Number(int32_t target)
{
    if (target >= kInstanceIdBase) {
        const CInstance* instance = Instance_FindById(target);
        return instance != nullptr && Instance_IsLive(instance) ? 1 : 0;
    }
    int32_t count = 0;
    ForEachLiveInstance(target, [&](CInstance*) { ++count; });
    if (target >= 0 && Object_Get(target) != nullptr && ObjectChangeList != nullptr) {
        // Still in their old object's lists until the change is applied.
        for (int i = 0; i < ObjectChangeList->GetCount(); ++i) {
            const CInstance* instance = ObjectChangeList->Get(i);
            // The list slot can be null. object_index already names the new object while the
            // change is pending, which is how the entries bound for this target are told from the
            // rest.
            if (instance != nullptr && instance->object_index == target &&
                Instance_IsLive(instance))
                ++count;
        }
    }
    return count;
}

CInstance* Instance_NearestTo(float x, float y, int32_t target)
{
    return Instance_FindByDistance(x, y, target, [](double a, double b) { return a < b; });
}

CInstance* Instance_FurthestFrom(float x, float y, int32_t target)
{
    return Instance_FindByDistance(x, y, target, [](double a, double b) { return a > b; });
}

void Room_RequestGoto(int32_t room)
{
    RequestRoom(room);
}

// Steps back in the room order, which need not follow the room numbers, hence the lookups rather
// than currentRoom - 1. Being at the first room ends in the fatal message, not in a wrap to the
// last.
void Room_RequestPrevious(int32_t currentRoom)
{
    RequestNeighbourRoom(currentRoom == Room_First(),
                         "Moving to previous room before the first room.",
                         Room_PreviousInOrder(currentRoom));
}

void Room_RequestNext(int32_t currentRoom)
{
    RequestNeighbourRoom(currentRoom == Room_Last(), "Moving to next room after the last room.",
                         Room_NextInOrder(currentRoom));
}

void Room_RequestRestart(int32_t currentRoom)
{
    // A restart is a request for the current room and goes through the same existence check as any
    // other room.
    RequestRoom(currentRoom);
}

// Ending shares g_PendingRoomChange with the room requests by storing a special value in it, so a
// room request made afterwards takes its place, and the other way round.
void Game_RequestEnd()
{
    g_PendingRoomChange = kRoomChangeEndGame;
}

void Game_RequestRestart()
{
    g_PendingRoomChange = kRoomChangeRestart;
}

// Moves the instance to the nearest grid point, each axis on its own; a grid size of 0 or less
// leaves that axis as it is and so also avoids the division by zero. Halves round away from zero:
// with a size of 16, x 24 gives 1.5, rounds to 2 and lands on 32, and x -24 lands on -32.
void Move_Snap(CInstance* instance, float hsnap, float vsnap)
{
    float x = instance->x;
    float y = instance->y;
    if (hsnap > 0.0f) x = std::round(x / hsnap) * hsnap;
    if (vsnap > 0.0f) y = std::round(y / vsnap) * vsnap;
    Instance_SetPosition(instance, x, y);
}

// Brings an instance that left the room back in on the opposite side, shifted by the scaled sprite
// size so that it comes in from beyond the edge. In a room 640 wide with a sprite 32 wide, x -3
// moving left becomes 640 - 3 + 32 = 669, and x 645 moving right becomes 645 - 640 - 32 = -27.
// Without a sprite the shift is 0.
void Move_Wrap(CInstance* instance, bool horizontal, bool vertical)
{
    if (Run_Room == nullptr) return;
    const SpriteFacts* sprite = WorldSprite_Get(instance->sprite_index);
    const float widthMargin =
        sprite != nullptr ? float(sprite->width) * instance->image_xscale : 0.0f;
    const float heightMargin =
        sprite != nullptr ? float(sprite->height) * instance->image_yscale : 0.0f;
    const float roomWidth = float(Run_Room->m_Width);
    const float roomHeight = float(Run_Room->m_Height);
    float x = instance->x;
    float y = instance->y;
    if (horizontal) {
        // The direction of motion is part of the test: an instance just set down at -27 while
        // moving right is still outside, and without the hspeed check it would be sent straight
        // back.
        if (instance->hspeed < 0.0f && x < 0.0f)
            x = roomWidth + x + widthMargin;
        else if (instance->hspeed > 0.0f && x >= roomWidth)
            x = x - roomWidth - widthMargin;
    }
    if (vertical) {
        if (instance->vspeed < 0.0f && y < 0.0f)
            y = roomHeight + y + heightMargin;
        else if (instance->vspeed > 0.0f && y >= roomHeight)
            y = y - roomHeight - heightMargin;
    }
    Instance_SetPosition(instance, x, y);
}

// Aims by loading the offset to the point as the speed components, from which the motion model
// derives the direction, then sets the wanted length. From (10, 10) to (13, 14) at speed 2: the
// components become 3 and 4 with a speed of 5, then 1.2 and 1.6. The speed has to come last, or
// the offsets would replace it.
void Move_TowardsPoint(CInstance* instance, float x, float y, float speed)
{
    Instance_SetHSpeed(instance, x - instance->x);
    Instance_SetVSpeed(instance, y - instance->y);
    Instance_SetSpeed(instance, speed);
}

namespace {

constexpr int32_t kDefaultMoveSteps = 1000;
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

// Runs the test over the query's candidates: a list scan, or the tree or
// list as the search strategy picks.
template <typename Test>
CInstance* RunQuery(bool pickStrategy, const CollisionQuery& query, InstanceMatches* list, Test test)
{
    // The search takes a plain function pointer and a context, so this lambda captures nothing and
    // gets the real test back through the context. That context is the address of a parameter of
    // this call, so the search must be done with it by the time it returns.
    CollisionTest call = [](CInstance* candidate, void* context) {
        return (*static_cast<Test*>(context))(candidate);
    };
    return pickStrategy ? Collision_SearchStrategy(query, call, &test, list)
                        : Collision_ScanTarget(query, call, &test, list);
}

CollisionQuery QueryOf(CInstance* self, int32_t target, bool notMe, float x1 = 0, float y1 = 0,
                       float x2 = 0, float y2 = 0)
{
    return CollisionQuery{self, target, notMe, x1, y1, x2, y2};
}

// The query over the instance's current box.
CollisionQuery BoxQuery(CInstance* self, int32_t target)
{
    // Reads the box fields as they stand and leaves the instance itself out of the query. The box
    // has to be computed for the current position first, as both callers do inside WithInstanceAt;
    // otherwise the search covers the old place.
    return QueryOf(self, target, true, float(self->bbox_left), float(self->bbox_top),
                   float(self->bbox_right), float(self->bbox_bottom));
}

// Runs the query with the instance moved to (x, y), then puts it back.
template <typename Query> auto WithInstanceAt(CInstance* instance, float x, float y, Query query)
{
    const float oldX = instance->x;
    const float oldY = instance->y;
    // The setter marks the box stale when the position changes, and so does the one that moves the
    // instance back. A box computed inside the query for the trial place is therefore not taken
    // for the box of the real one.
    Instance_SetPosition(instance, x, y);
    auto result = query();
    Instance_SetPosition(instance, oldX, oldY);
    return result;
}

// Whether the instance at (x, y) meets nothing that blocks it.
bool PlaceIsClear(CInstance* self, float x, float y, bool solidOnly)
{
    // With no running room there is nothing to meet, so the place counts as clear.
    if (Run_Room == nullptr) return true;
    return WithInstanceAt(self, x, y, [&] {
        Instance_ComputeBBox(self, true);
        return RunQuery(true, BoxQuery(self, kTargetAll), nullptr, [&](CInstance* other) {
                   // The solid flag is tested first, which spares the precise shape test for the
                   // many instances that cannot block.
                   return (!solidOnly || other->solid) && Instance_CollidesWith(self, other, true);
               }) == nullptr;
    });
}

bool IsFree(CInstance* instance, float x, float y, bool againstAll)
{
    return againstAll ? Collision_PlaceEmpty(instance, x, y) : Collision_PlaceFree(instance, x, y);
}

// One step a pixel of the distance, rounded; past the end of the integer
// range its end.
int32_t MoveSteps(float maxdist)
{
    // A distance of 0 or less means the default of 1000 steps, not no movement. Other distances
    // round to the nearest whole pixel: 2.5 gives 3 steps, and 0.3 gives 0, so nothing moves.
    return maxdist <= 0.0f ? kDefaultMoveSteps : Real_TruncToInt32(std::round(maxdist));
}

// The box around every instance that can block the mover (all others, or the
// solid ones); none when nothing can.
struct BlockerCover {
    // Tells an empty cover from one that really is the single pixel at (0, 0), since the edges are
    // inclusive and start at 0.
    bool any = false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Joins the boxes of the possible blockers into one rectangle, skipping the mover and what is not
// live. Boxes 10, 10 to 20, 20 and 50, 0 to 60, 5 give 10, 0 to 60, 20. The space between them
// counts as covered, which costs the mover extra place tests but cannot hide a blocker.
BlockerCover CoverOfBlockers(CInstance* mover, bool againstAll)
{
    BlockerCover cover;
    if (Run_Room == nullptr) return cover;
    for (CInstance* other = Run_Room->m_Active.GetFirst(); other != nullptr; other = other->room_list_next) {
        if (other == mover || !Instance_IsLive(other) || (!againstAll && !other->solid)) continue;
        Instance_RefreshShapeBox(other);
        // Puts the edges in order first, since the union below is right only when left is not
        // above right and top not above bottom.
        const int32_t left = std::min(other->bbox_left, other->bbox_right);
        const int32_t right = std::max(other->bbox_left, other->bbox_right);
        const int32_t top = std::min(other->bbox_top, other->bbox_bottom);
        const int32_t bottom = std::max(other->bbox_top, other->bbox_bottom);
        cover = !cover.any ? BlockerCover{true, left, top, right, bottom}
                           : BlockerCover{true, std::min(cover.left, left), std::min(cover.top, top),
                                          std::max(cover.right, right), std::max(cover.bottom, bottom)};
    }
    return cover;
}

// Whether the mover's box has left the cover behind for good: apart from it
// on an axis along which each step moves it further away or not at all. Its
// box edges follow its position, so no later step meets a blocker.
bool LeftBehind(CInstance* mover, const BlockerCover& cover, float stepX, float stepY)
{
    if (!cover.any) return true;
    Instance_RefreshShapeBox(mover);
    // The comparisons are strict because box edges are inclusive: with the cover's right edge at
    // 60, a mover moving right is past it from 61. A step of 0 on an axis passes both tests of
    // that axis, so being apart on either side is enough there.
    return (stepX >= 0.0f && std::min(mover->bbox_left, mover->bbox_right) > cover.right) ||
           (stepX <= 0.0f && std::max(mover->bbox_left, mover->bbox_right) < cover.left) ||
           (stepY >= 0.0f && std::min(mover->bbox_top, mover->bbox_bottom) > cover.bottom) ||
           (stepY <= 0.0f && std::max(mover->bbox_top, mover->bbox_bottom) < cover.top);
}

} // namespace

// Asks for a plain scan of the target: the point travels in the test, and the query's rectangle
// stays at zeros. Switching it to the search strategy would need a real rectangle in the query, as
// Collision_Rectangle gives.
CInstance* Collision_Point(CInstance* self, float x, float y, int32_t target, bool precise,
                           bool notMe, InstanceMatches* list)
{
    return RunQuery(false, QueryOf(self, target, notMe), list, [&](CInstance* instance) {
        return Instance_CollisionPoint(instance, x, y, precise);
    });
}

CInstance* Collision_Ellipse(CInstance* self, float x1, float y1, float x2, float y2,
                             int32_t target, bool precise, bool notMe, InstanceMatches* list)
{
    return RunQuery(false, QueryOf(self, target, notMe), list, [&](CInstance* instance) {
        return Instance_CollisionEllipse(instance, x1, y1, x2, y2, precise);
    });
}

CInstance* Collision_Rectangle(CInstance* self, float x1, float y1, float x2, float y2,
                               int32_t target, bool precise, bool notMe, InstanceMatches* list)
{
    // The rectangle is passed twice on purpose: in the query it narrows the search, in the test it
    // decides the hit.
    const CollisionQuery query = QueryOf(self, target, notMe, x1, y1, x2, y2);
    return RunQuery(true, query, list, [&](CInstance* instance) {
        return Instance_CollisionRectangle(instance, x1, y1, x2, y2, precise);
    });
}

CInstance* Collision_Line(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                          bool precise, bool notMe, InstanceMatches* list)
{
    // The tree is searched under the segment's bounding rectangle: a walk
    // that clips the segment to each node's columns can drop a node holding
    // an instance the line test accepts, since that test clips with its own
    // rounded slope.
    const CollisionQuery query = QueryOf(self, target, notMe, x1, y1, x2, y2);
    return RunQuery(true, query, list, [&](CInstance* instance) {
        return Instance_CollisionLine(instance, x1, y1, x2, y2, precise);
    });
}

// There is no asking instance here, so notMe is false and an instance under the point can be found
// even when its own code asks.
CInstance* Instance_FindAtPoint(float x, float y, int32_t target, InstanceMatches* list)
{
    return Collision_Point(nullptr, x, y, target, true, false, list);
}

bool Instance_AnyAtPoint(float x, float y, int32_t target)
{
    return Instance_FindAtPoint(x, y, target) != nullptr;
}

CInstance* Instance_FindAtPlace(CInstance* self, float x, float y, int32_t target,
                                InstanceMatches* list)
{
    return WithInstanceAt(self, x, y, [&] {
        // The box only: the tree entry follows with the next update.
        Instance_ComputeBBox(self, false);
        return RunQuery(true, BoxQuery(self, target), list, [&](CInstance* instance) {
            return Instance_CollidesWith(self, instance, true);
        });
    });
}

bool Collision_PlaceMeeting(CInstance* self, float x, float y, int32_t target)
{
    return Instance_FindAtPlace(self, x, y, target) != nullptr;
}

bool Collision_PlaceEmpty(CInstance* self, float x, float y)
{
    return PlaceIsClear(self, x, y, false);
}

bool Collision_PlaceFree(CInstance* self, float x, float y)
{
    return PlaceIsClear(self, x, y, true);
}

// Moves the instance pixel by pixel until the next step would be blocked or the distance is used
// up, leaving it on the last free place. If it is blocked where it stands, it does not move. It
// works in two stages sharing one step counter: tested steps while a blocker may still lie ahead,
// then untested ones once LeftBehind says none can.
void Move_Contact(CInstance* instance, float direction, float maxdist, bool againstAll)
{
    if (!IsFree(instance, instance->x, instance->y, againstAll)) return;
    const double radians = direction * kDegreesToRadians;
    const float stepX = float(std::cos(radians));
    // Negated because angles run counter-clockwise while y grows downward: 90 degrees gives a step
    // of -1, which is up.
    const float stepY = float(-std::sin(radians));
    // Taken once for the whole move, as the steps shift this instance alone and the blockers stay
    // put.
    const BlockerCover cover = CoverOfBlockers(instance, againstAll);
    int32_t steps = MoveSteps(maxdist);
    for (; steps > 0 && !LeftBehind(instance, cover, stepX, stepY); --steps) {
        const float x = instance->x + stepX;
        const float y = instance->y + stepY;
        // A step too small to move it leaves every later one where it is.
        if (x == instance->x && y == instance->y) return;
        if (!IsFree(instance, x, y, againstAll)) return;
        Instance_SetPosition(instance, x, y);
    }
    // Every place ahead is free: the steps are sums alone, up to the last
    // one that still moves it (a far distance asks for more steps than a
    // float has places).
    float x = instance->x, y = instance->y;
    // Adds step by step instead of multiplying, so each position is rounded as in the tested loop
    // and the end point does not depend on where the first loop stopped. The sums run on locals,
    // with one position update at the end.
    for (; steps > 0; --steps) {
        const float nextX = x + stepX, nextY = y + stepY;
        if (nextX == x && nextY == y) break;
        x = nextX;
        y = nextY;
    }
    Instance_SetPosition(instance, x, y);
}

// The reverse of Move_Contact: steps while the place is blocked and stops at the first free one.
// Returns whether the instance ended up free; on failure it stays where the steps took it and is
// not put back. An instance that is free at the start does not move and gives true.
bool Move_Outside(CInstance* instance, float direction, float maxdist, bool againstAll)
{
    const double radians = direction * kDegreesToRadians;
    const float stepX = float(std::cos(radians));
    const float stepY = float(-std::sin(radians));
    for (int32_t steps = MoveSteps(maxdist);
         steps > 0 && !IsFree(instance, instance->x, instance->y, againstAll); --steps) {
        const float x = instance->x + stepX;
        const float y = instance->y + stepY;
        // A step too small to move it leaves every later one where it is.
        if (x == instance->x && y == instance->y) break;
        Instance_SetPosition(instance, x, y);
    }
    // Tested anew, because the loop also ends when the steps run out or no longer move the
    // instance, and neither tells whether the last place is free.
    return IsFree(instance, instance->x, instance->y, againstAll);
}

namespace {

// In steps of 10 degrees, 35 probes reach 350 degrees, which covers each other multiple of ten
// around the starting direction once without coming back to it.
constexpr int32_t kBounceProbes = 35;

// Whether the instance at its speed along the direction (degrees) is free.
bool ProbeIsFree(CInstance* instance, double direction, bool againstAll)
{
    // The probe looks one full step of speed ahead, not one pixel. At speed 0 each direction tests
    // the place where the instance already stands.
    const double radians = direction * kDegreesToRadians;
    const float x = instance->x + float(instance->speed * std::cos(radians));
    const float y = instance->y - float(instance->speed * std::sin(radians));
    return IsFree(instance, x, y, againstAll);
}

} // namespace

// Turns the motion away from what blocks it. An instance that is already blocked first goes back
// to its previous position. The advanced way searches for the nearest free direction on both sides
// and mirrors the motion about the middle between them; the simple way reverses hspeed, vspeed or
// both.
void Move_Bounce(CInstance* instance, bool advanced, bool againstAll)
{
    bool hit = false;
    if (!IsFree(instance, instance->x, instance->y, againstAll)) {
        Instance_SetPosition(instance, instance->xprevious, instance->yprevious);
        hit = true;
    }
    if (advanced) {
        // Rounded to a multiple of ten, so a direction of 47 is probed as 50. The base direction
        // itself is not probed; the search starts 10 degrees to each side.
        const double base = std::round(instance->direction / 10.0) * 10.0;
        double clockwise = base;
        for (int32_t probe = 1; probe <= kBounceProbes; ++probe) {
            clockwise = base - 10.0 * probe;
            if (ProbeIsFree(instance, clockwise, againstAll)) break;
            hit = true;
        }
        double counterClockwise = base;
        for (int32_t probe = 1; probe <= kBounceProbes; ++probe) {
            counterClockwise = base + 10.0 * probe;
            if (ProbeIsFree(instance, counterClockwise, againstAll)) {
                // Reached with hit still false only if the instance was free where it stood and
                // the first probe on each side was free too; the direction is then kept, without
                // even the rounding.
                if (!hit) return; // nothing is in the way
                break;
            }
            hit = true;
        }
        // The middle of the two free directions points into the obstacle, and the motion is
        // mirrored about it. Falling at 300 onto a flat floor with free directions at 180 and 360:
        // 180 + 360 + 180 - 300 = 420, which is 60, up and onward. If all probes are blocked, the
        // ends base - 350 and base + 350 cancel out and leave base + 180, straight back.
        Instance_SetDirection(instance, float(clockwise + counterClockwise + 180.0 - base));
        return;
    }
    const float x = instance->x;
    const float y = instance->y;
    // All three places are tested before any component changes; reversing hspeed first would make
    // the later tests look at the wrong place.
    const bool horizontalFree = IsFree(instance, x + instance->hspeed, y, againstAll);
    const bool verticalFree = IsFree(instance, x, y + instance->vspeed, againstAll);
    const bool diagonalFree =
        IsFree(instance, x + instance->hspeed, y + instance->vspeed, againstAll);
    if (!horizontalFree) Instance_SetHSpeed(instance, -instance->hspeed);
    // The corner case: each axis is free alone but the two together are not, so neither single
    // test would react, and both components are reversed. With hspeed 4 and vspeed 3 the result is
    // -4 and -3, whereas a wall met sideways gives -4 and 3.
    if (horizontalFree && verticalFree && !diagonalFree) {
        Instance_SetHSpeed(instance, -instance->hspeed);
        Instance_SetVSpeed(instance, -instance->vspeed);
    }
    if (!verticalFree) Instance_SetVSpeed(instance, -instance->vspeed);
}

namespace {

void SetInstanceResult(RValue& result, const CInstance* instance)
{
    // Gives a number whatever g_ObjectModelFlag says, unlike Instance_SetFoundResult, with noone
    // standing for no instance.
    RValue_SetReal(&result, instance != nullptr ? double(instance->id) : double(kWithTargetNoone));
}

// A failed instance_create or instance_create_depth answers -1, not noone.
constexpr int32_t kCreateFailed = -1;

void F_InstanceCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    Instance_SetFoundResult(result, Instance_CreateWithEvents(VVGetInt32(args, 2), x, y),
                            kCreateFailed);
}

void F_InstanceCreateDepth(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    const int32_t depth = VVGetInt32(args, 2);
    Instance_SetFoundResult(
        result, Instance_CreateAtDepthWithEvents(VVGetInt32(args, 3), x, y, depth), kCreateFailed);
}

void F_InstanceCreateLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    const int32_t objectIndex = VVGetInt32(args, 3);
    // The kind of the layer argument picks the overload: a string is looked up as a layer name,
    // anything else is converted to a layer id.
    CInstance* made = RValue_Kind(&args[2]) == VALUE_STRING
                          ? Instance_CreateOnLayerWithEvents(objectIndex, x, y, VVGetString(args, 2))
                          : Instance_CreateOnLayerWithEvents(objectIndex, x, y, VVGetInt32(args, 2));
    Instance_SetFoundResult(result, made, kWithTargetNoone);
}

// instance_destroy([target [, performevents]]): self by default, with events.
void F_InstanceDestroy(RValue&, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t target = argc > 0 ? VVGetInt32(args, 0) : kWithTargetSelf;
    const bool performEvents = argc > 1 ? VVGetBool(args, 1) : true;
    Instance_DestroyInstances(self, other, target, performEvents);
}

void F_InstanceSprite(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t sprite = VVGetInt32(args, 0);
    if (self != nullptr) Instance_ChangeSprite(self, sprite);
}

void F_PositionDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Instance_DestroyAtPoint(VVGetFloat(args, 0), VVGetFloat(args, 1));
}

void F_PositionChange(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    const int32_t objectIndex = VVGetInt32(args, 2);
    Instance_ChangeAtPoint(x, y, objectIndex, VVGetBool(args, 3));
}

void F_InstanceChange(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t objectIndex = VVGetInt32(args, 0);
    const bool performEvents = VVGetBool(args, 1);
    if (self != nullptr) Instance_ChangeObject(self, objectIndex, performEvents);
}

// instance_number(target): self and other count 1 while they are live.
void F_InstanceNumber(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t target = VVGetInt32(args, 0);
    // Self and other are settled here because Instance_Number gets neither instance and could not
    // resolve them.
    if (target == kWithTargetSelf || target == kWithTargetOther) {
        const CInstance* instance = target == kWithTargetSelf ? self : other;
        RValue_SetReal(&result, instance != nullptr && Instance_IsLive(instance) ? 1.0 : 0.0);
        return;
    }
    RValue_SetReal(&result, double(Instance_Number(target)));
}

// The instance queries taking x, y and a target.
template <CInstance* (*Query)(float, float, int32_t)>
void F_InstanceAtTarget(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    SetInstanceResult(result, Query(x, y, VVGetInt32(args, 2)));
}

void F_RoomGoto(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Room_RequestGoto(VVGetInt32(args, 0));
}

// The room steps, from the room being played.
template <void (*Request)(int32_t)> void F_RoomStep(RValue&, CInstance*, CInstance*, int, RValue*)
{
    Request(g_CurrentRoomIndex);
}

void F_GameEnd(RValue&, CInstance*, CInstance*, int, RValue*)
{
    Game_RequestEnd();
}

void F_GameRestart(RValue&, CInstance*, CInstance*, int, RValue*)
{
    Game_RequestRestart();
}

void F_MoveSnap(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float hsnap = VVGetFloat(args, 0);
    const float vsnap = VVGetFloat(args, 1);
    if (self != nullptr) Move_Snap(self, hsnap, vsnap);
}

void F_ActionWrap(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t mode = VVGetInt32(args, 0); // 0 horizontal, 1 vertical, 2 both
    // A mode other than 0, 1 or 2 wraps on neither axis.
    if (self != nullptr) Move_Wrap(self, mode == 0 || mode == 2, mode == 1 || mode == 2);
}

void F_ActionSnapshot(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Screen_SaveToFile(VVGetString(args, 0));
}

void F_MoveTowardsPoint(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    const float speed = VVGetFloat(args, 2);
    if (self != nullptr) Move_TowardsPoint(self, x, y, speed);
}

void F_CollisionPoint(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const CollisionQueryArgs q = Collision_ReadQueryArgs(BuiltinArgs(argc, argv), CollisionShape::Point);
    SetInstanceResult(result, Collision_Point(self, q.x1, q.y1, q.target, q.precise, q.notMe));
}

// The shape queries over a rectangle: x1, y1, x2, y2, target, precise, notme.
template <CInstance* (*Query)(CInstance*, float, float, float, float, int32_t, bool, bool,
                              InstanceMatches*)>
void F_CollisionShape(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const CollisionQueryArgs q = Collision_ReadQueryArgs(BuiltinArgs(argc, argv), CollisionShape::Box);
    SetInstanceResult(result, Query(self, q.x1, q.y1, q.x2, q.y2, q.target, q.precise, q.notMe, nullptr));
}

void F_CollisionCircle(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const CollisionQueryArgs q = Collision_ReadQueryArgs(BuiltinArgs(argc, argv), CollisionShape::Circle);
    // A circle is the ellipse inscribed in the square of x1 to y2 that the argument reader builds
    // from centre and radius.
    SetInstanceResult(result, Collision_Ellipse(self, q.x1, q.y1, q.x2, q.y2, q.target, q.precise, q.notMe));
}

CInstance* FindAtPoint(float x, float y, int32_t target)
{
    return Instance_FindAtPoint(x, y, target);
}

void F_PositionMeeting(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    RValue_SetReal(&result, Instance_AnyAtPoint(x, y, VVGetInt32(args, 2)) ? 1.0 : 0.0);
}

void F_PositionEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    RValue_SetReal(&result, Instance_AnyAtPoint(x, y, kTargetAll) ? 0.0 : 1.0);
}

void F_InstancePlace(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    const int32_t target = VVGetInt32(args, 2);
    // Without a self there is no shape to place, so the answer is noone.
    SetInstanceResult(result, self != nullptr ? Instance_FindAtPlace(self, x, y, target) : nullptr);
}

void F_PlaceMeeting(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    const int32_t target = VVGetInt32(args, 2);
    RValue_SetReal(&result,
                   self != nullptr && Collision_PlaceMeeting(self, x, y, target) ? 1.0 : 0.0);
}

template <bool (*Test)(CInstance*, float, float)>
void F_PlaceClear(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float x = VVGetFloat(args, 0);
    const float y = VVGetFloat(args, 1);
    // Without a self nothing can be in the way, so the place counts as clear and the answer is 1;
    // place_meeting answers 0 in the same case, which agrees with it.
    RValue_SetReal(&result, self == nullptr || Test(self, x, y) ? 1.0 : 0.0);
}

// AgainstAll is fixed when the function is bound, so one handler body serves both the solid and
// the all form of a command. The same holds for the outside and bounce handlers below.
template <bool AgainstAll>
void F_MoveContact(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float direction = VVGetFloat(args, 0);
    const float maxdist = VVGetFloat(args, 1);
    if (self != nullptr) Move_Contact(self, direction, maxdist, AgainstAll);
}

template <bool AgainstAll>
void F_MoveOutside(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float direction = VVGetFloat(args, 0);
    const float maxdist = VVGetFloat(args, 1);
    RValue_SetReal(
        &result, self != nullptr && Move_Outside(self, direction, maxdist, AgainstAll) ? 1.0 : 0.0);
}

template <bool AgainstAll>
void F_MoveBounce(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const bool advanced = VVGetBool(args, 0);
    if (self != nullptr) Move_Bounce(self, advanced, AgainstAll);
}

} // namespace

// Reads the arguments the collision commands share: the shape first, then target, precise and
// notme. A running index keeps the tail right for each shape, so the target is argument 2 for a
// point, 3 for a circle and 4 for a box. On return next holds the index after notme, where a
// command with further arguments goes on reading.
CollisionQueryArgs Collision_ReadQueryArgs(const BuiltinArgs& args, CollisionShape shape)
{
    CollisionQueryArgs q;
    int next = 0;
    q.x1 = VVGetFloat(args, next++);
    q.y1 = VVGetFloat(args, next++);
    // For a point, the box shrinks to that point and px, py repeat it; the other shapes overwrite
    // what differs.
    q.px = q.x2 = q.x1;
    q.py = q.y2 = q.y1;
    if (shape == CollisionShape::Box) {
        q.x2 = VVGetFloat(args, next++);
        q.y2 = VVGetFloat(args, next++);
        q.px = (q.x1 + q.x2) / 2.0f;
        q.py = (q.y1 + q.y2) / 2.0f;
    } else if (shape == CollisionShape::Circle) {
        const float r = VVGetFloat(args, next++);
        // Computed from px and py, which still hold the centre while x1 and y1 are being replaced.
        // Centre (100, 50) with radius 10 gives the box 90, 40 to 110, 60.
        q.x1 = q.px - r;
        q.y1 = q.py - r;
        q.x2 = q.px + r;
        q.y2 = q.py + r;
    }
    q.target = VVGetInt32(args, next++);
    q.precise = VVGetBool(args, next++);
    q.notMe = VVGetBool(args, next++);
    q.next = next;
    return q;
}

// Ties the script names to their handlers. Some names share one handler, such as move_snap and
// action_snap, so a change to it shows under both.
void Function_Instance_Register()
{
    Function_Bind("instance_create", F_InstanceCreate);
    Function_Bind("instance_create_depth", F_InstanceCreateDepth);
    Function_Bind("instance_create_layer", F_InstanceCreateLayer);
    Function_Bind("instance_destroy", F_InstanceDestroy);
    Function_Bind("instance_change", F_InstanceChange);
    Function_Bind("instance_sprite", F_InstanceSprite);
    Function_Bind("position_destroy", F_PositionDestroy);
    Function_Bind("position_change", F_PositionChange);
    Function_Bind("instance_number", F_InstanceNumber);
    Function_Bind("instance_nearest", F_InstanceAtTarget<Instance_NearestTo>);
    Function_Bind("instance_furthest", F_InstanceAtTarget<Instance_FurthestFrom>);
    Function_Bind("room_goto", F_RoomGoto);
    Function_Bind("room_goto_previous", F_RoomStep<Room_RequestPrevious>);
    Function_Bind("room_goto_next", F_RoomStep<Room_RequestNext>);
    Function_Bind("room_restart", F_RoomStep<Room_RequestRestart>);
    Function_Bind("game_end", F_GameEnd);
    Function_Bind("game_restart", F_GameRestart);
    Function_Bind("move_snap", F_MoveSnap);
    Function_Bind("move_towards_point", F_MoveTowardsPoint);
    Function_Bind("action_snap", F_MoveSnap);
    Function_Bind("action_wrap", F_ActionWrap);
    Function_Bind("action_snapshot", F_ActionSnapshot);
    Function_Bind("collision_point", F_CollisionPoint);
    Function_Bind("collision_rectangle", F_CollisionShape<Collision_Rectangle>);
    Function_Bind("collision_ellipse", F_CollisionShape<Collision_Ellipse>);
    Function_Bind("collision_line", F_CollisionShape<Collision_Line>);
    Function_Bind("collision_circle", F_CollisionCircle);
    Function_Bind("instance_position", F_InstanceAtTarget<FindAtPoint>);
    Function_Bind("position_meeting", F_PositionMeeting);
    Function_Bind("position_empty", F_PositionEmpty);
    Function_Bind("instance_place", F_InstancePlace);
    Function_Bind("place_meeting", F_PlaceMeeting);
    Function_Bind("place_empty", F_PlaceClear<Collision_PlaceEmpty>);
    Function_Bind("place_free", F_PlaceClear<Collision_PlaceFree>);
    Function_Bind("move_contact_solid", F_MoveContact<false>);
    Function_Bind("move_contact_all", F_MoveContact<true>);
    Function_Bind("move_outside_solid", F_MoveOutside<false>);
    Function_Bind("move_outside_all", F_MoveOutside<true>);
    Function_Bind("move_bounce", F_MoveBounce<false>);
    Function_Bind("move_bounce_solid", F_MoveBounce<false>);
    Function_Bind("move_bounce_all", F_MoveBounce<true>);
}
