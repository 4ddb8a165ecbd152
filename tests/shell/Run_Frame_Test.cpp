// The frame loop: the pacing, the order of a step's phases (watched through
// the frame services and compiled event handlers that write into one log),
// the pending changes applied after each pass and the room change acted on at
// the end of the frame.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Game_LinkRecord.h"
#include "foundation/Game_State.h"
#include "foundation/Shell_Services.h"
#include "foundation/Timing.h"
#include "shell/Option_Main.h"
#include "shell/Run_CommandLine.h"
#include "shell/Run_Frame.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Room.h"
#include "support/CaptureConsole.h"
#include "support/CompiledCodeScope.h"
#include "support/ManualClock.h"
#include "support/SpriteDouble.h"
#include "support/WorldBuilder.h"
#include "world/Event_Lists.h"
#include "world/Event_Perform.h"
#include "world/Variable_Instance.h"
#include "world/World_Services.h"

namespace {

// Handlers and frame services append to this one log, so a test that compares it checks the order
// of events and phases against each other, not just within each kind.
std::vector<std::string> s_log;
int32_t s_requestCode = kRoomChangeNone;  // what the begin-step handler asks for
int32_t s_spawnObject = -1;               // what the step handler makes, once
CInstance* s_spawned = nullptr;
bool s_windowActive = true;
// At file level because the lambda that draws captures nothing and still has to reach the
// fixture's clock.
ManualClock* s_drawingClock = nullptr;  // what the drawing of a frame advances

void Log(const std::string& entry)
{
    s_log.push_back(entry);
}

// Writes "ev type.number #id" from the current-event globals, so the pilot's begin step reads "ev
// 3.1 #100001". The other handlers call it first, which logs their run before they act.
void fsl_record(CInstance* self, CInstance*)
{
    Log("ev " + std::to_string(g_CurrentEventType) + "." + std::to_string(g_CurrentEventNumber) + " #" +
        std::to_string(self->id));
}

// With s_requestCode at kRoomChangeNone it leaves g_PendingRoomChange as it stands, so a request
// already pending is not wiped.
void fsl_request(CInstance* self, CInstance* other)
{
    fsl_record(self, other);
    if (s_requestCode != kRoomChangeNone) g_PendingRoomChange = s_requestCode;
}

// Sets the speed straight after creation, so the movement later in the same step already uses it.
// Putting s_spawnObject back to -1 keeps later steps from making another instance and replacing
// s_spawned.
void fsl_spawn(CInstance* self, CInstance* other)
{
    fsl_record(self, other);
    if (s_spawnObject < 0) return;
    s_spawned = Room_CreateInstance(Run_Room, 50.0f, 50.0f, s_spawnObject);
    s_spawned->hspeed = 3.0f;
    s_spawnObject = -1;
}

// The literal 1 is kCargo. The change goes through the pending list, so the instance counts as
// cargo only after the current pass.
void fsl_become_other(CInstance* self, CInstance* other)
{
    fsl_record(self, other);
    Instance_ChangeObjectIndex(self, 1);
}

// The values index s_codeTable and are what World_GiveEvent receives, so both lists must keep the
// same order. A new code goes before kCodeCount, with its table entry at the same position.
enum Code : int32_t { kRecord, kRequest, kSpawn, kBecomeOther, kCodeCount };
LinkCodeEntry s_codeTable[kCodeCount] = {
    {"fsl_record", {fsl_record}},
    {"fsl_request", {fsl_request}},
    {"fsl_spawn", {fsl_spawn}},
    {"fsl_become_other", {fsl_become_other}},
};

// Object indices follow the order of the list given to World_Build in SetUp.
constexpr int32_t kPilot = 0, kCargo = 1;
constexpr int32_t kPilotId = 100001;

// Each service logs a short word; markers are put in brackets to tell them from the work they
// announce. mainWindowActive is the exception: it answers from s_windowActive and logs nothing.
// Tests that need another behaviour overwrite single services afterwards.
void InstallLoggingServices()
{
    RunFrameServices& s = g_RunFrameServices;
    s.beginMarker = [](uint32_t, const char* name) { Log(std::string("[") + name + "]"); };
    s.soundTick = [] { Log("sound"); };
    s.startFrame = [] { Log("start"); };
    s.endFrame = [](bool present) { Log(present ? "end present" : "end"); };
    s.drawVirtualButtons = [] { Log("buttons"); };
    s.debuggerUpdate = [] { Log("debugger"); };
    s.collectGarbage = [] { Log("gc"); };
    s.applyRenderStates = [] { Log("states"); };
    s.carryOutGameLoad = [] { Log("load"); };
    s.ioUpdate = [] { Log("io"); };
    s.serviceTick = [] { Log("services"); };
    s.mainWindowActive = [] { return s_windowActive; };
    s.pollNetwork = [] { Log("network"); };
    s.updateParticles = [] { Log("particles"); };
    s.drawRoom = [] { Log("draw"); };
    s.postGamepadsDiscovered = [] { Log("gamepads"); };
}

class FrameLoop : public testing::Test {
protected:
    void SetUp() override
    {
        m_clock.emplace();
        // Each reading of the clock moves it on by one microsecond. Tests that need an exact
        // elapsed time therefore add 1 to the time they have just read.
        m_clock->SetStep(1);
        Timing_Init();

        World_Build({{"obj_pilot", -100}, {"obj_cargo", -100}});
        // The room that came with the built world gives way to two rooms of the test's own.
        Room_Destroy(Run_Room);
        Run_Room = nullptr;
        for (int32_t index = 0; index < 2; ++index) {
            CRoom* room = Room_Construct();
            room->m_Speed = 60;
            // Only room 0 holds the pilot. Once room 1 is current, looking up kPilotId finds
            // nothing, which the room change test relies on.
            if (index == 0) {
                RoomInstanceRecord pilot;
                pilot.x = pilot.y = 10;
                pilot.objectIndex = kPilot;
                pilot.id = kPilotId;
                room->m_InstanceRecords.push_back(pilot);
            }
            Room_SetSlot(index, room, index == 0 ? "rm_dock" : "rm_orbit");
        }
        Room_LoadOrder({0, 1});
        Event_InstallPerformer();
        InstallLoggingServices();
        g_GameRunning = true;
        g_DrawEnabled = true;
        s_log.clear();
        s_requestCode = kRoomChangeNone;
        s_spawnObject = -1;
        s_spawned = nullptr;
        s_windowActive = true;
    }
    // Ends the room and frees carried instances while rooms and objects still exist, then frees
    // those. The manual clock goes before the last Timing_Init, so timing does not start again
    // from it.
    void TearDown() override
    {
        Run_EndRoom(false);
        Run_FreeCarriedInstances();
        RunFrameServices_Reset();
        g_PendingRoomChange = kRoomChangeNone;
        g_GameRunning = false;
        g_CurrentRoomIndex = -1;
        g_GameOptions.freezeOnLostFocus = false;
        g_RunnerSwitches.manualVSync = false;
        World_SetEventPerformer(nullptr);
        Object_FreeEventLists();
        Room_FreeAll();
        Object_Free();
        m_clock.reset();
        Timing_Init();
    }

