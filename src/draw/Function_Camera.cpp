// The camera and view builtins. Cameras are named by their ids; an unknown id
// is no error: setters change nothing and getters answer -1. The view
// builtins read and write the builtin view variables of the running room.
#include <cstdio>
#include <iterator>
#include <utility>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "draw/Camera_Class.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "gpu/GR_Surface.h"

namespace {

void ReportCount(const char* name)
{
    char message[96];
    // snprintf cuts a name too long for the buffer instead of writing past it.
    std::snprintf(message, sizeof(message), "%s() - wrong number of arguments", name);
    Error_ReportRuntime(message, false);
}

// The camera named by the first argument after the count is checked; null
// (the default result left in place) when the count is wrong or the id unknown.
CCamera* CameraArgument(const char* name, int wanted, int argc, RValue* argv)
{
    // The count must match exactly, so surplus arguments are refused as well as missing ones. This
    // case is reported, while an unknown id below stays silent; callers see null for both.
    if (argc != wanted) {
        ReportCount(name);
        return nullptr;
    }
    return CCameraManager_GetCamera(VVGetInt32(BuiltinArgs(argc, argv), 0));
}

void F_CameraCreate(RValue& result, CInstance*, CInstance*, int argc, RValue*)
{
    // The answer is set to -1 before anything can fail, so each early return leaves a defined
    // result. Most builtins below start the same way.
    RValue_SetReal(&result, -1.0);
    if (argc != 0) return Error_ReportRuntime("camera_create() - doesn't take any arguments", false);
    if (const CCamera* camera = CCameraManager_CreateCamera()) RValue_SetReal(&result, double(camera->id));
}

// camera_create_view(x, y, w, h [, angle, object, speed x, speed y, border x, border y])
void F_CameraCreateView(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    // Checked before a camera is made, so a call with too few arguments uses up no id. There is no
    // upper limit: arguments past the tenth are simply not read.
    if (argc < 4) return Error_ReportRuntime("camera_create_view() - must have at least 4 arguments", false);
    const BuiltinArgs args(argc, argv);
    // An argument counts as given when its index is below argc. A call with six arguments sets
    // angle and object, while both speeds stay -1 and both borders 0.
    auto optional = [&](int index, float fallback) { return index < argc ? VVGetFloat(args, index) : fallback; };
    CCamera* camera = CCameraManager_CreateCamera();
    if (camera == nullptr) return;  // the ids are spent
    camera->viewX = VVGetFloat(args, 0);
    camera->viewY = VVGetFloat(args, 1);
    camera->viewWidth = VVGetFloat(args, 2);
    camera->viewHeight = VVGetFloat(args, 3);
    camera->angle = optional(4, 0.0f);
    // Read as an integer and not through the float helper, because it is an object or instance
    // number; -1 stands when it is left out.
    camera->target = argc > 5 ? VVGetInt32(args, 5) : -1;
    camera->speedX = optional(6, -1.0f);
    camera->speedY = optional(7, -1.0f);
    camera->borderX = optional(8, 0.0f);
    camera->borderY = optional(9, 0.0f);
    // Runs after all fields are filled, as the matrices are made from them. The setters below only
    // mark the camera for a later rebuild.
    CCamera_Rebuild(camera);
    RValue_SetReal(&result, double(camera->id));
}

void F_CameraDestroy(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    // The camera is looked up first so that an unknown id does nothing. The pointer must not be
    // used after this call, and the result is -1 even on success.
    if (CCamera* camera = CameraArgument("camera_destroy", 1, argc, argv)) CCameraManager_DestroyCamera(camera->id);
}

void F_CameraApply(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    if (CCamera* camera = CameraArgument("camera_apply", 1, argc, argv)) CCamera_Apply(camera);
}

void F_CameraGetActive(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Having no active camera is a normal case here and answers -1, the same value as for an
    // unknown id.
    const CCamera* camera = CCameraManager_GetActive();
    RValue_SetReal(&result, camera != nullptr ? double(camera->id) : -1.0);
}

void F_CameraGetDefault(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The stored id is looked up again on each call, so if its camera has since been destroyed the
    // answer is -1 and not a stale id.
    const CCamera* camera = CCameraManager_GetCamera(g_DefaultCamera);
    RValue_SetReal(&result, camera != nullptr ? double(camera->id) : -1.0);
}

void F_CameraSetDefault(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const int32_t id = VVGetInt32(BuiltinArgs(argc, argv), 0);
    // Only the id of an existing camera is stored; with any other id the previous default stays.
    // The result is left untouched in both cases.
    if (CCameraManager_GetCamera(id) != nullptr) g_DefaultCamera = id;
}

// camera_set_view_mat and camera_set_proj_mat: the array's first 16 entries.
template <bool Projection>
void F_CameraSetMatrix(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const char* name = Projection ? "camera_set_proj_mat" : "camera_set_view_mat";
    RValue_SetReal(&result, -1.0);
    // Count and camera are settled before the array is looked at, so with an unknown id a bad
    // array raises no error.
    CCamera* camera = CameraArgument(name, 2, argc, argv);
    if (camera == nullptr) return;
    const RValue& array = BuiltinArgs(argc, argv)[1];
    char message[96];
    // Null means there is no row to read, which also covers a value that is not a usable array; it
    // has to be ruled out before the length is read.
    const RefArrayRow* row = Array_FirstRow(&array);
    if (row == nullptr) {
        std::snprintf(message, sizeof(message), "%s() - array invalid (has it been created properly?)", name);
        return Error_ReportRuntime(message, false);
    }
    // The length must be exactly 16: a row of 15 or of 17 entries is refused and the camera keeps
    // its matrix.
    if (row->length != 16) {
        std::snprintf(message, sizeof(message), "%s() - must be 16 entries in array", name);
        return Error_ReportRuntime(message, false);
    }
    float matrix[16];
    // Each element is wrapped as a one-argument list, so it goes through the same conversion as a
    // builtin's argument. The camera is handed the matrix only after all 16 are converted.
    for (int i = 0; i < 16; ++i) matrix[i] = VVGetFloat(BuiltinArgs(&row->elements[i]), 0);
    if (Projection) CCamera_SetProjMat(camera, matrix);
    else CCamera_SetViewMat(camera, matrix);
}

template <bool Projection>
void F_CameraGetMatrix(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // A script that passes an unknown id gets the number -1 back, not an array, so it should test
    // the result before indexing it.
    RValue_SetReal(&result, -1.0);
    const CCamera* camera =
        CameraArgument(Projection ? "camera_get_proj_mat" : "camera_get_view_mat", 1, argc, argv);
    if (camera == nullptr) return;
    const Matrix44& m = Projection ? camera->projection : camera->view;
    // The stored floats are widened to double, the type the array is built from, in the same order
    // as in the matrix, so the array can be passed back to the matching setter.
    double values[16];
    for (int i = 0; i < 16; ++i) values[i] = double(m.m[i]);
    // Lets go of the -1 placed above before the result becomes an array.
    RValue_Release(&result);
    Array_CreateFromReals(result, 16, values);
}

// Two fields set together; the rectangle's fields ask for a rebuild.
struct PairSetter {
    const char* name;
    float CCamera::*first;
    float CCamera::*second;
    bool rebuild;
};
// A row's position is the template number used at registration, so F_CameraSetPair<1> serves
// camera_set_view_size. Moving a row without changing those numbers would bind a script name to
// the wrong fields, and the compiler would not notice.
constexpr PairSetter kPairSetters[] = {
    {"camera_set_view_pos", &CCamera::viewX, &CCamera::viewY, true},
    {"camera_set_view_size", &CCamera::viewWidth, &CCamera::viewHeight, true},
    {"camera_set_view_speed", &CCamera::speedX, &CCamera::speedY, false},
    {"camera_set_view_border", &CCamera::borderX, &CCamera::borderY, false},
};

// The row is a template parameter and not an argument, because the registered function has a fixed
// signature with no room for one; each row thus becomes a function of its own.
template <int I>
void F_CameraSetPair(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const PairSetter& s = kPairSetters[I];
    RValue_SetReal(&result, -1.0);
    CCamera* camera = CameraArgument(s.name, 3, argc, argv);
    if (camera == nullptr) return;
    const BuiltinArgs args(argc, argv);
    // Argument 0 is the camera id, so the values start at 1: camera_set_view_size(id, 320, 180)
    // stores 320 as width and 180 as height.
    camera->*s.first = VVGetFloat(args, 1);
    camera->*s.second = VVGetFloat(args, 2);
    // Only a mark is left here; the matrices are not recomputed in this call. Speed and border
    // leave the mark as it was.
    if (s.rebuild) camera->rebuildPending = true;
}

void F_CameraSetViewAngle(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    CCamera* camera = CameraArgument("camera_set_view_angle", 2, argc, argv);
    if (camera == nullptr) return;
    camera->angle = VVGetFloat(BuiltinArgs(argc, argv), 1);
    // The angle is part of what the view is built from, so it asks for a rebuild just as position
    // and size do.
    camera->rebuildPending = true;
}

// Setter and getter share one row, so both names refer to the same field.
struct IntField {
    const char* setName;
    const char* getName;
    int32_t CCamera::*field;
};
// As with the pairs, the position is the template number: 3 is the view target in both directions.
constexpr IntField kIntFields[] = {
    {"camera_set_update_script", "camera_get_update_script", &CCamera::updateScript},
    {"camera_set_begin_script", "camera_get_begin_script", &CCamera::beginScript},
    {"camera_set_end_script", "camera_get_end_script", &CCamera::endScript},
    {"camera_set_view_target", "camera_get_view_target", &CCamera::target},
};

template <int I>
void F_CameraSetInt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    // No rebuild is asked for, since scripts and target are not part of the view rectangle or its
    // angle.
    if (CCamera* camera = CameraArgument(kIntFields[I].setName, 2, argc, argv))
        camera->*kIntFields[I].field = VVGetInt32(BuiltinArgs(argc, argv), 1);
}

