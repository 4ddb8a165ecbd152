// Cameras: following a target by the border, room and speed rules, the view
// area a 2D camera shows, ids that only grow, and the camera section of a
// saved game read back whole, the id counter moved past every loaded id.
#include <gtest/gtest.h>

#include <climits>

#include "CameraSection.h"
#include "support/IdRangeEnd.h"
#include "data/IBuffer.h"
#include "draw/Camera_Class.h"
#include "draw/Room_View.h"
#include "gpu/GR_Frame.h"
#include "world/Room_Class.h"

namespace {

// What the target hook reports. With exists false the hook still writes x and y but returns false,
// which stands for an instance that is gone.
struct Target {
    float x = 0.0f, y = 0.0f;
    bool exists = true;
};
Target s_target;
// The hooks' lambdas capture nothing, so they read the target above and these room sizes from file
// scope. Setting them before an update is enough to change what the camera sees.
int32_t s_roomWidth = 2000, s_roomHeight = 2000;

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager is shared by the whole program. The reset also restarts the ids, which lets
        // the tests name their cameras as 0, 1, 2 and so on.
        CCameraManager_Reset();
        CameraHooks hooks;
        hooks.roomSize = [](int32_t& w, int32_t& h) {
            w = s_roomWidth;
            h = s_roomHeight;
            return true;
        };
        hooks.targetPosition = [](int32_t, float& x, float& y) {
            x = s_target.x;
            y = s_target.y;
            return s_target.exists;
        };
        Camera_SetHooks(hooks);
        s_target = Target{};
        s_roomWidth = s_roomHeight = 2000;
    }
    void TearDown() override
    {
        CCameraManager_Reset();
        // Default hooks replace the ones reading this file's variables, so later tests don't
        // follow this target.
        Camera_SetHooks(CameraHooks());
    }
};

TEST_F(CameraTest, AFollowingViewKeepsItsTargetInsideItsBorders)
{
    // A speed of -1 sets no limit. The view is 640 wide, so a target at 620 with a border of 32
    // needs 620 + 32 - 640 = 12, and a border of 320 gives 1000 - 320 = 680. In a 600 wide room
    // the right limit, 600 - 640 = -40, wins over the left limit of 0.
    struct Case {
        const char* name;
        float start, border, speed, target;
        int32_t roomWidth;
        bool exists;
        float expected;
    } cases[] = {
        {"inside the border stays", 0, 32, -1, 100.7f, 2000, true, 0},
        {"past the right border", 0, 32, -1, 620, 2000, true, 12},
        {"the speed limits the move", 0, 32, 5, 620, 2000, true, 5},
        {"a border of half the view centres", 0, 320, -1, 1000, 2000, true, 680},
        {"a view wider than the room ends left of it", 0, 32, -1, 100, 600, true, -40},
        {"no live instance leaves it", 300, 32, -1, 0, 2000, false, 300},
    };
    for (const Case& c : cases) {
        // Cameras from earlier cases stay in the manager; each case updates its own through the
        // pointer.
        CCamera* camera = CCameraManager_CreateCamera();
        camera->viewWidth = 640;
        camera->viewHeight = 480;
        camera->viewX = c.start;
        camera->borderX = camera->borderY = c.border;
        camera->speedX = camera->speedY = c.speed;
        camera->target = 3;
        s_target = {c.target, 240, c.exists};
        s_roomWidth = c.roomWidth;
        CCamera_Update(camera);
        EXPECT_EQ(camera->viewX, c.expected) << c.name;
        // No rebuild may be left waiting after an update, whether the view moved or stayed.
        EXPECT_FALSE(camera->rebuildPending) << c.name;
    }
}

TEST_F(CameraTest, ANewCameraAndOneMadeFromAView)
{
    CCamera* plain = CCameraManager_CreateCamera();
    EXPECT_EQ(plain->id, 0);
    EXPECT_TRUE(plain->is2D);
    EXPECT_EQ(plain->target, -1);
    EXPECT_EQ(plain->viewProjection.m[0], 0.0f) << "zero until a matrix is set";

    RoomView view;
    view.viewX = 100;
    view.viewY = 50;
    view.viewW = 640;
    view.viewH = 480;
    CCamera* camera = CCameraManager_CreateFromView(&view);
    EXPECT_EQ(camera->id, 1);
    EXPECT_TRUE(camera->is2D);
    CCamera_Apply(camera);
    // The left and top edges lie one unit outside the view, 100 - 1 = 99 and 50 - 1 = 49, while
    // the right and bottom are the plain sums 100 + 640 and 50 + 480.
    const GR_IntRect area = GR_GetViewArea();
    EXPECT_EQ(area.left, 99);
    EXPECT_EQ(area.top, 49);
    EXPECT_EQ(area.right, 740);
    EXPECT_EQ(area.bottom, 530);

    // Ids only grow.
    CCameraManager_DestroyCamera(1);
    EXPECT_EQ(CCameraManager_GetCamera(1), nullptr);
    EXPECT_EQ(CCameraManager_CreateCamera()->id, 2);
    CCameraManager_SetActive(2);
    CCameraManager_DestroyCamera(2);
    // Destroying the active camera must leave none active, not a pointer to the destroyed one.
    EXPECT_EQ(CCameraManager_GetActive(), nullptr);
}

