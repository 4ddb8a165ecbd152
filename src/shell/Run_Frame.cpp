#include "shell/Run_Frame.h"

#include <cmath>
#include <ctime>

#include "foundation/Console.h"
#include "foundation/FrameTimer.h"
#include "foundation/Game_State.h"
#include "foundation/Profiler.h"
#include "foundation/Shell_Services.h"
#include "foundation/Timing.h"
#include "shell/Async_Queue.h"
#include "shell/Option_Main.h"
#include "shell/Run_FrameServices.h"
#include "shell/Run_Room.h"
#include "shell/Run_Services.h"
#include "shell/Run_StartUp.h"
#include "world/Collision_Main.h"
#include "world/Event_Passes.h"
#include "world/Event_Perform.h"
#include "world/Instance_Main.h"
#include "world/Layer_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Draw.h"
#include "world/Room_Main.h"
#include "world/Variable_Instance.h"
#include "world/World_Services.h"

int64_t g_FrameStart = 0;
int64_t g_SecondStart = 0;
int32_t g_FrameCount = 0;
int32_t g_Fps = 0;
int32_t g_TargetRate = 0;
int64_t g_FrameWait = 0;
int64_t g_WallClockTime = 0;
int64_t g_PreviousStepTime = 0;
int64_t g_DeltaTime = 0;
int32_t g_StepCounter = 0;
bool g_PausedByDebugger = false;
bool g_FrameWaitEnabled = true;
int32_t g_ResizeCountdown = 0;
bool g_DrawEnabled = true;

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int32_t kDefaultRate = 60;
constexpr int32_t kOtherAnimationEnd = 7;
constexpr int32_t kOtherPathEnd = 8;

bool s_UsageReportSent = false;

// A timeline marker of the debug overlay around one phase.
class PhaseMarker {
public:
    PhaseMarker(uint32_t colour, const char* name) { Run_CallService(g_RunFrameServices.beginMarker, colour, name); }
    ~PhaseMarker() { Run_CallService(g_RunFrameServices.endMarker); }
    PhaseMarker(const PhaseMarker&) = delete;
    PhaseMarker& operator=(const PhaseMarker&) = delete;
};

int32_t TargetRate()
{
    if (g_NewerRuntimeModel) {
        FrameTimer_Tick(g_ProcessFrameTimer);
        return g_ProcessFrameTimer.fps > 0.0 ? FrameTimer_WholeRate(g_ProcessFrameTimer) : kDefaultRate;
    }
    if (Run_Room == nullptr) return kDefaultRate;
    // A room of speed 0 would never advance; it runs at one frame per second.
    if (Run_Room->m_Speed < 1) Run_Room->m_Speed = 1;
    return Run_Room->m_Speed;
}

// Applies the pending changes; true when a room change now stops the step.
bool ApplyAndStop()
{
    Run_ApplyPendingChanges();
    return g_PendingRoomChange != kRoomChangeNone;
}

// The event passes of the "Update" phase, from begin step to end step; false
// when a room change stopped them.
bool RunUpdatePasses(bool anyTimeLine, bool anyPath)
{
    if (g_NewerRuntimeModel) Run_CallService(g_RunFrameServices.moveLayers);
    Event_StepPass(1);
    if (ApplyAndStop()) return false;
    // A view that follows an instance stands where the follow puts it for
    // the rest of the step, not where a begin-step event last wrote it: the
    // code that reads the view (controls laid out on it, a laser that only
    // runs on screen) then sees the view the player sees, the one the
    // pointer is read through.
    View_FollowInstances();
    Run_CallService(g_RunFrameServices.pollNetwork);
    if (ApplyAndStop()) return false;
    if (anyTimeLine) Event_TimeLinePass();
    if (ApplyAndStop()) return false;
    Event_AlarmPass();
    if (ApplyAndStop()) return false;
    Event_KeyboardPass();
    if (ApplyAndStop()) return false;
    Event_JoystickPass();
    if (ApplyAndStop()) return false;
    Event_MousePass();
    if (ApplyAndStop()) return false;
    Event_StepPass(0);
    if (ApplyAndStop()) return false;
    const bool physicsStepped = Run_MotionStep(anyPath);
    if (ApplyAndStop()) return false;
    Event_OtherPass();
    if (ApplyAndStop()) return false;
    Async_ProcessRequests();
    if (ApplyAndStop()) return false;
    if (!physicsStepped) Collision_ProcessEvents();
    if (ApplyAndStop()) return false;
    Event_StepPass(2);
    if (ApplyAndStop()) return false;
    {
        ProfilerScope measured(kSectionParticleSystemUpdateAll);
        Run_CallService(g_RunFrameServices.updateParticles);
    }
    return true;
}

