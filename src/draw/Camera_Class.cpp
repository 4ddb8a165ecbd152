/*
 * Keeps the cameras, turns a view rectangle and angle into matrices and gives those to the
 * graphics layer. The manager owns the cameras in a list sorted by id, and most calls find one by
 * binary search. Changes to the rectangle take effect through a rebuild, which goes through the
 * matrix setters so that the products and inverses follow; Apply then sends the result on. Update
 * runs a camera's script or moves its view after a target, using hooks supplied by the rest of the
 * program. Saving writes the cameras one by one, and loading reads them into a separate section
 * that replaces the live list in one step.
 */
#include "draw/Camera_Class.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "code/Code_Error.h"
#include "data/IBuffer.h"
#include "data/RValue_Serialise.h"
#include "draw/Room_View.h"
#include "foundation/Id_Counter.h"
#include "foundation/RValue.h"
#include "gpu/GR_Frame.h"

namespace {

constexpr float kDegreesToRadiansCamera = 0.01745329238474369f;
constexpr float kTwoPi = 6.2831854820251465f;
// With the eye at z = -16000, the near and far distances make z from -15999 to 16000 visible, so
// the plane z = 0 lies in the middle of the range.
constexpr float kEyeDistance = 16000.0f;
constexpr float kNear = 1.0f, kFar = 32000.0f;

// Cameras are held by pointer, so a CCamera stays where it is while the list grows or shifts. The
// active pointer only borrows one of them and must be cleared before that camera goes.
struct CameraManager {
    std::vector<std::unique_ptr<CCamera>> cameras;  // ascending ids
    IdCounter ids{0};
    CCamera* active = nullptr;
    // The camera the view set-ups of surface targets go through; made when
    // first needed. It is the runner's, not the game's: no save holds it, so
    // a load in another run does not keep the old run's beside a new one.
    int32_t viewCamera = -1;
    CameraHooks hooks;
};
CameraManager s_cameras;

// The field and its inverse are members of the same camera, either the view pair or the projection
// pair. Everything derived from both matrices is worked out again here, so writing a matrix by
// another way would leave those values stale.
void StoreMatrix(CCamera* camera, Matrix44& field, Matrix44& inverse, const float matrix[16])
{
    std::memcpy(field.m, matrix, sizeof(field.m));
    inverse = field;
    Matrix_Invert(inverse);  // a singular matrix leaves the copy as it is
    Matrix_Multiply(camera->viewProjection, camera->view, camera->projection);
    camera->inverseViewProjection = camera->viewProjection;
    Matrix_Invert(camera->inverseViewProjection);
    const float* p = camera->projection.m;
    const float* v = camera->view.m;
    // Two-dimensional means that the projection does not mix x, y and depth or take w from z, and
    // that the view's depth does not depend on x or y. A view turned about the z axis still
    // passes, as turning changes only elements 0, 1, 4 and 5.
    camera->is2D = p[1] == 0.0f && p[2] == 0.0f && p[4] == 0.0f && p[6] == 0.0f && p[8] == 0.0f &&
                   p[9] == 0.0f && p[11] == 0.0f && v[2] == 0.0f && v[6] == 0.0f;
}

Vector3 UpVector(const CCamera* camera)
{
    // An angle of 0 gives up (0, 1, 0), and 90 degrees gives (-1, 0, 0).
    const float a = camera->angle * -kDegreesToRadiansCamera;
    return {std::sin(a), std::cos(a), 0.0f};
}

// A point (x, y, z, 1) through the matrix, without the division.
void Transform(const Matrix44& m, float x, float y, float z, float out[3])
{
    for (int c = 0; c < 3; ++c) out[c] = x * m.m[c] + y * m.m[4 + c] + z * m.m[8 + c] + m.m[12 + c];
}

float Distance(const float a[3], const float b[3])
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    const float squared = dx * dx + dy * dy + dz * dz;
    return squared > 0.0f ? std::sqrt(squared) : 0.0f;
}