TEST_F(CameraTest, TheSavedSectionReadsBackAndLaterIdsStayNew)
{
    // Ids 0 to 3 are made and 1 is destroyed, so three cameras remain with 3 as the highest id. A
    // counter restored from the count would hand out 3 again; the right next id is 4.
    for (int i = 0; i < 4; ++i) CCameraManager_CreateCamera();
    CCameraManager_DestroyCamera(1);
    CCamera* moved = CCameraManager_GetCamera(3);
    moved->viewX = 12.5f;
    moved->target = 100042;
    moved->endScript = 7;
    // A scale of 2 with a translation of 5 and 6. The inverse moves x by -5 / 2 = -2.5, which is
    // checked after the load.
    const float view[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    CCamera_SetViewMat(moved, view);

    Buffer_Standard buffer(1, eBuffer_Grow, 1);
    CCameraManager_Serialise(&buffer);
    EXPECT_EQ(buffer.m_usedSize, 4 + 3 * (4 + kCameraRecordSize));

    CCameraManager_Reset();
    buffer.Seek(eBuffer_SeekStart, 0);  // one position serves writes and reads
    ASSERT_TRUE(CCameraManager_Deserialise(&buffer));
    ASSERT_EQ(CCameraManager_Count(), 3);
    // Looked up again because the reset dropped the camera that moved points to.
    const CCamera* back = CCameraManager_GetCamera(3);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->viewX, 12.5f);
    EXPECT_EQ(back->target, 100042);
    EXPECT_EQ(back->endScript, 7);
    EXPECT_EQ(back->inverseView.m[12], -2.5f);
    EXPECT_EQ(CCameraManager_CreateCamera()->id, 4) << "past the highest loaded id";

    // A section cut short loads nothing.
    Buffer_Standard cut(1, eBuffer_Grow, 1);
    CCameraManager_Serialise(&cut);
    // Only the last record loses bytes. The cameras read before it, and those held before the
    // load, must be gone too, hence the count of 0.
    cut.m_usedSize -= 10;
    cut.Seek(eBuffer_SeekStart, 0);
    EXPECT_FALSE(CCameraManager_Deserialise(&cut));
    EXPECT_EQ(CCameraManager_Count(), 0);
    Buffer_Standard huge(1, eBuffer_Grow, 1);
    RValue count;
    // A count of a billion with no records behind it must fail the load.
    RValue_SetReal(&count, 1e9);
    huge.Write(eBuffer_S32, &count);
    huge.Seek(eBuffer_SeekStart, 0);
    EXPECT_FALSE(CCameraManager_Deserialise(&huge));
}

// Saved ids anywhere in the range load; a camera without an id, or with one
// read before, takes the next id, and past the end of the range the lowest
// one no camera holds. New cameras go on the same way.
TEST_F(CameraTest, SavedIdsUpToTheEndOfTheRangeLoad)
{
    // The loaded ids are checked as a set, so their order doesn't tell which camera got which id.
    // In the short range, ids run from 0 to 4: the load takes 4, 0 and 1, two new cameras get 2
    // and 3, and the sixth finds nothing free.
    struct Case {
        const char* label;
        std::vector<int32_t> ids;
        std::vector<int32_t> loaded;
        std::vector<int32_t> next;  // the ids of the cameras made after the load; -1 for none made
        int32_t end = INT_MAX;
    } cases[] = {
        {"the last id", {INT_MAX}, {INT_MAX}, {0, 1}},
        {"the last id after others", {0, 4, INT_MAX}, {0, 4, INT_MAX}, {1, 2}},
        {"no id takes the last", {INT_MAX - 1, -1}, {INT_MAX - 1, INT_MAX}, {0}},
        {"an id given twice at the end", {INT_MAX, INT_MAX, 0}, {INT_MAX, 0, 1}, {2}},
        {"the id before the last", {INT_MAX - 1}, {INT_MAX - 1}, {INT_MAX, 0}},
        {"no id after a low one", {5, -1}, {5, 6}, {7}},
        {"the free ids of a short range", {4, 4, 0}, {4, 0, 1}, {2, 3, -1}, 4},
    };
    for (const Case& c : cases) {
        // Building the section resets the manager, which clears away the cameras of the case
        // before.
        const std::vector<uint8_t> section = CameraSection_WithIds(c.ids);
        // These hold ids 0 to 2 before the load. The load must replace them, or the count below
        // would be too high.
        for (int i = 0; i < 3; ++i) CCameraManager_CreateCamera();
        // Lasts to the end of the loop body, so the same range end governs the load and the
        // cameras made after it.
        const IdRangeEndScope end(c.end);
        EXPECT_TRUE(CameraSection_Load(section)) << c.label;
        EXPECT_EQ(CCameraManager_Count(), int32_t(c.loaded.size())) << c.label;
        for (int32_t id : c.loaded) EXPECT_NE(CCameraManager_GetCamera(id), nullptr) << c.label << ": " << id;
        for (int32_t id : c.next) {
            const CCamera* made = CCameraManager_CreateCamera();
            EXPECT_EQ(made != nullptr ? made->id : -1, id) << c.label;
        }
    }
}

} // namespace