    // Rebuilds the event lists and starts the first room; the log starts empty.
    void Start()
    {
        // The lists are rebuilt from the events given so far, so World_GiveEvent has to come
        // before Start.
        Object_RebuildEventLists();
        Run_StartRoom(0, true);
        // Drops what starting the room logged, such as a create event, so that expectations begin
        // with the frame itself.
        s_log.clear();
        g_FrameStart = Timing_Time();
    }
    // The log without the usage report, which goes once per process.
    static std::vector<std::string> Logged()
    {
        std::vector<std::string> entries;
        for (const std::string& entry : s_log)
            if (entry != "usage") entries.push_back(entry);
        return entries;
    }

    // Optional so that SetUp and TearDown decide when the clock is in force, rather than the
    // fixture's construction and destruction.
    std::optional<ManualClock> m_clock;
    CompiledCodeScope m_code{s_codeTable, 200000};
};

} // namespace

TEST(FrameWait, OneFrameLessTheTimeSpentNeverNegativeNorAboveOneSecond)
{
    struct Case {
        int64_t elapsed;
        int32_t rate;
        int64_t wait;
    };
    // A frame's share is 1,000,000 / rate microseconds: at rate 30 that is 33,333.33, truncated to
    // 33,333. Rate 0 has no share to work out and gives no wait.
    for (const Case& c : {
             Case{5000, 60, 11666},      // 16,666.67 − 5,000, truncated
             Case{0, 30, 33333},
             Case{16667, 60, 0},         // a frame over its share waits nothing
             Case{400000, 60, 0},
             Case{0, 1, 1000000},        // at most one second
             Case{0, 0, 0},
         })
        EXPECT_EQ(Run_FrameWait(c.elapsed, c.rate), c.wait) << c.elapsed << " at " << c.rate;
}