// One axis of following: the view keeps the target inside its border, stays
// in the room and moves no faster than its speed.
float Follow(float old, float size, float target, float border, float roomSize, float speed)
{
    float pos = old;
    // Borders that meet or overlap leave no free zone, so the target is centred. Otherwise the
    // view moves just far enough: at 0 with size 100 and border 20, a target at 95 asks for 95 +
    // 20 - 100 = 15.
    if (2.0f * border >= size) pos = target - size * 0.5f;
    else if (old > target - border) pos = target - border;
    else if (target + border > old + size) pos = target + border - size;
    if (pos < 0.0f) pos = 0.0f;
    // Tested after the lower limit, so it decides for a view larger than the room: size 200 in a
    // room of 100 ends at -100.
    if (pos + size > roomSize) pos = roomSize - size;
    // The speed limit comes last and counts from the old position: with speed 4, the step from 0
    // to 15 stops at 4. A view outside the room is thus brought back gradually. A negative speed
    // means no limit.
    if (speed >= 0.0f) {
        if (old > pos && old - pos > speed) pos = old - speed;
        if (pos > old && pos - old > speed) pos = old + speed;
    }
    return pos;
}

using CameraList = std::vector<std::unique_ptr<CCamera>>;

int FindIndexIn(const CameraList& cameras, int32_t id)
{
    // -1 stands for no camera and is not searched for. The search relies on ascending ids, an
    // order AppendTo maintains.
    if (id == -1) return -1;
    auto it = std::lower_bound(cameras.begin(), cameras.end(), id,
                               [](const std::unique_ptr<CCamera>& c, int32_t wanted) { return c->id < wanted; });
    return it != cameras.end() && (*it)->id == id ? int(it - cameras.begin()) : -1;
}

int FindIndex(int32_t id)
{
    return FindIndexIn(s_cameras.cameras, id);
}

CCamera* AppendTo(CameraList& cameras, std::unique_ptr<CCamera> camera)
{
    // The address is taken before the camera is moved into the list, and stays good since the list
    // stores pointers.
    CCamera* added = camera.get();
    // Loaded ids may come in any order: the list stays sorted for the lookup.
    auto at = std::upper_bound(cameras.begin(), cameras.end(), added->id,
                               [](int32_t id, const std::unique_ptr<CCamera>& c) { return id < c->id; });
    cameras.insert(at, std::move(camera));
    return added;
}

CCamera* Append(std::unique_ptr<CCamera> camera)
{
    return AppendTo(s_cameras.cameras, std::move(camera));
}

// The next id for a camera of the list: false only when every id is held.
bool TakeId(IdCounter& counter, const CameraList& cameras, int32_t& id)
{
    // The ids in use come from the list passed in, so the same code serves the live cameras and a
    // section that is still being read.
    return counter.Take(id, [&cameras](std::vector<int32_t>& ids) {
        for (const auto& camera : cameras) ids.push_back(camera->id);
    });
}

bool ReadS32(IBuffer* buffer, int32_t& out)
{
    double value;
    const bool ok = IBuffer_ReadWithin(buffer, eBuffer_S32, value);
    // A double holds each 32-bit integer exactly, so nothing is lost on the way. Callers look at
    // the result before they use the value.
    out = int32_t(value);
    return ok;
}

bool ReadF32(IBuffer* buffer, float& out)
{
    double value;
    const bool ok = IBuffer_ReadWithin(buffer, eBuffer_F32, value);
    out = float(value);
    return ok;
}

void WriteValue(IBuffer* buffer, int32_t type, double value)
{
    RValue v;
    RValue_SetReal(&v, value);
    buffer->Write(type, &v);
}

} // namespace

int32_t g_DefaultCamera = -1;

// The array holds x, y, width, height and angle. One camera is kept for this purpose and reused;
// it is looked up by id each time, so it is simply made again after a reset, a load or its
// destruction. On return it is the active camera.
void Camera_SetupView(const float view[5])
{
    CCamera* camera = CCameraManager_GetCamera(s_cameras.viewCamera);
    if (camera == nullptr) {
        camera = CCameraManager_CreateCamera();
        if (camera == nullptr) {
            // The view stays as it was; the target is drawn through it.
            Error_ReportRuntime("cannot set up the view of a surface target: every camera id is held", false);
            return;
        }
        s_cameras.viewCamera = camera->id;
    }
    camera->viewX = view[0];
    camera->viewY = view[1];
    camera->viewWidth = view[2];
    camera->viewHeight = view[3];
    camera->angle = view[4];
    // Needed here because writing the fields does not mark the camera for a rebuild, and Apply
    // rebuilds only a marked one.
    CCamera_Rebuild(camera);
    CCameraManager_SetActive(camera->id);
    CCamera_Apply(camera);
}