template <int I>
void F_CameraGetInt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    // A stored -1, such as the target of a camera created without one, looks the same to the
    // script as an unknown camera.
    if (const CCamera* camera = CameraArgument(kIntFields[I].getName, 1, argc, argv))
        RValue_SetReal(&result, double(camera->*kIntFields[I].field));
}

struct FloatField {
    const char* name;
    float CCamera::*field;
};
// Registration walks this whole table, so a new row becomes a builtin without further changes.
constexpr FloatField kFloatGetters[] = {
    {"camera_get_view_x", &CCamera::viewX},         {"camera_get_view_y", &CCamera::viewY},
    {"camera_get_view_width", &CCamera::viewWidth}, {"camera_get_view_height", &CCamera::viewHeight},
    {"camera_get_view_speed_x", &CCamera::speedX},  {"camera_get_view_speed_y", &CCamera::speedY},
    {"camera_get_view_border_x", &CCamera::borderX}, {"camera_get_view_border_y", &CCamera::borderY},
    {"camera_get_view_angle", &CCamera::angle},
};

template <int I>
void F_CameraGetFloat(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    if (const CCamera* camera = CameraArgument(kFloatGetters[I].name, 1, argc, argv))
        RValue_SetReal(&result, double(camera->*kFloatGetters[I].field));
}

