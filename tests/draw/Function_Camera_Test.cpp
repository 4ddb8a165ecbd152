// The camera and view builtins: new cameras and their defaults, setters and
// getters over ids (unknown ids answering -1), rebuilds left pending until the
// camera is applied, matrices checked as arrays of 16, the default and active
// cameras, update scripts run with the camera's id, and the view builtins over
// the running room's views.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CameraSection.h"
#include "code/Code_Error.h"
#include "code/Variable_BuiltIn.h"
#include "../gpu/NullDeviceScope.h"
#include "draw/Camera_Class.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "foundation/RefArray.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/IdRangeEnd.h"
#include "world/Room_Main.h"

namespace {

std::vector<std::pair<int32_t, int32_t>> s_scriptsRun;

class CameraBuiltins : public testing::Test {
protected:
    void SetUp() override
    {
        Builtins_RegisterAll();
        CCameraManager_Reset();
        g_DefaultCamera = -1;
        CameraHooks hooks;
        hooks.runScript = [](int32_t script, int32_t camera) { s_scriptsRun.push_back({script, camera}); };
        Camera_SetHooks(hooks);
        s_scriptsRun.clear();
    }
    void TearDown() override
    {
        CCameraManager_Reset();
        Camera_SetHooks(CameraHooks());
        g_DefaultCamera = -1;
        Function_Free();
    }
    ErrorCapture m_errors;
};

double Call(const char* name, std::vector<double> args = {})
{
    return CallForReal(name, args);
}

TEST_F(CameraBuiltins, NewCamerasAndTheirFields)
{
    const double plain = Call("camera_create");
    const double view = Call("camera_create_view", {0, 0, 640, 480});
    EXPECT_EQ(plain, 0.0);
    EXPECT_EQ(view, 1.0);
    struct Case {
        const char* getter;
        double id;
        double expected;
    } cases[] = {
        {"camera_get_view_width", plain, 0},     {"camera_get_view_target", plain, -1},
        {"camera_get_update_script", plain, -1}, {"camera_get_view_speed_x", plain, 0},
        {"camera_get_view_width", view, 640},    {"camera_get_view_height", view, 480},
        {"camera_get_view_speed_x", view, -1},   {"camera_get_view_speed_y", view, -1},
        {"camera_get_view_border_x", view, 0},   {"camera_get_view_angle", view, 0},
        {"camera_get_view_target", view, -1},    {"camera_get_view_x", 99, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.getter, {c.id}), c.expected) << c.getter << " of " << c.id;

    // The view camera's matrices are built around the centre of its rectangle.
    const CCamera* camera = CCameraManager_GetCamera(1);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->is2D);
    EXPECT_FLOAT_EQ(camera->inverseView.m[12], 320.0f);
    EXPECT_FLOAT_EQ(camera->inverseView.m[13], 240.0f);
    EXPECT_FLOAT_EQ(camera->inverseView.m[14], -16000.0f);

    Call("camera_create", {1});
    Call("camera_create_view", {0, 0, 10});
    EXPECT_NE(m_errors.Take().find("camera_create() - doesn't take any arguments"), std::string::npos);
    EXPECT_EQ(CCameraManager_Count(), 2);
}

// Past the last id a camera takes the lowest id no camera holds. Only with
// every id held is none made: the builtins answer -1, and a surface target's
// view set-up keeps the view it had, with a runtime error.
TEST_F(CameraBuiltins, OnlyWithEveryIdHeldIsNoCameraMade)
{
    ASSERT_TRUE(CameraSection_Load(CameraSection_WithIds({1, INT_MAX})));
    EXPECT_EQ(Call("camera_create"), 0.0);
    EXPECT_EQ(Call("camera_create_view", {0, 0, 640, 480}), 2.0);

    const IdRangeEndScope end(2);  // ids 0 to 2, each held
    EXPECT_EQ(Call("camera_create"), -1.0);
    EXPECT_EQ(Call("camera_create_view", {0, 0, 640, 480}), -1.0);
    const float view[5] = {0, 0, 320, 240, 0};
    Camera_SetupView(view);
    EXPECT_NE(m_errors.Take().find("every camera id is held"), std::string::npos);
    EXPECT_EQ(CCameraManager_Count(), 4);
}