void Camera_SetHooks(const CameraHooks& hooks)
{
    s_cameras.hooks = hooks;
}

// The view rectangle and angle are not adjusted to the matrix, so the next rebuild replaces it
// with one made from those fields.
void CCamera_SetViewMat(CCamera* camera, const float matrix[16])
{
    StoreMatrix(camera, camera->view, camera->inverseView, matrix);
}

void CCamera_SetProjMat(CCamera* camera, const float matrix[16])
{
    StoreMatrix(camera, camera->projection, camera->inverseProjection, matrix);
}

void CCamera_Build2D(CCamera* camera, float cx, float cy)
{
    Matrix44 view, projection;
    Matrix_BuildLookAt(view, {cx, cy, -kEyeDistance}, {cx, cy, 0.0f}, UpVector(camera));
    Matrix_BuildOrtho(projection, camera->viewWidth, camera->viewHeight, kNear, kFar);
    CCamera_SetViewMat(camera, view.m);
    CCamera_SetProjMat(camera, projection.m);
    // The matrices now match the rectangle, so a rebuild asked for earlier is done.
    camera->rebuildPending = false;
}

// The eye stands as far from the plane z = 0 as the view is wide, unlike the fixed distance of the
// 2D form.
void CCamera_Build3D(CCamera* camera, float cx, float cy)
{
    Matrix44 view, projection;
    Matrix_BuildLookAt(view, {cx, cy, -camera->viewWidth}, {cx, cy, 0.0f}, UpVector(camera));
    // The height relative to a width of 1, with its sign turned: a 640 × 480 view gives -0.75. A
    // width of 0 gives 0 instead of a division by zero.
    const float height = camera->viewWidth != 0.0f ? -(camera->viewHeight / camera->viewWidth) : 0.0f;
    Matrix_BuildPerspective(projection, 1.0f, height, kNear, kFar);
    CCamera_SetViewMat(camera, view.m);
    CCamera_SetProjMat(camera, projection.m);
    camera->rebuildPending = false;
}

void CCamera_Rebuild(CCamera* camera)
{
    // The builders take the centre, the fields hold the corner: x 100 and width 640 give 420.
    const float cx = camera->viewX + camera->viewWidth * 0.5f;
    const float cy = camera->viewY + camera->viewHeight * 0.5f;
    // Element 11 brings z into w, which marks a perspective projection. The current projection
    // thus decides how the camera is rebuilt, and one that was given a perspective matrix remains
    // a perspective camera.
    if (camera->projection.m[11] == 0.0f) CCamera_Build2D(camera, cx, cy);
    else CCamera_Build3D(camera, cx, cy);
}

void CCamera_Apply(CCamera* camera)
{
    // Has to come first, as everything below reads the matrices.
    if (camera->rebuildPending) CCamera_Rebuild(camera);
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f, angle = 0.0f;
    // A perspective view has no single rectangle in the room, so the area reported is the whole
    // room without rotation, or 1 × 1 when its size cannot be had.
    if (camera->projection.m[11] != 0.0f) {
        int32_t roomW = 1, roomH = 1;
        if (s_cameras.hooks.roomSize == nullptr || !s_cameras.hooks.roomSize(roomW, roomH)) roomW = roomH = 1;
        width = float(roomW);
        height = float(roomH);
    } else {
        // Recovers the rectangle from the matrices, not from the view fields, so it is also right
        // for matrices set directly. The middles of the four sides of clip space are taken back
        // into the room, and their distances are the width and height.
        const Matrix44& m = camera->inverseViewProjection;
        float right[3], left[3], top[3], bottom[3];
        Transform(m, 1.0f, 0.0f, 0.0f, right);
        Transform(m, -1.0f, 0.0f, 0.0f, left);
        Transform(m, 0.0f, 1.0f, 0.0f, top);
        Transform(m, 0.0f, -1.0f, 0.0f, bottom);
        width = Distance(right, left);
        height = Distance(top, bottom);
        // The translation of the inverse view is the eye's position, which lies over the centre of
        // the rectangle.
        x = camera->inverseView.m[12] - width * 0.5f;
        y = camera->inverseView.m[13] - height * 0.5f;
        const float up[3] = {top[0] - bottom[0], top[1] - bottom[1], top[2] - bottom[2]};
        const float length = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
        if (length > 0.0f) {
            // Rounding can push the quotient slightly past 1, where acos would give NaN.
            angle = std::acos(std::clamp(up[1] / length, -1.0f, 1.0f));
            // acos covers only half a turn, and the sign of x tells the halves apart: up (1, 0)
            // gives 90 degrees, up (-1, 0) gives 270.
            if (up[0] / length < 0.0f) angle = kTwoPi - angle;
            angle = angle / kTwoPi * 360.0f;
        }
    }
    GR_SetViewArea(x, y, width, height, angle);
    GR_SetMatrix(kGR_View, camera->view.m);
    Matrix44 projection = camera->projection;
    // Turns y over for the graphics layer by negating the second column. This is done on a copy,
    // so the camera's own projection and its inverses keep their direction.
    for (int row = 0; row < 4; ++row) projection.m[row * 4 + 1] = -projection.m[row * 4 + 1];
    GR_SetMatrix(kGR_Projection, projection.m);
}

