// The profiler: a call tree per run of the game, with calls and microseconds
// summed per node, built by measuring points that enter and leave nodes; it
// either writes a text report every few seconds ("-profiledump") or keeps
// per-frame samples that the remote debugger collects. Every measuring point
// first tests g_ProfilerActive, which is set only inside a frame while the
// profiler is enabled and not paused. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

// Node kinds, in the top 4 bits of a key.
enum : uint32_t {
    kProfileBuiltin = 0,
    kProfileCode = 1,
    kProfileSection = 6,
};

// The runtime's phases, measured as nodes of kind kProfileSection.
enum ProfileSection : uint32_t {
    kSectionHandleCollision,
    kSectionCollisionInstance,
    kSectionComputeBoundingBox,
    kSectionPreciseCollision,
    kSectionHandleStep,
    kSectionHandleInstanceMovement,
    kSectionPhysicsWorldUpdate,
    kSectionUpdateActiveLists,
    kSectionHandleAlarm,
    kSectionHandleMouse,
    kSectionHandleOther,
    kSectionParticleSystemUpdateAll,
    kSectionDrawRoom,
    kSectionDrawTheRoom,
    kSectionGraphicsFlush,
    kSectionSpriteDraw,
    kSectionSpriteDrawSimple,
    kSectionSoundTick,
    kSectionProcessMessages,
    kSectionMainloopProcess,
    kSectionRoomSpeedSync,
    kSectionDoAStep,
    kSectionRoundTrip,
    kSectionProfileCode,
    kSectionTickDebugger,
    kSectionStartFrame,
    kSectionEndFrame,
    kSectionCount
};

extern bool g_ProfilerActive;

// What the report names its keys and its game by; the shell fills it. A
// missing routine, or a null name, makes the key "<?>".
struct ProfilerNaming {
    const char* (*builtinName)(int32_t index) = nullptr;
    const char* (*codeName)(int32_t index) = nullptr;
    const char* (*gameFile)() = nullptr;
    int32_t osType = 0;  // the platform-name table's index
};
void Profiler_SetNaming(const ProfilerNaming& naming);

// Sets the profiler up. With a report file it is enabled and writes its
// report there every intervalSeconds (none below 1) and at the end of the
// run; without one it waits for the debugger and keeps samples for it unless
// the newer runtime model is on. The caller places the file.
void Profiler_Init(const char* reportFile, int32_t intervalSeconds);
void Profiler_SetEnabled(bool enabled);
void Profiler_SetPaused(bool paused);
void Profiler_FrameBegin();
void Profiler_FrameEnd();
// Microseconds the profiler spent on itself in this frame.
int64_t Profiler_Overhead();
// Around each step of the frame loop: section "DoAStep", and the step times.
void Profiler_StepBegin();
void Profiler_StepEnd();
// Enter and leave a node of the call tree; nothing while the profiler is not
// active (not enabled, paused, or outside a frame).
void Profiler_Enter(uint32_t kind, uint32_t id);
void Profiler_Leave();
// The debugger's message, appended little-endian to `out`: with a finished
// frame counted, the totals, the nodes and the samples kept since the last
// message (then everything starts again); otherwise the single s32 0.
void Profiler_WriteMessage(std::vector<uint8_t>& out);
void Profiler_Reset();
// The report now, when reports were asked for (the end of the run).
void Profiler_DumpIfRequested();
void Profiler_Shutdown();

// A measured scope: enters the node when the profiler is active, and leaves
// it at the end of the scope (an exception included) when it still is.
class ProfilerScope {
public:
    ProfilerScope(uint32_t kind, uint32_t id) : m_entered(g_ProfilerActive)
    {
        if (m_entered) Profiler_Enter(kind, id);
    }
    explicit ProfilerScope(ProfileSection section) : ProfilerScope(kProfileSection, section) {}
    ~ProfilerScope()
    {
        if (m_entered && g_ProfilerActive) Profiler_Leave();
    }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

private:
    bool m_entered;
};

// One step of the frame loop, measured (Profiler_StepBegin and _StepEnd).
class ProfilerStepScope {
public:
    ProfilerStepScope() { Profiler_StepBegin(); }
    ~ProfilerStepScope() { Profiler_StepEnd(); }
    ProfilerStepScope(const ProfilerStepScope&) = delete;
    ProfilerStepScope& operator=(const ProfilerStepScope&) = delete;
};