TEST_F(FrameLoop, FrameWaitsForTheRestOfItsShareOfTheRoomSpeed)
{
    Start();
    const int64_t now = Timing_Time() + 1;  // what the frame will read
    g_FrameStart = now - 5000;
    Run_Frame();
    EXPECT_EQ(g_TargetRate, 60);
    EXPECT_EQ(g_FrameWait, 11666);
    // 11,666 microseconds less the 10,000 margin leaves 1,666, which is 1 whole millisecond for
    // the timer. The rest passes without a timer wait, and the next check shows the full wait was
    // still kept.
    EXPECT_EQ(m_clock->TimerWaits(), std::vector<int64_t>{1});  // all but the 10 ms sleep margin
    EXPECT_GE(g_FrameStart, now + 11666);

    // A clock that went back starts the frame afresh: a whole frame's wait.
    g_FrameStart = Timing_Time() + 1000000;
    Run_Frame();
    EXPECT_EQ(g_FrameWait, 16666);

    // Manual vertical synchronisation paces the presents, not the room: the
    // frame still waits for its share.
    g_RunnerSwitches.manualVSync = true;
    g_FrameStart = Timing_Time() + 1 - 5000;
    Run_Frame();
    EXPECT_EQ(g_FrameWait, 11666);
}

TEST_F(FrameLoop, TheRealRateIsMeasuredFromTheTimeTheFrameTook)
{
    Start();
    // The clock moves only by what the frame's drawing spends.
    m_clock->SetStep(0);
    // With the wait off, the 4,000 microseconds spent drawing are all the frame takes: 1,000,000 /
    // 4,000 = 250.
    g_FrameWaitEnabled = false;
    s_drawingClock = &*m_clock;
    g_RunFrameServices.drawRoom = [] { s_drawingClock->AdvanceMicroseconds(4000); };
    Run_Frame();
    // TearDown does not restore this switch, so it has to be set back here or later tests would
    // run without waiting.
    g_FrameWaitEnabled = true;
    EXPECT_DOUBLE_EQ(MeasuredFps, 250.0);
}

TEST_F(FrameLoop, APendingDisplayChangeIsAppliedAtOnceBeforeABox)
{
    g_RunFrameServices.reapplyWindowSize = [] { Log("size"); };
    g_RunFrameServices.restoreDevice = [] { Log("restore"); };
    struct Case {
        int32_t countdown;
        std::vector<std::string> applied;
    } cases[] = {
        {10, {"size", "restore"}}, // a new client size, then the device
        {1, {"restore"}},          // a display reset
        {0, {}},
    };
    // Whatever the countdown held, one call takes it to 0; it is not left to run down over later
    // frames.
    for (const Case& c : cases) {
        s_log.clear();
        g_ResizeCountdown = c.countdown;
        Run_ApplyPendingDisplayChange();
        EXPECT_EQ(s_log, c.applied) << c.countdown;
        EXPECT_EQ(g_ResizeCountdown, 0) << c.countdown;
    }
}

