// The commands the builtin functions run on the world: creating, changing and
// destroying instances, counting and nearest-instance queries, room-change
// requests and the simple movement commands. Each takes plain numbers and
// instances; the builtins unpack their arguments and call them.
#pragma once

#include <cstdint>
#include <string>

class CInstance;

// Target of the instance queries: every instance of the running room.
constexpr int32_t kTargetAll = -3;

// A message text followed by the number in decimal.
std::string Command_Message(const char* text, int32_t number);

// Makes an instance of the object in the running room, then performs its
// pre-create and create events; null (and a report) when the object does
// not exist.
CInstance* Instance_CreateWithEvents(int32_t objectIndex, float x, float y);
// Turns the instance into the object; with events, the old object's destroy
// and clean-up events run first (unless already destroyed) and the new
// object's pre-create and create events afterwards.
void Instance_ChangeObject(CInstance* instance, int32_t objectIndex, bool performEvents);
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

// Builtin registrar run by InitFSLFunctions.
void Function_Instance_Register();
