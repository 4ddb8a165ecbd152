// The physics subsystem's place in the running game: it answers the seams
// that the world and the shell leave open (rooms' worlds, instances' bodies,
// the phy_* variables and the motion phase's step) and makes an instance's
// body from its object's physics properties.
#pragma once

#include <cstdint>

class CInstance;
class CRoom;

// Installs the subsystem into the world's seams (the shell installs
// Physics_StepRoom into its own).
void Physics_Install();

// The body of an instance of an object with physics enabled, in the room's
// world: a fixture made from the object's shape and material, bound at the
// shape's offset and deleted again.
void Physics_CreateObjectBody(CRoom* room, CInstance* instance);
// Destroys the instance's body and frees its physics object.
void Physics_DestroyInstanceBody(CInstance* instance);

// The frames per second the physics speeds are measured against: the running
// room's speed (30 without a room), or the game's frame rate under the newer
// runtime model.
double Physics_StepRate();

// Steps the room's world for the motion phase; true when the room has one,
// stepped or not (the collision pass is then skipped).
bool Physics_StepRoom(CRoom* room, int32_t fps, bool pathInstances);