TEST_F(FrameLoop, RoomSpeedZeroIsRaisedToOneFramePerSecond)
{
    Start();
    Run_Room->m_Speed = 0;
    // The added 1 makes the elapsed time exactly 0 when the frame reads the clock, so the wait is
    // the whole second.
    g_FrameStart = Timing_Time() + 1;
    Run_Frame();
    // The raised speed is written back to the room, not just used for this frame's pacing.
    EXPECT_EQ(Run_Room->m_Speed, 1);
    EXPECT_EQ(g_TargetRate, 1);
    EXPECT_EQ(g_FrameWait, 1000000);

    // Each frame now crosses a whole second: fps is the count of the second before.
    g_SecondStart = g_FrameStart;
    g_FrameCount = 5;
    Run_Frame();
    EXPECT_EQ(g_Fps, 5);
    EXPECT_EQ(g_FrameCount, 1);
    Run_Frame();
    EXPECT_EQ(g_Fps, 1);
}

TEST_F(FrameLoop, FrameRunsEveryPhaseInOrder)
{
    World_GiveEvent(kPilot, EVENT_STEP, 1, kRecord);
    World_GiveEvent(kPilot, EVENT_ALARM, 0, kRecord);
    World_GiveEvent(kPilot, EVENT_STEP, 0, kRecord);
    World_GiveEvent(kPilot, EVENT_STEP, 2, kRecord);
    Start();
    // Set after Start, since the pilot exists only once its room has started. An alarm of 1 runs
    // out in the very next step, so "ev 2.0" appears in this frame.
    Instance_SetAlarm(Instance_FindById(kPilotId), 0, 1);
    const int32_t steps = g_StepCounter;

    Run_Frame();
    const std::vector<std::string> expected = {
        "[TimingWait]", "sound", "start", "[Garbage Collector]", "gc", "states", "load", "[IO&Tavi]", "io",
        "services", "[Update]", "ev 3.1 #100001", "network", "ev 2.0 #100001", "ev 3.0 #100001",
        "ev 3.2 #100001", "particles", "[Draw]", "draw", "[Scroll]", "buttons", "end present", "debugger",
    };
    EXPECT_EQ(Logged(), expected);
    EXPECT_EQ(g_StepCounter, steps + 1);
    EXPECT_EQ(g_CurrentRoomIndex, 0);
}

TEST_F(FrameLoop, RoomChangeStopsTheStepAndSwitchesAtTheEndOfTheFrame)
{
    World_GiveEvent(kPilot, EVENT_STEP, 1, kRequest);
    World_GiveEvent(kPilot, EVENT_STEP, 0, kRecord);
    World_GiveEvent(kPilot, EVENT_OTHER, 5, kRecord);  // room end
    Start();
    s_requestCode = 1;
    const int32_t steps = g_StepCounter;

    Run_Frame();
    // The request made in begin step cuts off network, alarms, step, end step and drawing, and the
    // frame ends without a present. Room end (7.5) runs only after that, still on the pilot of
    // room 0.
    const std::vector<std::string> expected = {
        "[TimingWait]", "sound", "start", "[Garbage Collector]", "gc", "states", "load", "[IO&Tavi]", "io",
        "services", "[Update]", "ev 3.1 #100001", "buttons", "end", "ev 7.5 #100001", "debugger",
    };
    EXPECT_EQ(Logged(), expected);
    // A step cut short by a room change is not counted.
    EXPECT_EQ(g_StepCounter, steps);
    EXPECT_EQ(g_CurrentRoomIndex, 1);
    EXPECT_EQ(g_PendingRoomChange, kRoomChangeNone);
    EXPECT_EQ(Instance_FindById(kPilotId), nullptr);
    EXPECT_TRUE(g_GameRunning);
}

TEST_F(FrameLoop, EndCodesStopTheRunningFlag)
{
    for (int32_t code : {kRoomChangeEndGame, kRoomChangeErrorEnd}) {
        Start();
        // The previous round left the flag false, and a frame entered that way would run no step.
        g_GameRunning = true;
        g_PendingRoomChange = code;
        Run_Frame();
        EXPECT_FALSE(g_GameRunning) << code;
        // Unlike the change to another room, a frame with an end code is presented.
        EXPECT_EQ(Logged().back(), "end present") << code;  // not handed to the debugger
        EXPECT_EQ(g_CurrentRoomIndex, 0) << code;
        g_PendingRoomChange = kRoomChangeNone;
        Run_EndRoom(false);
    }
}

