// What the game world needs of its neighbours before they exist: the physics
// bodies of instances, paths, the performing of an event and the collision
// tree's notice of a moved instance. Each neighbour installs its side here;
// until it does, the world sees no paths, no physics world and no events. The
// facts of sprites come from drawing's sprite table (draw/Sprite_Facts.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "draw/Sprite_Facts.h"

class CInstance;
class CRoom;
struct CPhysicsWorld;
struct RoomView;

// The physics subsystem's side of instance bodies.
class IWorldPhysics {
public:
    virtual ~IWorldPhysics() = default;
    virtual bool RoomHasWorld(CRoom* room) = 0;
    // Makes the instance's body in the room's world from its object's
    // physics properties and sets the instance's physics_object.
    virtual void CreateBody(CRoom* room, CInstance* instance) = 0;
    // Destroys the body and clears the instance's physics_object.
    virtual void DestroyBody(CInstance* instance) = 0;

    // A room's own world, owned by the room: made at load with its scale and
    // update speed (steps per second), copied with the room, destroyed with
    // it. Null: the room has no world.
    virtual CPhysicsWorld* CreateWorld(float /*pixelsToMetres*/, int32_t /*updateSpeed*/) { return nullptr; }
    virtual void SetGravity(CPhysicsWorld*, float /*x*/, float /*y*/) {}
    virtual CPhysicsWorld* CopyWorld(const CPhysicsWorld*) { return nullptr; }
    virtual void DestroyWorld(CPhysicsWorld*) {}
};
// Null: no physics, instances never get a body.
void World_SetPhysics(IWorldPhysics* physics);
IWorldPhysics* World_GetPhysics();

// The camera manager's side of room views (newer runtime model only); it owns
// the cameras. Ids are the manager's; -1 is no camera.
class IWorldCameras {
public:
    virtual ~IWorldCameras() = default;
    virtual int32_t MakeFromView(const RoomView& view) = 0;
    // A new camera copied from the given one; -1 when the manager does not know it.
    virtual int32_t Copy(int32_t camera) = 0;
    virtual void Destroy(int32_t camera) = 0;
};
// Null: no camera manager; views get camera id -1.
void World_SetCameras(IWorldCameras* cameras);
int32_t World_CameraFromView(const RoomView& view);
int32_t World_CopyCamera(int32_t camera);
void World_DestroyCamera(int32_t camera);

// The paths' side of path following.
class IWorldPaths {
public:
    virtual ~IWorldPaths() = default;
    virtual bool Exists(int32_t path) = 0;
    virtual double Length(int32_t path) = 0;
    // The point at a position 0 … 1 and the speed factor there, in percent.
    virtual void PointAt(int32_t path, double position, double& x, double& y, double& speed) = 0;
};
// Null: no path exists.
void World_SetPaths(IWorldPaths* paths);
IWorldPaths* World_GetPaths();

// Performs event (type, subtype) on self with other; does nothing until the
// event performer is installed.
using WorldEventPerformer = void (*)(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
void World_SetEventPerformer(WorldEventPerformer performer);
void World_PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t subtype);

// Told of every instance whose position or box changed (the collision tree's
// moved list); nothing until installed.
using WorldMovedHook = void (*)(CInstance* instance);
void World_SetMovedHook(WorldMovedHook hook);
void World_InstanceMoved(CInstance* instance);
// Told when a box is recomputed with the tree to update, with the old box.
using WorldBoxHook = void (*)(CInstance* instance, int32_t oldLeft, int32_t oldTop, int32_t oldRight,
                              int32_t oldBottom);
void World_SetBoxHook(WorldBoxHook hook);
void World_InstanceBoxChanged(CInstance* instance, int32_t oldLeft, int32_t oldTop, int32_t oldRight,
                              int32_t oldBottom);
// Told when an instance is being deleted, so the tree and its lists forget it.
using WorldGoneHook = void (*)(CInstance* instance);
void World_SetGoneHook(WorldGoneHook hook);
void World_InstanceGone(CInstance* instance);

// The two collision options of the game data (OPTN): the R-tree broad phase,
// and rounding instead of truncating boxes while it is on.
extern bool g_CollisionTreeInUse;
extern bool g_CollisionRounding;

// ---- Room layers ----------------------------------------------------------
// The layers' side of placing instances: finding a layer of the running room
// by id or by name, and taking an instance as an element of a layer. Until
// another is installed, the rooms' own layers answer.

// A layer as the world sees it: an opaque handle and the layer's depth.
struct WorldLayer {
    void* handle = nullptr;
    int32_t depth = 0;
};
class IWorldLayers {
public:
    virtual ~IWorldLayers() = default;
    // False when the room has no such layer.
    virtual bool FindById(CRoom* room, int32_t id, WorldLayer& layer) = 0;
    virtual bool FindByName(CRoom* room, const char* name, WorldLayer& layer) = 0;
    virtual void AddInstance(CRoom* room, const WorldLayer& layer, CInstance* instance) = 0;
};
// Null: the rooms' own layers (Layer_RoomLayers).
void World_SetLayers(IWorldLayers* layers);
IWorldLayers* Layer_RoomLayers();
IWorldLayers* World_GetLayers();
// The layer lookups through the installed layers; false without them.
bool WorldLayer_FindById(CRoom* room, int32_t id, WorldLayer& layer);
bool WorldLayer_FindByName(CRoom* room, const char* name, WorldLayer& layer);