void RunScript(const CCamera* camera, int32_t script)
{
    // -1 means no script, and without a hook nothing runs.
    if (script != -1 && s_cameras.hooks.runScript != nullptr) s_cameras.hooks.runScript(script, camera->id);
}

void CCamera_RunBeginScript(CCamera* camera)
{
    RunScript(camera, camera->beginScript);
}

void CCamera_RunEndScript(CCamera* camera)
{
    RunScript(camera, camera->endScript);
}

void CCamera_Update(CCamera* camera)
{
    // A script takes the place of following: with one set, the target is ignored.
    if (camera->updateScript != -1) {
        RunScript(camera, camera->updateScript);
    } else if (camera->target >= 0 && s_cameras.hooks.targetPosition != nullptr) {
        float tx, ty;
        if (s_cameras.hooks.targetPosition(camera->target, tx, ty)) {
            int32_t roomW = 0, roomH = 0;
            if (s_cameras.hooks.roomSize != nullptr) s_cameras.hooks.roomSize(roomW, roomH);
            // Whole coordinates, rounded down: 12.7 follows as 12 and -0.5 as -1.
            tx = std::floor(tx);
            ty = std::floor(ty);
            camera->viewX =
                Follow(camera->viewX, camera->viewWidth, tx, camera->borderX, float(roomW), camera->speedX);
            camera->viewY =
                Follow(camera->viewY, camera->viewHeight, ty, camera->borderY, float(roomH), camera->speedY);
            CCamera_Rebuild(camera);
        }
    }
    // Serves a script or other code that only marked the camera. After following, the mark is
    // already cleared, so the work is not done twice.
    if (camera->rebuildPending) CCamera_Rebuild(camera);
}

// Takes over what the camera shows: the matrices, rectangle and angle. The id, target, borders,
// speeds and scripts remain its own.
void CCamera_CopyFrom(CCamera* camera, const CCamera& other)
{
    camera->projection = other.projection;
    camera->view = other.view;
    camera->viewProjection = other.viewProjection;
    camera->inverseProjection = other.inverseProjection;
    camera->inverseView = other.inverseView;
    camera->inverseViewProjection = other.inverseViewProjection;
    camera->viewX = other.viewX;
    camera->viewY = other.viewY;
    camera->viewWidth = other.viewWidth;
    camera->viewHeight = other.viewHeight;
    camera->angle = other.angle;
}

CCamera* CCameraManager_CreateCamera()
{
    int32_t id;
    // Null when no id is free; callers have to check. The camera belongs to the manager, and the
    // returned pointer is borrowed.
    if (!TakeId(s_cameras.ids, s_cameras.cameras, id)) return nullptr;
    auto camera = std::make_unique<CCamera>();
    camera->id = id;
    return Append(std::move(camera));
}

CCamera* CCameraManager_CreateFromView(const RoomView* view)
{
    if (view == nullptr) return nullptr;
    CCamera* camera = CCameraManager_CreateCamera();
    if (camera == nullptr) return nullptr;
    camera->viewX = view->viewX;
    camera->viewY = view->viewY;
    camera->viewWidth = view->viewW;
    camera->viewHeight = view->viewH;
    camera->speedX = float(view->speedH);
    camera->speedY = float(view->speedV);
    camera->borderX = float(view->borderH);
    camera->borderY = float(view->borderV);
    camera->target = view->objectFollowing;
    // A new camera has no matrices for the view yet, so they are built at once, in the 2D form.
    CCamera_Build2D(camera, camera->viewX + camera->viewWidth * 0.5f, camera->viewY + camera->viewHeight * 0.5f);
    return camera;
}