// The view builtins go through the view variables, view index as array
// index (outside 0 to 7: view 0).
struct ViewAccess {
    const char* getName;
    const char* setName;
    const char* variable;
};
constexpr ViewAccess kViewAccess[] = {
    {"view_get_camera", "view_set_camera", "view_camera"},
    {"view_get_visible", "view_set_visible", "view_visible"},
    {"view_get_xport", "view_set_xport", "view_xport"},
    {"view_get_yport", "view_set_yport", "view_yport"},
    {"view_get_wport", "view_set_wport", "view_wport"},
    {"view_get_hport", "view_set_hport", "view_hport"},
    {"view_get_surface_id", "view_set_surface_id", "view_surface_id"},
};

int32_t ViewIndex(const BuiltinArgs& args)
{
    const int32_t view = VVGetInt32(args, 0);
    // Out-of-range values do not go to the nearest end: 8 gives view 0, not view 7, and so does
    // -1.
    return view >= 0 && view < 8 ? view : 0;
}

template <int I>
void F_ViewGet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The variable is found by name on every call. If there is none, the result stays as the
    // caller passed it.
    const int position = Variable_BuiltInFind(kViewAccess[I].variable);
    if (position < 0) return;
    // The instance is null because these variables belong to the room's views and not to an
    // instance.
    Variable_BuiltInEntry(position).getter(nullptr, ViewIndex(BuiltinArgs(argc, argv)), &result);
}