TEST_F(FrameLoop, RestartEndsAndStartsTheGameInTheSameFrame)
{
    World_GiveEvent(kPilot, EVENT_CREATE, 0, kRecord);
    World_GiveEvent(kPilot, EVENT_OTHER, 3, kRecord);  // game end
    World_GiveEvent(kPilot, EVENT_OTHER, 2, kRecord);  // game start
    Start();
    // Leaves for the room without the pilot, so finding it again after the restart shows that room
    // 0 was started anew.
    SwitchRoom(1);
    s_log.clear();
    g_PendingRoomChange = kRoomChangeRestart;

    Run_Frame();
    std::vector<std::string> logged = Logged();
    // Between the end of the frame and the pilot's create event there is no game end entry (7.3),
    // because room 1 holds no instance to run it. Create comes before game start (7.2).
    const std::vector<std::string> tail(logged.end() - 5, logged.end());
    EXPECT_EQ(tail[0], "end present");
    EXPECT_EQ(tail[1], "gamepads");
    EXPECT_EQ(tail[2], "ev 0.0 #100001");
    EXPECT_EQ(tail[3], "ev 7.2 #100001");
    EXPECT_EQ(tail[4], "debugger");
    EXPECT_TRUE(g_GameRunning);
    EXPECT_EQ(g_CurrentRoomIndex, 0);
    EXPECT_EQ(g_StepCounter, 0);
}

TEST_F(FrameLoop, QuitDuringTheWaitRunsNoStep)
{
    Start();
    g_GameRunning = false;
    Run_Frame();
    // The flag is looked at after the wait and before the sound tick, so not even the start or end
    // of a frame is logged.
    EXPECT_EQ(Logged(), std::vector<std::string>{"[TimingWait]"});
}

TEST_F(FrameLoop, PendingChangesAreAppliedAfterEveryPass)
{
    // The object change of the begin step is in place for the step pass: the
    // pilot now runs the cargo's step event.
    World_GiveEvent(kPilot, EVENT_STEP, 1, kBecomeOther);
    World_GiveEvent(kPilot, EVENT_STEP, 0, kRecord);
    World_GiveEvent(kCargo, EVENT_STEP, 0, kRecord);
    Start();
    // Run_Step alone leaves out the wait, the sound tick and the start and end of the frame, so
    // the log opens with the garbage collector.
    Run_Step();
    EXPECT_EQ(Logged(), (std::vector<std::string>{"[Garbage Collector]", "gc", "states", "load", "[IO&Tavi]",
                                                  "io", "services", "[Update]", "ev 3.1 #100001", "network",
                                                  "ev 3.0 #100001", "particles", "[Draw]", "draw", "[Scroll]"}));
    // Both objects record their step event, so the single "ev 3.0" shows the instance ran once.
    // These checks show the change itself: the new index, a drained change list and the pilot in
    // cargo's own instance list.
    EXPECT_EQ(Instance_FindById(kPilotId)->object_index, kCargo);
    EXPECT_EQ(ObjectChangeList->GetCount(), 0);
    EXPECT_EQ(Object_Get(kCargo)->instances.GetFirst()->m_pValue->id, kPilotId);
}

TEST_F(FrameLoop, InstanceMadeDuringTheStepGetsOnlyTheEndStepButMovesAtOnce)
{
    World_GiveEvent(kPilot, EVENT_STEP, 0, kSpawn);
    World_GiveEvent(kCargo, EVENT_STEP, 0, kRecord);
    World_GiveEvent(kCargo, EVENT_STEP, 2, kRecord);
    Start();
    s_spawnObject = kCargo;
    Run_Step();
    ASSERT_NE(s_spawned, nullptr);
    // The id is given out at run time, so the expected entry is built from the instance.
    const std::string spawned = " #" + std::to_string(s_spawned->id);
    std::vector<std::string> events;
    for (const std::string& entry : Logged())
        if (entry.rfind("ev ", 0) == 0) events.push_back(entry);
    // Cargo has a step event too, but the new instance was not there when the step pass began, so
    // no "ev 3.0" follows for it.
    EXPECT_EQ(events, (std::vector<std::string>{"ev 3.0 #100001", "ev 3.2" + spawned}));
    // Made at x 50 with hspeed 3, it has moved once by the end of the step: 53.
    EXPECT_FLOAT_EQ(s_spawned->x, 53.0f);
}