CCamera* CCameraManager_Duplicate(int32_t id)
{
    const CCamera* source = CCameraManager_GetCamera(id);
    if (source == nullptr) return nullptr;
    const CCamera copy = *source;  // the append may move the list
    CCamera* camera = CCameraManager_CreateCamera();
    if (camera == nullptr) return nullptr;
    // The assignment overwrites the id as well. It has to be put back, or the list would hold two
    // cameras of one id and lose its order.
    const int32_t newId = camera->id;
    *camera = copy;
    camera->id = newId;
    // The setters work out the products, inverses and the 2D flag from the copied matrices. The
    // mark is cleared afterwards, so the duplicate starts with exactly the matrices the source
    // had.
    CCamera_SetViewMat(camera, copy.view.m);
    CCamera_SetProjMat(camera, copy.projection.m);
    camera->rebuildPending = false;
    return camera;
}

// Null for -1 or an unknown id. The pointer holds until that camera is destroyed or the list is
// replaced by a reset or a load, so keep the id rather than the pointer.
CCamera* CCameraManager_GetCamera(int32_t id)
{
    const int index = FindIndex(id);
    return index < 0 ? nullptr : s_cameras.cameras[size_t(index)].get();
}

CCamera* CCameraManager_GetActive()
{
    return s_cameras.active;
}

CCamera* CCameraManager_SetActive(int32_t id)
{
    // An id that names no camera leaves none active.
    s_cameras.active = CCameraManager_GetCamera(id);
    return s_cameras.active;
}

void CCameraManager_DestroyCamera(int32_t id)
{
    const int index = FindIndex(id);
    if (index < 0) return;
    // Both references go before the camera does: the comparison needs the live entry, and the
    // active pointer would otherwise be left pointing at freed memory.
    if (s_cameras.active == s_cameras.cameras[size_t(index)].get()) s_cameras.active = nullptr;
    if (s_cameras.viewCamera == id) s_cameras.viewCamera = -1;
    s_cameras.cameras.erase(s_cameras.cameras.begin() + index);
}

void CCameraManager_Reset()
{
    // The hooks connect the cameras to the rest of the program and are not game state, so they
    // outlive the reset. Cameras, counter, active pointer and view camera all start again.
    const CameraHooks hooks = s_cameras.hooks;
    s_cameras = CameraManager{};
    s_cameras.hooks = hooks;
}

int32_t CCameraManager_Count()
{
    return int32_t(s_cameras.cameras.size());
}

int32_t CCameraManager_NextId()
{
    // Added in 64 bits and limited, so a counter at INT32_MAX reports INT32_MAX instead of
    // overflowing.
    return int32_t(std::min<int64_t>(int64_t(s_cameras.ids.Last()) + 1, INT32_MAX));
}

void CCameraManager_Serialise(IBuffer* buffer)
{
    // The count has to match the entries written, so the view camera is taken off only if it still
    // exists.
    const bool withView = FindIndex(s_cameras.viewCamera) >= 0;
    WriteValue(buffer, eBuffer_S32, double(s_cameras.cameras.size() - (withView ? 1 : 0)));
    for (const auto& camera : s_cameras.cameras) {
        if (camera->id == s_cameras.viewCamera) continue;
        // Each camera is a flag, its id, 96 matrix floats, 9 further floats and 6 integers: 113
        // values, or 452 bytes at four each. ReadSection takes them in the same order, so a change
        // here needs the same change there.
        WriteValue(buffer, eBuffer_S32, 1.0);
        WriteValue(buffer, eBuffer_S32, double(camera->id));
        for (const Matrix44* m : {&camera->projection, &camera->view, &camera->viewProjection,
                                  &camera->inverseProjection, &camera->inverseView, &camera->inverseViewProjection})
            for (float f : m->m) WriteValue(buffer, eBuffer_F32, double(f));
        for (float f : {camera->viewX, camera->viewY, camera->viewWidth, camera->viewHeight, camera->speedX,
                        camera->speedY, camera->borderX, camera->borderY, camera->angle})
            WriteValue(buffer, eBuffer_F32, double(f));
        for (int32_t v : {camera->target, camera->beginScript, camera->endScript, camera->updateScript,
                          int32_t(camera->is2D), int32_t(camera->rebuildPending)})
            WriteValue(buffer, eBuffer_S32, double(v));
    }
}