// The camera the surface targets' view set-ups go through is the runner's: a
// save leaves it out, and after a load a camera of the game's that has its
// old id stays the game's, untouched by the next set-up.
TEST_F(CameraBuiltins, TheViewCameraIsTheRunnersAndNoSaveHoldsIt)
{
    NullDeviceScope device;
    GR_State_Init();
    const std::vector<uint8_t> section = CameraSection_WithIds({0});
    const float view[5] = {0, 0, 32, 16, 0};
    Camera_SetupView(view);
    ASSERT_NE(CCameraManager_GetActive(), nullptr);
    ASSERT_EQ(CCameraManager_GetActive()->id, 0);

    ASSERT_TRUE(CameraSection_Load(section));
    CCameraManager_GetCamera(0)->viewX = 77;
    Camera_SetupView(view);
    EXPECT_EQ(CCameraManager_GetCamera(0)->viewX, 77.0f);
    EXPECT_EQ(CCameraManager_Count(), 2);
    Buffer_Standard saved(1, eBuffer_Grow, 1);
    CCameraManager_Serialise(&saved);
    EXPECT_EQ(saved.m_usedSize, 4 + (4 + kCameraRecordSize)) << "the game's camera alone";

    // A view camera the game destroys is made again: its id, once a camera of
    // the game's takes it, stays the game's.
    const int32_t viewId = CCameraManager_GetActive()->id;
    Call("camera_destroy", {double(viewId)});
    const IdRangeEndScope end(viewId);
    ASSERT_EQ(Call("camera_create_view", {55, 0, 32, 16}), double(viewId));
    Camera_SetupView(view);
    EXPECT_EQ(CCameraManager_GetCamera(viewId)->viewX, 55.0f);
    EXPECT_NE(m_errors.Take().find("every camera id is held"), std::string::npos);
}

TEST_F(CameraBuiltins, SettersRebuildOnlyWhenApplied)
{
    const double id = Call("camera_create_view", {0, 0, 640, 480});
    CCamera* camera = CCameraManager_GetCamera(int32_t(id));
    const Matrix44 before = camera->view;
    Call("camera_set_view_pos", {id, 100, 50});
    Call("camera_set_view_speed", {id, 4, 5});
    Call("camera_set_view_border", {id, 32, 16});
    Call("camera_set_view_target", {id, 100001});
    Call("camera_set_end_script", {id, 3});
    EXPECT_EQ(Call("camera_get_view_x", {id}), 100.0);
    EXPECT_EQ(Call("camera_get_view_speed_y", {id}), 5.0);
    EXPECT_EQ(Call("camera_get_view_border_x", {id}), 32.0);
    EXPECT_EQ(Call("camera_get_view_target", {id}), 100001.0);
    EXPECT_EQ(Call("camera_get_end_script", {id}), 3.0);
    EXPECT_TRUE(camera->rebuildPending);
    EXPECT_EQ(std::memcmp(&before, &camera->view, sizeof(before)), 0);
    Call("camera_apply", {id});
    EXPECT_FALSE(camera->rebuildPending);
    EXPECT_FLOAT_EQ(camera->inverseView.m[12], 420.0f);

    // Wrong counts are reported and change nothing; unknown ids change nothing.
    EXPECT_EQ(Call("camera_set_view_pos", {id, 1}), -1.0);
    EXPECT_NE(m_errors.Take().find("camera_set_view_pos() - wrong number of arguments"), std::string::npos);
    EXPECT_EQ(Call("camera_set_view_pos", {77, 1, 2}), -1.0);
    EXPECT_TRUE(m_errors.Empty());
    EXPECT_EQ(Call("camera_get_view_x", {id}), 100.0);
}

