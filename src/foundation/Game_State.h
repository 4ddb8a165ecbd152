// The game-wide state that game code sees through builtin global variables:
// score, lives and health with their display flags and captions, the cursor
// sprite, the room transition, the view being drawn and the application
// surface. The shell resets it at start-up and on restart; the variables only
// read and write it.
#pragma once

#include <cstdint>

struct RefString;

extern int32_t g_Score;
extern int32_t g_Lives;
extern double g_Health;
extern bool g_ShowScore;
extern bool g_ShowScoreSet;  // the companion flag the show_score setter writes
extern bool g_ShowLives;
extern bool g_ShowHealth;
extern RefString* g_CaptionScore;
extern RefString* g_CaptionLives;
extern RefString* g_CaptionHealth;
extern bool g_CaptionChanged;
extern int32_t g_CursorSprite;
extern int32_t g_TransitionKind;
extern int32_t g_TransitionSteps;
extern int32_t g_ViewCurrent;
extern int32_t g_GameId;

// The room being played (an index of the room list); -1 before the first room.
extern int32_t g_CurrentRoomIndex;

// Set while an action marked relative runs (argument_relative).
extern bool g_ArgumentRelative;
// 1,000,000 / the last frame's duration in microseconds, from the end of its
// wait to its present; the frame loop stores it each frame.
extern double MeasuredFps;

// The application surface: its id (kNoSurface when none), size, pending
// resize and whether it is drawn.
constexpr int32_t kNoSurface = static_cast<int32_t>(0xFEEEDEAD);
extern int32_t g_ApplicationSurface;
extern int32_t g_ApplicationSurfaceWidth;
extern int32_t g_ApplicationSurfaceHeight;
extern int32_t g_ApplicationSurfacePendingWidth;
extern int32_t g_ApplicationSurfacePendingHeight;
extern bool g_ApplicationSurfaceResizePending;
extern bool g_ApplicationSurfaceDrawn;

// Puts every field above back to its start-of-game value (new caption texts).
void GameState_Reset();
// Releases the caption texts (at shutdown).
void GameState_Free();