// The end of a frame acts on the pending room change; false when the game ends.
bool ActOnRoomChange()
{
    if (Run_OtherGameRequested()) g_PendingRoomChange = kRoomChangeErrorEnd;
    const int32_t code = g_PendingRoomChange;
    switch (code) {
    case kRoomChangeNone:
        return true;
    case kRoomChangeEndGame:
    case kRoomChangeErrorEnd:
        g_GameRunning = false;
        return false;
    case kRoomChangeRestart:
        Run_EndGame();
        Run_CallService(g_RunFrameServices.postGamepadsDiscovered);
        Run_StartGame();
        return true;
    default:
        SwitchRoom(code);
        return true;
    }
}

} // namespace

int64_t Run_FrameWait(int64_t elapsed, int32_t rate)
{
    if (rate <= 0) return 0;
    double wait = double(kMicrosecondsPerSecond) / double(rate) - double(elapsed);
    if (wait < 0.0) wait = 0.0;
    int64_t whole = int64_t(wait);
    if (float(whole) > float(kMicrosecondsPerSecond)) whole = kMicrosecondsPerSecond;
    return whole;
}

int32_t Run_Frame()
{
    RunFrameServices& services = g_RunFrameServices;
    Run_CallService(services.beginProfilerFrame);
    Run_CallService(services.advanceMemoryFrame);

    int64_t now = Timing_Time();
    if (now < g_FrameStart) g_FrameStart = now;
    const int32_t rate = TargetRate();
    g_TargetRate = rate;
    g_WallClockTime = int64_t(std::time(nullptr));

    int64_t elapsed = now - g_FrameStart;
    if (services.profilerOverhead != nullptr) elapsed -= services.profilerOverhead();
    const bool unpaced = g_NewerRuntimeModel && g_ProcessFrameTimer.fps <= 0.0;
    g_FrameWait = unpaced ? 0 : Run_FrameWait(elapsed, rate);

    if (g_FrameWaitEnabled) {
        // Also with manual vertical synchronisation: the display's refresh
        // paces the presents, not the room's speed, which only the wait keeps.
        PhaseMarker marker(0xFF804040, "TimingWait");
        Timing_Wait(g_FrameWait);
    }
    if (!g_GameRunning) {
        Run_CallService(services.endProfilerFrame);
        return rate;
    }

    g_FrameStart = Timing_Time();
    if (g_FrameStart < g_SecondStart) g_SecondStart = g_FrameStart;
    if (g_FrameStart / kMicrosecondsPerSecond > g_SecondStart / kMicrosecondsPerSecond) {
        g_Fps = g_FrameCount;
        g_FrameCount = 0;
        g_SecondStart = g_FrameStart;
    }
    ++g_FrameCount;

    {
        ProfilerScope measured(kSectionSoundTick);
        Run_CallService(services.soundTick);
    }

    if (!g_PausedByDebugger) {
        if (g_ResizeCountdown > 1) {
            Run_CallService(services.reapplyWindowSize);
            --g_ResizeCountdown;
        } else if (g_ResizeCountdown == 1) {
            Run_CallService(services.restoreDevice);
            g_ResizeCountdown = 0;
        }
        {
            ProfilerScope measured(kSectionStartFrame);
            Run_CallService(services.startFrame);
        }
        Run_Step();
        Run_CallService(services.drawVirtualButtons);
        {
            ProfilerScope measured(kSectionEndFrame);
            Run_CallService(services.endFrame, g_PendingRoomChange < 0 && g_DrawEnabled);
        }
        // fps_real: the rate the game would run at unpaced, from the time
        // this frame took between the end of its wait and its present.
        const int64_t duration = Timing_Time() - g_FrameStart;
        MeasuredFps = double(kMicrosecondsPerSecond) / double(duration > 0 ? duration : 1);
        if (!ActOnRoomChange()) return rate;
    }
    // No game code runs past here until the next frame.
    Object_FreeDeleted();

    Run_CallService(services.endProfilerFrame);
    Run_CallService(services.debuggerUpdate);
    return rate;
}