TEST_F(CameraBuiltins, MatricesGoInAndOutAsSixteenReals)
{
    const double id = Call("camera_create");
    std::vector<double> scaled(16, 0.0);
    for (int i : {0, 5, 10, 15}) scaled[size_t(i)] = 2.0;
    CallBuiltin("camera_set_proj_mat", {MakeReal(id), MakeRealArray(scaled)});
    RValue result = CallBuiltin("camera_get_proj_mat", {MakeReal(id)});
    ASSERT_EQ(RValue_Kind(&result), VALUE_ARRAY);
    ASSERT_EQ(result.pRefArray->rows[0].length, 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(result.pRefArray->rows[0].elements[i].val, scaled[size_t(i)]) << i;
    RValue_Release(&result);
    // The inverse follows the matrix.
    EXPECT_FLOAT_EQ(CCameraManager_GetCamera(int32_t(id))->inverseProjection.m[0], 0.5f);

    CallBuiltin("camera_set_view_mat", {MakeReal(id), MakeRealArray({1, 2, 3})});
    EXPECT_NE(m_errors.Take().find("camera_set_view_mat() - must be 16 entries in array"), std::string::npos);
    CallBuiltin("camera_set_proj_mat", {MakeReal(id), MakeReal(4)});
    EXPECT_NE(m_errors.Take().find("camera_set_proj_mat() - array invalid (has it been created properly?)"),
              std::string::npos);
    EXPECT_FLOAT_EQ(CCameraManager_GetCamera(int32_t(id))->projection.m[0], 2.0f);
}

TEST_F(CameraBuiltins, DefaultActiveAndUpdateScripts)
{
    const double a = Call("camera_create"), b = Call("camera_create");
    EXPECT_EQ(Call("camera_get_default"), -1.0);
    Call("camera_set_default", {b});
    Call("camera_set_default", {55});
    EXPECT_EQ(Call("camera_get_default"), b);

    CCameraManager_SetActive(int32_t(a));
    EXPECT_EQ(Call("camera_get_active"), a);
    Call("camera_destroy", {a});
    EXPECT_EQ(Call("camera_get_active"), -1.0);
    EXPECT_EQ(Call("camera_create"), 2.0);  // ids never come back

    Call("camera_set_update_script", {b, 7});
    CCamera_Update(CCameraManager_GetCamera(int32_t(b)));
    ASSERT_EQ(s_scriptsRun.size(), 1u);
    EXPECT_EQ(s_scriptsRun[0], std::make_pair(7, int32_t(b)));
}

TEST_F(CameraBuiltins, ViewBuiltinsReadAndWriteTheRoomsViews)
{
    Variable_Init();
    Run_Room = Room_Construct();
    Call("view_set_xport", {3, 40});
    Call("view_set_camera", {9, 12});  // past the last view: view 0
    Call("view_set_visible", {2, 1});
    EXPECT_EQ(Run_Room->m_Views[3].portX, 40);
    EXPECT_EQ(Run_Room->m_Views[0].cameraId, 12);
    EXPECT_TRUE(Run_Room->m_Views[2].visible);
    EXPECT_EQ(Call("view_get_xport", {3}), 40.0);
    EXPECT_EQ(Call("view_get_camera", {-1}), 12.0);
    EXPECT_EQ(Call("view_get_hport", {1}), double(Run_Room->m_Views[1].portH));
    Room_Destroy(Run_Room);
    Run_Room = nullptr;
    Variable_BuiltInFree();
}

TEST_F(CameraBuiltins, SurfaceTargetsSetTheirViewUpThroughTheViewCameraInTheNewerModel)
{
    NullDeviceScope device;
    GR_Texture_ResetTable();
    GR_State_Init();
    GR_SetViewport(0, 0, 640, 480);
    GR_D3D_SetViewProjection(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    const bool saved = g_NewerRuntimeModel;
    for (bool newer : {false, true}) {
        SCOPED_TRACE(newer ? "newer model" : "older model");
        g_NewerRuntimeModel = newer;
        CCameraManager_SetActive(-1);
        const int32_t surface = Surface_Create(32, 16, -1);
        ASSERT_TRUE(Surface_SetTarget(0, surface));
        const CCamera* active = CCameraManager_GetActive();
        const GR_IntRect area = GR_GetViewArea();
        EXPECT_NEAR(area.right - area.left, 32, 1) << "the surface's rectangle either way";
        if (!newer) {
            EXPECT_EQ(active, nullptr) << "no camera takes part";
        } else {
            ASSERT_NE(active, nullptr);
            EXPECT_EQ(active->viewWidth, 32.0f);
            EXPECT_EQ(active->viewHeight, 16.0f);
        }
        ASSERT_TRUE(Surface_ResetTarget());
        if (newer) {
            active = CCameraManager_GetActive();
            ASSERT_NE(active, nullptr);
            EXPECT_EQ(active->viewWidth, 640.0f) << "the reset sets up the view it gives back the same way";
        }
        Surface_Free(surface, true);
    }
    g_NewerRuntimeModel = saved;
    GR_Texture_FreeAll();
}

}  // namespace
