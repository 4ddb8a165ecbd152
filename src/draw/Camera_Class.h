// Cameras: a view and a projection with their product and inverses, and the
// 2D view rectangle with the rules by which it follows an instance. The one
// manager owns every camera, gives out ids that only grow, and keeps the
// active camera; the camera section of a saved game is written and read
// here. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gpu/Matrix44.h"

class IBuffer;
struct RoomView;

struct CCamera {
    int32_t id = -1;
    Matrix44 projection = Matrix44::Identity();
    Matrix44 view = Matrix44::Identity();
    Matrix44 viewProjection = {};
    Matrix44 inverseProjection = Matrix44::Identity();
    Matrix44 inverseView = Matrix44::Identity();
    Matrix44 inverseViewProjection = {};
    float viewX = 0.0f, viewY = 0.0f, viewWidth = 0.0f, viewHeight = 0.0f;
    float speedX = 0.0f, speedY = 0.0f;
    float borderX = 0.0f, borderY = 0.0f;
    float angle = 0.0f;
    int32_t target = -1;  // instance id (100000 and above) or object index; negative none
    int32_t beginScript = -1, endScript = -1, updateScript = -1;
    bool is2D = true;
    bool rebuildPending = false;
};

// Bytes of one camera record in a saved game.
constexpr int32_t kCameraRecordSize = 448;

void CCamera_SetViewMat(CCamera* camera, const float matrix[16]);
void CCamera_SetProjMat(CCamera* camera, const float matrix[16]);
void CCamera_Build2D(CCamera* camera, float cx, float cy);
void CCamera_Build3D(CCamera* camera, float cx, float cy);
// Rebuilds around the view rectangle's centre, 2D or 3D as the projection is.
void CCamera_Rebuild(CCamera* camera);
// The graphics view, projection and view area become the camera's.
void CCamera_Apply(CCamera* camera);
// The update script when it has one, else following its target.
void CCamera_Update(CCamera* camera);
void CCamera_CopyFrom(CCamera* camera, const CCamera& other);
// The scripts run around drawing a view through the camera (none for -1).
void CCamera_RunBeginScript(CCamera* camera);
void CCamera_RunEndScript(CCamera* camera);

// What a camera needs of the running game: the room's size, the instance it
// follows (its position floored, its bounding box brought up to date), and
// running a script with the camera's id as event_object. Null hooks: no
// room, nothing to follow, no scripts.
struct CameraHooks {
    bool (*roomSize)(int32_t& width, int32_t& height) = nullptr;
    bool (*targetPosition)(int32_t target, float& x, float& y) = nullptr;
    void (*runScript)(int32_t script, int32_t cameraId) = nullptr;
};
void Camera_SetHooks(const CameraHooks& hooks);

// The view camera set up for the rectangle (x, y, width, height, angle),
// made active and applied: how surface targets set up their view under the
// newer runtime model.
void Camera_SetupView(const float view[5]);

// The manager. A new camera takes the next id (past the end of the range,
// the lowest one no camera holds); null only when every id is held.
CCamera* CCameraManager_CreateCamera();
CCamera* CCameraManager_CreateFromView(const RoomView* view);
CCamera* CCameraManager_Duplicate(int32_t id);
CCamera* CCameraManager_GetCamera(int32_t id);
CCamera* CCameraManager_GetActive();
CCamera* CCameraManager_SetActive(int32_t id);
void CCameraManager_DestroyCamera(int32_t id);
void CCameraManager_Reset();
int32_t CCameraManager_Count();
// One past the last id the counter gave (INT32_MAX once it gave the last).
int32_t CCameraManager_NextId();
// The camera section: a count, then per camera a present flag and its record.
// The camera of the surface targets' view set-ups is the runner's and is left
// out.
void CCameraManager_Serialise(IBuffer* buffer);
// False, with every camera gone, when the section does not lie inside the
// buffer. Ids read back keep their values; the id counter moves to the
// highest of them, so later cameras never take a loaded id.
bool CCameraManager_Deserialise(IBuffer* buffer);
// The section read aside, for a load that may still be refused: the cameras
// (ascending ids) and the last id of the counter they leave.
struct CameraSection {
    std::vector<std::unique_ptr<CCamera>> cameras;
    int32_t lastId = -1;
};
// Reads the section into `section`, the manager untouched; false when the
// section does not lie inside the buffer. The counter it leaves is at the
// section's highest id (-1 for none), not at the ids the running game gave
// out.
bool CCameraManager_ReadSection(IBuffer* buffer, CameraSection& section);
// The read cameras replace every camera; none is active afterwards.
void CCameraManager_InstallSection(CameraSection& section);

// The camera whose id camera_get_default answers; -1 until the newer runtime
// model makes one at data load or camera_set_default names another.
extern int32_t g_DefaultCamera;

// The camera and view builtins, registered at start-up before the builtin
// categories.
void Camera_RegisterFunctions();