void Run_Step()
{
    RunFrameServices& services = g_RunFrameServices;
    const ProfilerStepScope step;
    const int64_t now = Timing_Time();
    g_DeltaTime = now - g_PreviousStepTime;
    g_PreviousStepTime = now;

    {
        PhaseMarker marker(0xFF808080, "Garbage Collector");
        Run_CallService(services.collectGarbage);
    }
    Run_CallService(services.applyRenderStates);
    Run_CallService(services.carryOutGameLoad);
    {
        PhaseMarker marker(0xFF00FF00, "IO&Tavi");
        Run_CallService(services.ioUpdate);
        Run_CallService(services.serviceTick);
    }
    // A game in a background window keeps sampling input but does not run.
    if (g_GameOptions.freezeOnLostFocus && !Run_CallService(services.mainWindowActive)) return;

    {
        PhaseMarker marker(0xFF0000FF, "Update");
        bool anyTimeLine = false;
        bool anyPath = false;
        if (Run_Room != nullptr) {
            RoomWalkAhead ahead(Run_Room, false);
            CInstance* instance = Run_Room->m_Active.GetFirst();
            while (instance != nullptr) {
                ahead.Step();
                CInstance* next = instance->room_list_next;
                instance->xprevious = instance->x;
                instance->yprevious = instance->y;
                instance->path_positionprevious = instance->path_position;
                Instance_AdvanceAnimation(instance);
                anyTimeLine = anyTimeLine || instance->timeline_running != 0;
                anyPath = anyPath || instance->path_index >= 0;
                instance = next;
            }
        }
        if (!RunUpdatePasses(anyTimeLine, anyPath)) return;
    }
    {
        PhaseMarker marker(0xFF00FFFF, "Draw");
        if (Run_Room != nullptr) Room_RemoveDeadInstances(Run_Room);
        if (g_DrawEnabled) {
            {
                ProfilerScope measured(kSectionDrawRoom);
                Run_CallService(services.drawRoom);
            }
            Run_ApplyPendingChanges();
        }
    }
    if (!s_UsageReportSent) {
        s_UsageReportSent = true;
        Run_CallService(services.sendUsageReport);
    }
    {
        PhaseMarker marker(0xFF008080, "Scroll");
        if (Run_Room != nullptr) {
            Room_ScrollBackgrounds(Run_Room);
            Room_AnimateLayers(Run_Room, float(Room_GetSpeed(Run_Room)));
        }
        Run_ApplyPendingChanges();
        // Steps are counted for as long as the game runs, from wherever a
        // loaded save put the count: at the end of the range the count
        // wraps, as the cursor's frame (its one reader) takes it modulo.
        g_StepCounter = int32_t(uint32_t(g_StepCounter) + 1u);
    }
}

void Run_ApplyPendingChanges()
{
    ProfilerScope measured(kSectionUpdateActiveLists);
    if (ActivationChangeList != nullptr && ActivationChangeList->GetCount() > 0) {
        if (Run_Room != nullptr) Room_ApplyActivationChanges(Run_Room);
        ActivationChangeList->Clear();
    }
    if (ObjectChangeList != nullptr && ObjectChangeList->GetCount() > 0) Run_ApplyPendingObjectChanges();
    if (DepthChangeList != nullptr && DepthChangeList->GetCount() > 0) Run_ApplyPendingDepthChanges();
}

void Run_ApplyPendingObjectChanges()
{
    if (ObjectChangeList == nullptr) return;
    for (int i = 0; i < ObjectChangeList->GetCount(); ++i) {
        CInstance* instance = ObjectChangeList->Get(i);
        if (!instance->marked) {
            Instance_ApplyObjectChange(instance);
            continue;
        }
        // A destroyed instance changes lists but keeps out of the room order.
        Object_RemoveInstance(instance->pending_old_object, instance);
        instance->pending_old_object = nullptr;
        Object_AddInstance(instance->object, instance);
    }
    ObjectChangeList->Clear();
}