template <int I>
void F_ViewSet(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const int position = Variable_BuiltInFind(kViewAccess[I].variable);
    // A variable without a setter is read-only, so the call is ignored without an error.
    if (position < 0 || Variable_BuiltInEntry(position).setter == nullptr) return;
    const BuiltinArgs args(argc, argv);
    RValue value;
    // The argument is converted to a real first, so the variable's setter receives a number
    // whatever type the script passed.
    RValue_SetReal(&value, VVGetReal(args, 1));
    Variable_BuiltInEntry(position).setter(nullptr, ViewIndex(args), &value);
}

// The fold makes one Function_Add call per index. A plain loop would not do, since
// F_CameraGetFloat<I> needs its number at compile time.
template <int... I>
void AddFloatGetters(std::integer_sequence<int, I...>)
{
    (Function_Add(kFloatGetters[I].name, F_CameraGetFloat<I>, 1, 0), ...);
}

template <int... I>
void AddViewBuiltins(std::integer_sequence<int, I...>)
{
    (Function_Add(kViewAccess[I].getName, F_ViewGet<I>, 1, 0), ...);
    (Function_Add(kViewAccess[I].setName, F_ViewSet<I>, 2, 0), ...);
}

} // namespace

void Camera_RegisterFunctions()
{
    // Passes the function itself, for the surface code to call later; nothing is set up at this
    // point.
    Surface_SetViewSetup(Camera_SetupView);
    Function_Add("camera_create", F_CameraCreate, 0, 0);
    // The third number is the argument count. Here it is 4, the minimum, although up to ten are
    // read.
    Function_Add("camera_create_view", F_CameraCreateView, 4, 0);
    Function_Add("camera_destroy", F_CameraDestroy, 1, 0);
    Function_Add("camera_apply", F_CameraApply, 1, 0);
    Function_Add("camera_get_active", F_CameraGetActive, 0, 0);
    Function_Add("camera_get_default", F_CameraGetDefault, 0, 0);
    Function_Add("camera_set_default", F_CameraSetDefault, 1, 0);
    Function_Add("camera_set_view_mat", F_CameraSetMatrix<false>, 2, 0);
    Function_Add("camera_set_proj_mat", F_CameraSetMatrix<true>, 2, 0);
    Function_Add("camera_set_update_script", F_CameraSetInt<0>, 2, 0);
    Function_Add("camera_set_begin_script", F_CameraSetInt<1>, 2, 0);
    Function_Add("camera_set_end_script", F_CameraSetInt<2>, 2, 0);
    Function_Add("camera_set_view_pos", F_CameraSetPair<0>, 3, 0);
    Function_Add("camera_set_view_size", F_CameraSetPair<1>, 3, 0);
    Function_Add("camera_set_view_speed", F_CameraSetPair<2>, 3, 0);
    Function_Add("camera_set_view_border", F_CameraSetPair<3>, 3, 0);
    Function_Add("camera_set_view_angle", F_CameraSetViewAngle, 2, 0);
    Function_Add("camera_set_view_target", F_CameraSetInt<3>, 2, 0);
    Function_Add("camera_get_view_mat", F_CameraGetMatrix<false>, 1, 0);
    Function_Add("camera_get_proj_mat", F_CameraGetMatrix<true>, 1, 0);
    Function_Add("camera_get_update_script", F_CameraGetInt<0>, 1, 0);
    Function_Add("camera_get_begin_script", F_CameraGetInt<1>, 1, 0);
    Function_Add("camera_get_end_script", F_CameraGetInt<2>, 1, 0);
    // The sequence runs from 0 to the table's size less one, so its length follows the table by
    // itself.
    AddFloatGetters(std::make_integer_sequence<int, int(std::size(kFloatGetters))>{});
    Function_Add("camera_get_view_target", F_CameraGetInt<3>, 1, 0);
    AddViewBuiltins(std::make_integer_sequence<int, int(std::size(kViewAccess))>{});
}
