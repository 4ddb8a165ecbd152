/*
 * Keeps one installed implementation per neighbour in file-local pointers and passes the world's
 * calls on to it. Each setter simply replaces its pointer, and null uninstalls; nothing is deleted
 * here, so the installer keeps ownership and the object must outlive its use. Forwarders test the
 * pointer on every call, while the physics and paths getters return it as it is, so their callers
 * must check for null.
 */
#include "world/World_Services.h"

bool g_CollisionTreeInUse = false;
bool g_CollisionRounding = false;

namespace {

IWorldPhysics* s_physics = nullptr;
IWorldPaths* s_paths = nullptr;
IWorldCameras* s_cameras = nullptr;
WorldEventPerformer s_performer = nullptr;
WorldMovedHook s_movedHook = nullptr;
WorldBoxHook s_boxHook = nullptr;
WorldGoneHook s_goneHook = nullptr;

} // namespace

void World_SetPhysics(IWorldPhysics* physics)
{
    s_physics = physics;
}

IWorldPhysics* World_GetPhysics()
{
    return s_physics;
}

void World_SetCameras(IWorldCameras* cameras)
{
    s_cameras = cameras;
}

int32_t World_CameraFromView(const RoomView& view)
{
    return s_cameras != nullptr ? s_cameras->MakeFromView(view) : -1;
}

int32_t World_CopyCamera(int32_t camera)
{
    // A view without a camera holds -1; copying it gives -1 again without asking the manager.
    return s_cameras != nullptr && camera >= 0 ? s_cameras->Copy(camera) : -1;
}

void World_DestroyCamera(int32_t camera)
{
    if (s_cameras != nullptr && camera >= 0) s_cameras->Destroy(camera);
}

void World_SetPaths(IWorldPaths* paths)
{
    s_paths = paths;
}

IWorldPaths* World_GetPaths()
{
    return s_paths;
}

void World_SetEventPerformer(WorldEventPerformer performer)
{
    s_performer = performer;
}

void World_PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t subtype)
{
    if (s_performer != nullptr) s_performer(self, other, type, subtype);
}

void World_SetMovedHook(WorldMovedHook hook)
{
    s_movedHook = hook;
}

void World_InstanceMoved(CInstance* instance)
{
    if (s_movedHook != nullptr) s_movedHook(instance);
}

void World_SetBoxHook(WorldBoxHook hook)
{
    s_boxHook = hook;
}

// The edges go left, top, right, bottom; as all four are plain integers, a swapped pair would
// still compile.
void World_InstanceBoxChanged(CInstance* instance, int32_t oldLeft, int32_t oldTop, int32_t oldRight,
                              int32_t oldBottom)
{
    if (s_boxHook != nullptr) s_boxHook(instance, oldLeft, oldTop, oldRight, oldBottom);
}

void World_SetGoneHook(WorldGoneHook hook)
{
    s_goneHook = hook;
}

void World_InstanceGone(CInstance* instance)
{
    if (s_goneHook != nullptr) s_goneHook(instance);
}

// ---- Room layers ----------------------------------------------------------

namespace {
IWorldLayers* s_layers = nullptr;
} // namespace

void World_SetLayers(IWorldLayers* layers)
{
    s_layers = layers;
}

IWorldLayers* World_GetLayers()
{
    // The fallback is chosen per call, so setting null brings the rooms' own layers back at once.
    return s_layers != nullptr ? s_layers : Layer_RoomLayers();
}

bool WorldLayer_FindById(CRoom* room, int32_t id, WorldLayer& layer)
{
    return World_GetLayers()->FindById(room, id, layer);
}

bool WorldLayer_FindByName(CRoom* room, const char* name, WorldLayer& layer)
{
    // A null name stops before the lookup and leaves the layer argument untouched; an empty name
    // is still looked up.
    return name != nullptr && World_GetLayers()->FindByName(room, name, layer);
}