void Run_ApplyPendingDepthChanges()
{
    if (DepthChangeList == nullptr) return;
    if (Run_Room != nullptr) {
        const int count = DepthChangeList->GetCount();
        for (int i = 0; i < count; ++i) {
            CInstance* instance = DepthChangeList->Get(i);
            if (!instance->marked && !instance->deactivated) InstanceList_Remove(Run_Room->m_Active, instance);
        }
        for (int i = 0; i < count; ++i) {
            CInstance* instance = DepthChangeList->Get(i);
            if (!instance->marked && !instance->deactivated) InstanceList_InsertByDepth(Run_Room->m_Active, instance);
        }
    }
    DepthChangeList->Clear();
}

void Run_ClearPendingLists()
{
    if (ObjectChangeList != nullptr) ObjectChangeList->Clear();
    if (DepthChangeList != nullptr) DepthChangeList->Clear();
}

bool Run_MotionStep(bool anyPath)
{
    CRoom* room = Run_Room;
    if (room == nullptr) return false;
    if (g_RunFrameServices.stepPhysicsWorld != nullptr) {
        const int32_t speed = g_NewerRuntimeModel ? FrameTimer_WholeRate(g_ProcessFrameTimer) : room->m_Speed;
        ProfilerScope measured(kSectionPhysicsWorldUpdate);
        if (g_RunFrameServices.stepPhysicsWorld(room, speed, anyPath)) return true;
    }
    ProfilerScope measured(kSectionHandleInstanceMovement);
    const int64_t pass = PassCounter_Take();
    RoomWalkAhead ahead(room, false);
    CInstance* instance = room->m_Active.GetFirst();
    while (instance != nullptr) {
        ahead.Step();
        CInstance* next = instance->room_list_next;
        // Most instances have no friction, gravity or path: the calls are
        // skipped for them, not only the work.
        if (instance->gravity != 0.0f || (instance->friction != 0.0f && instance->speed != 0.0f))
            Instance_ApplyFrictionGravity(instance);
        // Made during this step's earlier passes: no path end before the next step.
        if (instance->path_index >= 0 && Instance_AdvancePath(instance) && instance->create_counter < pass)
            World_PerformEvent(instance, instance, EVENT_OTHER, kOtherPathEnd);
        Instance_SetPosition(instance, instance->x + instance->hspeed, instance->y + instance->vspeed);
        instance = next;
    }
    return false;
}

void Instance_AdvanceAnimation(CInstance* instance)
{
    instance->image_index += instance->image_speed;
    // 0 for a missing sprite: such an instance wraps, and ends its animation,
    // on every step.
    const float frames = float(Instance_GetImageNumber(instance));
    const float index = instance->image_index;
    if (std::trunc(index) >= frames) instance->image_index = index - frames;
    else if (index < 0.0f) instance->image_index = index + frames;
    else return;
    World_PerformEvent(instance, instance, EVENT_OTHER, kOtherAnimationEnd);
}

void Run_ApplyPendingDisplayChange()
{
    if (g_ResizeCountdown <= 0) return;
    if (g_ResizeCountdown > 1) Run_CallService(g_RunFrameServices.reapplyWindowSize);
    Run_CallService(g_RunFrameServices.restoreDevice);
    g_ResizeCountdown = 0;
}

void Run_EnterMainLoop()
{
    g_FrameStart = g_SecondStart = Timing_Time();
    g_Fps = g_FrameCount = 0;
    Win32_PumpMessages();
    g_pTraceConsole->Output("**********************************.\n");
    g_pTraceConsole->Output("Entering main loop.\n");
    g_pTraceConsole->Output("**********************************.\n");
    Run_CallService(g_RunFrameServices.memoryReport, "Current Memory Stats");
    g_PreviousStepTime = Timing_Time();
    g_InstanceVariableGameState.deltaTime = [] { return g_DeltaTime; };
}