TEST_F(FrameLoop, LostFocusFreezesTheGameButInputIsStillSampled)
{
    World_GiveEvent(kPilot, EVENT_STEP, 0, kRecord);
    Start();
    g_GameOptions.freezeOnLostFocus = true;
    s_windowActive = false;
    const int32_t steps = g_StepCounter;
    Run_Step();
    // The step stops after input and the service tick. There is no [Update] or [Draw], and the
    // step counter stands still.
    EXPECT_EQ(Logged(), (std::vector<std::string>{"[Garbage Collector]", "gc", "states", "load", "[IO&Tavi]", "io",
                                                  "services"}));
    EXPECT_EQ(g_StepCounter, steps);
}

TEST_F(FrameLoop, AnimationWrapsOnceAndEndsTheAnimation)
{
    SpriteDouble sprites;
    WorldSprite_Set(0, SpriteDouble::Box(8, 8, 0, 0, 0, 0, 7, 7, 4));
    World_GiveEvent(kPilot, EVENT_OTHER, 7, kRecord);
    Start();
    CInstance* pilot = Instance_FindById(kPilotId);
    struct Case {
        int32_t sprite;
        float index, speed, after;
        bool ends;
    };
    // The sprite has 4 frames. 3.5 + 1 = 4.5 wraps to 0.5, 0.5 - 1 = -0.5 wraps to 3.5, and 9 + 1
    // = 10 drops by 4 to 6, still past the end. Without a sprite the index moves on but is never
    // wrapped.
    for (const Case& c : {
             Case{0, 1.0f, 1.0f, 2.0f, false},
             Case{0, 3.5f, 1.0f, 0.5f, true},
             Case{0, 0.5f, -1.0f, 3.5f, true},
             Case{0, 9.0f, 1.0f, 6.0f, true},    // subtracted once only
             Case{-1, -0.5f, 0.0f, -0.5f, true}, // no sprite: every step
             Case{-1, 0.0f, 1.0f, 1.0f, true},
         }) {
        pilot->sprite_index = c.sprite;
        pilot->image_index = c.index;
        pilot->image_speed = c.speed;
        s_log.clear();
        Instance_AdvanceAnimation(pilot);
        EXPECT_FLOAT_EQ(pilot->image_index, c.after) << c.index << " by " << c.speed;
        EXPECT_EQ(!s_log.empty(), c.ends) << c.index << " by " << c.speed;
    }
}

TEST_F(FrameLoop, EnteringTheMainLoopSetsTheClocksAndStepsMeasureDeltaTime)
{
    ScopedConsoleCapture trace{g_pTraceConsole};
    // Values other than zero, so that the reset to 0 below can be seen.
    g_Fps = 7;
    g_FrameCount = 3;
    m_clock->AdvanceMicroseconds(2000000);
    Run_EnterMainLoop();
    EXPECT_EQ(trace.Text(), "**********************************.\nEntering main loop.\n"
                            "**********************************.\n");
    EXPECT_EQ(g_Fps, 0);
    EXPECT_EQ(g_FrameCount, 0);
    EXPECT_GE(g_FrameStart, 2000000);
    EXPECT_EQ(g_SecondStart, g_FrameStart);
    // Strictly later, because the step time comes from a later reading and each reading moves the
    // clock.
    EXPECT_GT(g_PreviousStepTime, g_FrameStart);

    Start();
    const int64_t before = g_PreviousStepTime;
    m_clock->AdvanceMicroseconds(16000);
    Run_Step();
    // At least rather than exactly 16,000, since the clock's own readings add a few microseconds.
    EXPECT_GE(g_DeltaTime, 16000);
    EXPECT_EQ(g_DeltaTime, g_PreviousStepTime - before);
    ASSERT_NE(g_InstanceVariableGameState.deltaTime, nullptr);
    EXPECT_EQ(g_InstanceVariableGameState.deltaTime(), g_DeltaTime);
    // TearDown leaves this hook alone, so it is cleared here to keep it from reaching later tests.
    g_InstanceVariableGameState.deltaTime = nullptr;
}
