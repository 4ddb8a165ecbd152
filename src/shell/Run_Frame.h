// The frame loop: Run_Frame paces the game to its target rate and runs one
// frame; Run_Step runs one game step, a fixed sequence of event passes with the
// queued instance changes applied after each; Run_MotionStep moves instances
// (or steps the room's physics world). At the end of a frame Run_Frame acts on
// the pending room change, which is how rooms switch and the game restarts or
// ends. Main thread only.
#pragma once

#include <cstdint>

class CInstance;

// Frame and step state.
extern int64_t g_FrameStart;        // microseconds: when the previous frame's wait ended
extern int64_t g_SecondStart;       // microseconds: start of the second being counted
extern int32_t g_FrameCount;        // frames counted in that second
extern int32_t g_Fps;               // frames of the previous whole second
extern int32_t g_TargetRate;        // frames per second used by the last frame
extern int64_t g_FrameWait;         // microseconds: the last computed wait
extern int64_t g_WallClockTime;     // seconds (time of day) taken every frame
extern int64_t g_PreviousStepTime;  // microseconds: start of the previous step
extern int64_t g_DeltaTime;         // microseconds between the starts of two steps
extern int32_t g_StepCounter;       // steps that ran to their end
extern bool g_PausedByDebugger;     // frames do not step while set
extern bool g_FrameWaitEnabled;     // initially on
extern int32_t g_ResizeCountdown;   // 10 after a window resize, 1 after a display reset
extern bool g_DrawEnabled;          // off: the room is not drawn, frames are not presented

// One frame; returns the rate used.
int32_t Run_Frame();
// One step.
void Run_Step();

// The wait of a frame that has spent elapsed microseconds at rate frames per
// second: one frame's share less the time spent, never below 0 nor above one
// second. A rate of 0 or less waits nothing.
int64_t Run_FrameWait(int64_t elapsed, int32_t rate);

// Applies the three pending lists in the order activation, object change,
// depth change.
void Run_ApplyPendingChanges();
void Run_ApplyPendingObjectChanges();
void Run_ApplyPendingDepthChanges();
// Empties the object-change and depth-change lists.
void Run_ClearPendingLists();

// Steps the room's physics world, or moves every active instance by friction,
// gravity, its path and its speeds; true when a physics world was stepped.
bool Run_MotionStep(bool anyPath);

// Advances the instance's image index and performs the animation-end event
// when it wraps.
void Instance_AdvanceAnimation(CInstance* instance);

// Sets the clocks as the main loop begins.
void Run_EnterMainLoop();

// A display change that the resize countdown would apply over the next
// frames (a new client size, a full-screen switch), applied now: before a
// message box takes the main thread. Nothing when none is pending.
void Run_ApplyPendingDisplayChange();