bool CCameraManager_Deserialise(IBuffer* buffer)
{
    CameraSection section;
    const bool read = CCameraManager_ReadSection(buffer, section);
    // A failed read may leave some cameras in the section, so it is replaced by an empty one. The
    // counter keeps its last id, and the game goes on without cameras.
    if (!read) section = CameraSection{{}, s_cameras.ids.Last()};
    CCameraManager_InstallSection(section);
    return read;
}

// Fills the section without touching the live cameras, so the caller may still decide against
// installing it. After false the section may be partly filled.
bool CCameraManager_ReadSection(IBuffer* buffer, CameraSection& section)
{
    section.cameras.clear();
    int32_t count;
    if (!ReadS32(buffer, count) || count < 0) return false;
    // Each entry takes at least its flag: a count the buffer cannot hold is
    // refused before anything is made for it.
    if (int64_t(count) * 4 > int64_t(buffer->BytesLeft())) return false;
    // A camera without an id, or with one read before, gets a new id once
    // every id the section gives is known.
    CameraList unnumbered;
    for (int32_t i = 0; i < count; ++i) {
        int32_t present;
        if (!ReadS32(buffer, present)) return false;
        // An entry whose flag is not positive is the flag alone; no fields follow it.
        if (present <= 0) continue;
        auto camera = std::make_unique<CCamera>();
        bool ok = ReadS32(buffer, camera->id);
        for (Matrix44* m : {&camera->projection, &camera->view, &camera->viewProjection, &camera->inverseProjection,
                            &camera->inverseView, &camera->inverseViewProjection})
            for (float& f : m->m) ok = ok && ReadF32(buffer, f);
        for (float* f : {&camera->viewX, &camera->viewY, &camera->viewWidth, &camera->viewHeight, &camera->speedX,
                         &camera->speedY, &camera->borderX, &camera->borderY, &camera->angle})
            ok = ok && ReadF32(buffer, *f);
        // The two booleans travel as integers and are read into this array first, since the loop
        // fills 32-bit fields.
        int32_t flags[2] = {};
        for (int32_t* v : {&camera->target, &camera->beginScript, &camera->endScript, &camera->updateScript,
                           &flags[0], &flags[1]})
            ok = ok && ReadS32(buffer, *v);
        if (!ok) return false;
        camera->is2D = flags[0] > 0;
        camera->rebuildPending = flags[1] > 0;
        // Reading ids 3, 7 and 7 puts the first two in the list; the second 7 waits until the
        // counter stands at 7.
        if (camera->id == -1 || FindIndexIn(section.cameras, camera->id) >= 0) unnumbered.push_back(std::move(camera));
        else AppendTo(section.cameras, std::move(camera));
    }
    // The counter comes from the save alone: at its highest id, as a game
    // that made those cameras has it, whatever this one made before.
    IdCounter counter(0);
    // The list is sorted, so its last camera has the highest id. An empty list, or one with just
    // negative ids, starts the counter at -1.
    counter.Restart(section.cameras.empty() ? -1 : std::max(section.cameras.back()->id, -1));
    for (auto& camera : unnumbered) {
        if (!TakeId(counter, section.cameras, camera->id)) return false;
        AppendTo(section.cameras, std::move(camera));
    }
    // Every id past it is free: at the highest held, whatever the counter passed.
    section.lastId = std::max(counter.Last(), section.cameras.empty() ? -1 : section.cameras.back()->id);
    return true;
}

// Replacing the list destroys the old cameras, so pointers taken earlier are dead after this call.
// The section is emptied, while the hooks stay.
void CCameraManager_InstallSection(CameraSection& section)
{
    s_cameras.cameras = std::move(section.cameras);
    section.cameras.clear();
    s_cameras.ids.Restart(section.lastId);
    // The old active camera is gone with the list, so one has to be made active again after a
    // load.
    s_cameras.active = nullptr;
    s_cameras.viewCamera = -1;  // made again when next needed
}
