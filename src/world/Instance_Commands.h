// The commands the builtin functions run on the world: creating, changing and
// destroying instances, counting and nearest-instance queries, room-change
// requests and the simple movement commands. Each takes plain numbers and
// instances; the builtins unpack their arguments and call them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code/Variable_Target.h"

class CInstance;
struct RValue;

// Target of the instance queries: every instance of the running room.
constexpr int32_t kTargetAll = kInstanceTargetAll;

// A message text followed by the number in decimal.
std::string Command_Message(const char* text, int32_t number);

// Makes an instance of the object in the running room, then performs its
// pre-create and create events; null (and a report) when the object does
// not exist.
CInstance* Instance_CreateWithEvents(int32_t objectIndex, float x, float y);
// The same with the speed and then the direction set before the events.
CInstance* Instance_CreateMovingWithEvents(int32_t objectIndex, float x, float y, float speed, float direction);
// The same with the instance at the given depth.
CInstance* Instance_CreateAtDepthWithEvents(int32_t objectIndex, float x, float y, int32_t depth);
// The same on a layer of the running room, found by id or by name; a missing
// layer is reported (a note on the debug console for an id, a fatal error
// for a name) and gives null.
CInstance* Instance_CreateOnLayerWithEvents(int32_t objectIndex, float x, float y, int32_t layerId);
CInstance* Instance_CreateOnLayerWithEvents(int32_t objectIndex, float x, float y,
                                            const char* layerName);
// Turns the instance into the object; with events, the old object's destroy
// and clean-up events run first (unless already destroyed) and the new
// object's pre-create and create events afterwards.
void Instance_ChangeObject(CInstance* instance, int32_t objectIndex, bool performEvents);
// Sets the instance's sprite; a missing sprite is reported instead.
void Instance_ChangeSprite(CInstance* instance, int32_t sprite);
// Destroys (destroy and clean-up events, once) every instance of the running
// room whose shape contains the point.
void Instance_DestroyAtPoint(float x, float y);
// Turns every instance of the running room whose shape contains the point
// into the object.
void Instance_ChangeAtPoint(float x, float y, int32_t objectIndex, bool performEvents);
// Destroys every live instance of the target (walked as InstanceIterator
// walks it, with self and other from the caller): with events each once with
// its destroy and clean-up events, without them only the clean-up event. The
// instances stay in the room's lists, marked, until the dead are removed.
void Instance_DestroyInstances(CInstance* self, CInstance* other, int32_t target, bool performEvents);
// A builtin's answer of an instance found or made: its id, or `none` without
// one; under the game data's object model (g_ObjectModelFlag) the instance
// itself as an object value, a null object without one.
void Instance_SetFoundResult(RValue& result, CInstance* instance, int32_t none);
// Live instances of the target: -3 the room's, an id 1 or 0, an object its
// own and its descendants' plus those changing into exactly that object.
int32_t Instance_Number(int32_t target);
// The instance closest to (furthest from) the point among -3 or an object's
// instances; ties keep the first in list order; null for ids and no match.
CInstance* Instance_NearestTo(float x, float y, int32_t target);
CInstance* Instance_FurthestFrom(float x, float y, int32_t target);

// Room changes are only requested here; the frame loop acts on them at the
// end of the frame. A room that does not exist is a fatal error and turns
// the request into the error end.
void Room_RequestGoto(int32_t room);
void Room_RequestPrevious(int32_t currentRoom);
void Room_RequestNext(int32_t currentRoom);
void Room_RequestRestart(int32_t currentRoom);
void Game_RequestEnd();
void Game_RequestRestart();

// x and y rounded to the nearest multiple of a positive snap; a snap of 0 or
// less leaves that axis alone.
void Move_Snap(CInstance* instance, float hsnap, float vsnap);
// Brings an instance that left the running room back in at the opposite
// side, in the direction it moves; the sprite's scaled size is the margin.
void Move_Wrap(CInstance* instance, bool horizontal, bool vertical);
// Points the motion at (x, y) with the given speed.
void Move_TowardsPoint(CInstance* instance, float x, float y, float speed);

// Collision queries over a target (-3, an object index or an instance id;
// other negatives match nothing), skipping destroyed and deactivated
// instances and, with notMe, the caller. Without a list the first match is
// returned; with one every match is appended and the result is null.
using InstanceMatches = std::vector<CInstance*>;
CInstance* Collision_Point(CInstance* self, float x, float y, int32_t target, bool precise,
                           bool notMe, InstanceMatches* list = nullptr);
// The ellipse inscribed in the rectangle.
CInstance* Collision_Ellipse(CInstance* self, float x1, float y1, float x2, float y2,
                             int32_t target, bool precise, bool notMe,
                             InstanceMatches* list = nullptr);
CInstance* Collision_Rectangle(CInstance* self, float x1, float y1, float x2, float y2,
                               int32_t target, bool precise, bool notMe,
                               InstanceMatches* list = nullptr);
CInstance* Collision_Line(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                          bool precise, bool notMe, InstanceMatches* list = nullptr);
// Precise point test over the target, the caller included.
CInstance* Instance_FindAtPoint(float x, float y, int32_t target, InstanceMatches* list = nullptr);

class BuiltinArgs;

// The arguments the collision queries and their list forms share: a shape (a
// point x, y; a box x1, y1, x2, y2; a circle x, y, r, kept as its box), then
// target, precise and notme. (px, py) is the shape's centre, from which the
// list forms order their matches; `next` is the argument after notme.
enum class CollisionShape { Point, Box, Circle };
struct CollisionQueryArgs {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float px = 0, py = 0;
    int32_t target = 0;
    bool precise = false;
    bool notMe = false;
    int next = 0;
};
CollisionQueryArgs Collision_ReadQueryArgs(const BuiltinArgs& args, CollisionShape shape);
bool Instance_AnyAtPoint(float x, float y, int32_t target);
// Place tests: the caller tried at (x, y) and put back where it was.
CInstance* Instance_FindAtPlace(CInstance* self, float x, float y, int32_t target,
                                InstanceMatches* list = nullptr);
bool Collision_PlaceMeeting(CInstance* self, float x, float y, int32_t target);
// No instance at all (empty) or no solid instance (free) at (x, y).
bool Collision_PlaceEmpty(CInstance* self, float x, float y);
bool Collision_PlaceFree(CInstance* self, float x, float y);

// Steps one pixel at a time in the direction (degrees) until the next step
// is blocked; maxdist of 0 or less allows 1000 steps. Nothing happens when
// the instance starts blocked. againstAll counts every instance, else only
// solid ones.
void Move_Contact(CInstance* instance, float direction, float maxdist, bool againstAll);
// Steps out of whatever blocks the instance; whether it ends free.
bool Move_Outside(CInstance* instance, float direction, float maxdist, bool againstAll);
// Turns the motion away from what blocks it; the advanced form probes
// directions in 10-degree steps.
void Move_Bounce(CInstance* instance, bool advanced, bool againstAll);

// Builtin registrar run by InitFSLFunctions.
void Function_Instance_Register();
