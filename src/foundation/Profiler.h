// The profiler: a call tree per run of the game, with calls and microseconds
// summed per node, built by measuring points that enter and leave nodes, and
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

extern bool g_ProfilerActive;

// Sets the profiler up: samples are kept for the debugger unless the newer
// runtime model is on.
void Profiler_Init(bool keepSamples);
void Profiler_SetEnabled(bool enabled);
void Profiler_SetPaused(bool paused);
void Profiler_FrameBegin();
void Profiler_FrameEnd();
// Microseconds the profiler spent on itself in this frame.
int64_t Profiler_Overhead();
void Profiler_Enter(uint32_t kind, uint32_t id);
void Profiler_Leave();
// The debugger's message, appended little-endian to `out`: with a finished
// frame counted, the totals, the nodes and the samples kept since the last
// message (then everything starts again); otherwise the single s32 0.
void Profiler_WriteMessage(std::vector<uint8_t>& out);
void Profiler_Reset();
void Profiler_Shutdown();

// A measured scope: enters the node when the profiler is active, and leaves
// it at the end of the scope (an exception included) when it still is.
class ProfilerScope {
public:
    ProfilerScope(uint32_t kind, uint32_t id) : m_entered(g_ProfilerActive)
    {
        if (m_entered) Profiler_Enter(kind, id);
    }
    ~ProfilerScope()
    {
        if (m_entered && g_ProfilerActive) Profiler_Leave();
    }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

private:
    bool m_entered;
};
