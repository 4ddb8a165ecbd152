// Time lines: moments kept in step order, the TMLN chunk, the builtins that
// edit them, and the pass that performs the moments an instance passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "foundation/ByteReader.h"
#include "foundation/Shell_Services.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/CompiledCodeScope.h"
#include "support/ErrorCapture.h"
#include "support/FormWriter.h"
#include "support/WorldBuilder.h"
#include "world/Event_Passes.h"
#include "world/TimeLine_Class.h"
#include "world/TimeLine_Main.h"

namespace {

// Reads the moments by index and does not sort them, so the result shows the order the time line
// itself keeps.
std::vector<int32_t> Times(const CTimeLine& timeLine)
{
    std::vector<int32_t> times;
    for (int32_t k = 0; k < timeLine.GetMomentCount(); ++k) times.push_back(timeLine.GetMomentTime(k));
    return times;
}

TEST(TimeLine, MomentsStayInStepOrder)
{
    CTimeLine timeLine;
    for (int32_t step : {30, 10, 20}) timeLine.AddMomentScript(step, step / 10);
    // Step 20 already has a moment, so this adds no second one and leaves its script at 2.
    // SetMomentScript below is what replaces it.
    timeLine.AddMomentScript(20, 9);
    EXPECT_EQ(Times(timeLine), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(timeLine.GetMoment(1)->script, 2);
    timeLine.SetMomentScript(20, 7);
    EXPECT_EQ(timeLine.GetMoment(1)->script, 7);

    struct Case {
        // Both searches include an exact match, and the indices refer to steps 10, 20, 30.
        // Position 25 gives first 2 (step 30) and last 1 (step 20); 31 is past the end, so first
        // equals the count, 3; 5 is before the start, so last is -1.
        double position;
        int32_t first, last;
    } cases[] = {{25, 2, 1}, {31, 3, 2}, {5, 0, -1}, {10, 0, 0}, {30, 2, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(timeLine.FirstMomentFrom(c.position), c.first) << c.position;
        EXPECT_EQ(timeLine.LastMomentUpTo(c.position), c.last) << c.position;
    }
    // No moment lies at step 15, so this changes nothing.
    timeLine.DeleteMoment(15);
    timeLine.DeleteMoment(20);
    EXPECT_EQ(Times(timeLine), (std::vector<int32_t>{10, 30}));
    EXPECT_EQ(timeLine.GetMomentTime(5), 0);
    EXPECT_EQ(timeLine.GetMoment(-1), nullptr);
    timeLine.Clear();
    // An empty time line gives first 0 and last -1, so a walk from first to last covers nothing.
    EXPECT_EQ(timeLine.FirstMomentFrom(3), 0);
    EXPECT_EQ(timeLine.LastMomentUpTo(3), -1);
}

// One performed moment as its code saw it: the instance and the current event's object, type and
// number.
struct Seen {
    int32_t id, object, type, number;
    bool operator==(const Seen&) const = default;
};
std::vector<Seen> s_seen;

void fsl_note(CInstance* self, CInstance*)
{
    // The globals are read while the moment runs, so the pass has to set them before it calls the
    // code.
    s_seen.push_back({self->id, g_CurrentEventObject, g_CurrentEventType, g_CurrentEventNumber});
}

// Moves its own time line back to step 1 the first time it runs.
void fsl_rewind(CInstance* self, CInstance* other)
{
    fsl_note(self, other);
    self->timeline_position = 1.0f;
}

enum Code : int32_t { kNone, kNote, kRewind, kCodeCount };
// Entries must stay in the order of the enum, because moments store the enum value as their code
// index.
LinkCodeEntry s_codeTable[kCodeCount] = {
    {"fsl_none", {nullptr}},
    {"fsl_note", {fsl_note}},
    {"fsl_rewind", {fsl_rewind}},
};

class TimeLines : public testing::Test {
protected:
    void SetUp() override
    {
        World_Build({{"obj_ship", -100}});
        TimeLine_Init();
        // The list is shared by all tests in the process, so it is emptied before each one.
        s_seen.clear();
    }
    void TearDown() override
    {
        // One test leaves a room change pending, which would stop the passes of later tests.
        g_PendingRoomChange = kRoomChangeNone;
        TimeLine_FreeAll();
        Event_SetTimeLineStepper(nullptr);
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        Object_Free();
    }
    // Time line 0 "tl_blink" of moments 0, 2 and 5, and an empty slot 1.
    void LoadBlink(int32_t lastCode = kNote)
    {
        FormWriter form;
        form.AddTMLN({{"tl_blink", false, {{0, {kNote}}, {2, {kNote}}, {5, {lastCode}}}}, {"", true, {}}});
        form.AddSTRG();
        m_data = form.Finish();
        // Skips the chunk's four byte tag and four byte size.
        const size_t body = form.ChunkStart(0) + 8;
        // The window runs to the end of the data, not of the chunk, so it takes in the STRG chunk
        // as well.
        ByteReader chunk = ByteReader(m_data.data(), m_data.size(), "TMLN").Window(body, m_data.size() - body, "TMLN");
        ASSERT_TRUE(TimeLine_Load(chunk)) << chunk.error();
    }
    // Hands over the step numbers and empties the list, so each check sees only the moments
    // performed since the one before.
    std::vector<int32_t> Steps()
    {
        std::vector<int32_t> steps;
        for (const Seen& seen : s_seen) steps.push_back(seen.number);
        s_seen.clear();
        return steps;
    }
    CInstance* Runner(float speed, bool loop)
    {
        CInstance* ship = World_AddToRoom(100001, 0);
        ship->timeline_index = 0;
        ship->timeline_running = 1;
        ship->timeline_speed = speed;
        ship->timeline_loop = loop ? 1 : 0;
        return ship;
    }
    CompiledCodeScope m_code{s_codeTable, 100000};
    std::vector<uint8_t> m_data;
};

TEST_F(TimeLines, TheChunkNamesItsTimeLines)
{
    LoadBlink();
    EXPECT_EQ(TimeLine_Count(), 2);
    EXPECT_STREQ(TimeLine_GetName(0), "tl_blink");
    // The empty slot counts towards the length of 2 but has no name of its own.
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    EXPECT_EQ(TimeLine_Find("tl_blink"), 0);
    EXPECT_EQ(Times(*TimeLine_Get(0)), (std::vector<int32_t>{0, 2, 5}));

    // A moment count beyond the chunk's end is refused and leaves no list.
    const size_t body = 8 + 0;  // the TMLN chunk is the first: its body follows tag and size
    uint32_t entry = 0;
    ByteReader table(m_data.data(), m_data.size(), "TMLN");
    ASSERT_TRUE(table.seek(body + 4) && table.u32(entry));
    Form_Patch32(m_data, entry + 4, 0x10000000);
    ByteReader damaged = ByteReader(m_data.data(), m_data.size(), "TMLN").Window(body, m_data.size() - body, "TMLN");
    ScopedConsoleCapture debug(g_pDebugConsole);
    EXPECT_FALSE(TimeLine_Load(damaged));
    // The two time lines loaded before are gone too, not just the damaged one.
    EXPECT_EQ(TimeLine_Count(), 0);
}

TEST_F(TimeLines, ThePassPerformsTheMomentsPassed)
{
    LoadBlink();
    CInstance* ship = Runner(1.0f, false);
    // A pass performs the moments from the current position up to, but not including, the new one.
    // Seven passes at speed 1 take the position from 0 to 7.
    for (int step = 0; step < 7; ++step) Event_TimeLinePass();
    EXPECT_EQ(Steps(), (std::vector<int32_t>{0, 2, 5}));
    EXPECT_EQ(ship->timeline_position, 7.0f);
    EXPECT_EQ(ship->timeline_positionprevious, 6.0f);

    // Faster than one moment a step: each moment still runs once, in order,
    // as the time line's event.
    ship->timeline_position = 0.0f;
    // The first pass covers 0 to 3 and performs 0 and 2; the second covers 3 to 6 and performs 5.
    ship->timeline_speed = 3.0f;
    Event_TimeLinePass();
    Event_TimeLinePass();
    ASSERT_EQ(s_seen.size(), 3u);
    EXPECT_EQ(s_seen[0], (Seen{100001, 0, 100000, 0}));
    EXPECT_EQ(Steps(), (std::vector<int32_t>{0, 2, 5}));

    // Backwards: descending, and looping back to the last moment below 0.
    ship->timeline_position = 5.0f;
    ship->timeline_speed = -3.0f;
    ship->timeline_loop = 1;
    Event_TimeLinePass();
    Event_TimeLinePass();
    // The position goes from 5 to 2 and then to -1, where it loops. Moment 0 is not performed on
    // the way.
    EXPECT_EQ(Steps(), (std::vector<int32_t>{5, 2}));
    EXPECT_EQ(ship->timeline_position, 5.0f);  // -1 looped to the last moment

    // Stopped, not running, or a room change pending: nothing runs.
    ship->timeline_speed = 1.0f;
    // The position is still 5, where a moment waits, so a pass that ignored this flag would
    // perform it.
    ship->timeline_running = 0;
    Event_TimeLinePass();
    ship->timeline_running = 1;
    // Moment 0 is due here, so only the pending room change keeps it from running.
    ship->timeline_position = 0.0f;
    g_PendingRoomChange = 3;
    Event_TimeLinePass();
    EXPECT_TRUE(Steps().empty());
}

TEST_F(TimeLines, AMomentThatMovesThePositionKeepsItsMove)
{
    LoadBlink(kRewind);
    CInstance* ship = Runner(1.0f, true);
    // The sixth pass performs 5 and leaves the position at the 1 its code wrote, without adding
    // the speed. Passes 7 to 11 then start from 1, 2, 3, 4 and 5.
    for (int step = 0; step < 11; ++step) Event_TimeLinePass();
    // 0, 2, 5 at the sixth step (rewound to 1), then 2, and 5 again at the eleventh.
    EXPECT_EQ(Steps(), (std::vector<int32_t>{0, 2, 5, 2, 5}));
    // The second moment 5 rewinds as well, so the position is 1 again, not 6.
    EXPECT_EQ(ship->timeline_position, 1.0f);
}

TEST_F(TimeLines, BuiltinsAddEditAndDelete)
{
    BuiltinRegistryScope registry;
    EXPECT_EQ(CallForReal("timeline_add", {}), 0.0);
    EXPECT_EQ(CallAndDescribe("timeline_get_name", {MakeReal(0)}), "'__newtimeline0'");
    EXPECT_EQ(CallForReal("timeline_size", {0}), 0.0);
    EXPECT_EQ(CallForReal("timeline_max_moment", {0}), 0.0);
    // -1 marks a time line that does not exist, where an empty one gives 0.
    EXPECT_EQ(CallForReal("timeline_size", {4}), -1.0);
    EXPECT_EQ(CallForReal("timeline_max_moment", {4}), -1.0);
    EXPECT_EQ(CallForReal("timeline_exists", {4}), 0.0);

    CallForReal("timeline_moment_add_script", {0, 10, 1});
    // The later script wins at a step that is already taken, unlike AddMomentScript on the class,
    // which keeps the first.
    CallForReal("timeline_moment_add_script", {0, 10, 2});
    CallForReal("timeline_moment_add_script", {0, 5, 3});
    EXPECT_EQ(Times(*TimeLine_Get(0)), (std::vector<int32_t>{5, 10}));
    EXPECT_EQ(TimeLine_Get(0)->GetMoment(1)->script, 2);
    EXPECT_EQ(CallForReal("timeline_max_moment", {0}), 10.0);
    CallForReal("timeline_moment_clear", {0, 5});
    EXPECT_EQ(CallForReal("timeline_size", {0}), 1.0);
    CallForReal("timeline_clear", {0});
    EXPECT_EQ(CallForReal("timeline_size", {0}), 0.0);

    ScopedConsoleCapture debug(g_pDebugConsole);
    CallForReal("timeline_moment_add", {0, 1, 1});
    EXPECT_EQ(debug.Text(), "timeline_moment_add :: deprecated function\n");

    // Deleting shifts the later time lines down; the list keeps its length.
    EXPECT_EQ(CallForReal("timeline_add", {}), 1.0);
    EXPECT_EQ(CallForReal("timeline_delete", {0}), 1.0);
    EXPECT_EQ(TimeLine_Count(), 2);
    EXPECT_STREQ(TimeLine_GetName(0), "__newtimeline1");
    EXPECT_FALSE(TimeLine_Exists(1));
    ErrorCapture errors;
    // Index 1 is still below the count but its slot is now empty, so existence and not range
    // decides: the call returns 0 and reports an error.
    EXPECT_EQ(CallForReal("timeline_delete", {1}), 0.0);
    EXPECT_NE(errors.Take().find("Trying to delete non-existing timeline."), std::string::npos);
}

} // namespace
