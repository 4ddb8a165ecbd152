/*
 * Holds the game-wide values as plain globals and puts their starting values back for a new run.
 * The three captions are the only members that own memory, so a reset releases them before
 * creating fresh texts, and shutdown needs only that release.
 */
#include "foundation/Game_State.h"

#include "foundation/RefString.h"

int32_t g_Score = 0;
int32_t g_Lives = -1;
double g_Health = 100.0;
bool g_ShowScore = true;
bool g_ShowScoreSet = false;
bool g_ShowLives = false;
bool g_ShowHealth = false;
// The captions stay null until the first reset, which hands these nulls to RefString_Release
// before it creates the texts.
RefString* g_CaptionScore = nullptr;
RefString* g_CaptionLives = nullptr;
RefString* g_CaptionHealth = nullptr;
bool g_CaptionChanged = false;
int32_t g_CursorSprite = -1;
int32_t g_TransitionKind = 0;
int32_t g_TransitionSteps = 0;
int32_t g_ViewCurrent = 0;
int32_t g_GameId = 0;

int32_t g_CurrentRoomIndex = -1;

bool g_ArgumentRelative = false;
double MeasuredFps = 0.0;

int32_t g_ApplicationSurface = kNoSurface;
int32_t g_ApplicationSurfaceWidth = -1;
int32_t g_ApplicationSurfaceHeight = -1;
int32_t g_ApplicationSurfacePendingWidth = -1;
int32_t g_ApplicationSurfacePendingHeight = -1;
bool g_ApplicationSurfaceResizePending = false;
bool g_ApplicationSurfaceDrawn = true;

void GameState_Reset()
{
    g_TransitionKind = 0;
    g_Score = 0;
    g_ShowScore = true;
    g_ShowScoreSet = false;
    g_CaptionChanged = false;
    g_Lives = -1;
    g_ShowLives = false;
    g_ShowHealth = false;
    g_Health = 100.0;
    g_ViewCurrent = 0;
    g_CursorSprite = -1;
    g_GameId = 0;

    // Only the record of the surface is cleared; this function does not release the surface
    // itself.
    g_ApplicationSurface = kNoSurface;
    g_ApplicationSurfaceWidth = -1;
    g_ApplicationSurfaceHeight = -1;
    g_ApplicationSurfacePendingWidth = -1;
    g_ApplicationSurfacePendingHeight = -1;
    g_ApplicationSurfaceResizePending = false;
    g_ApplicationSurfaceDrawn = true;

    // Each caption starts as a text of its own; a restart drops the old ones.
    GameState_Free();
    // Creation has to follow GameState_Free, which would otherwise release the new texts and leave
    // the old ones unreleased.
    g_CaptionScore = RefString_Create("Score: '");
    g_CaptionLives = RefString_Create("Lives: ");
    g_CaptionHealth = RefString_Create("Health: ");
}

void GameState_Free()
{
    g_CaptionScore = RefString_Release(g_CaptionScore);
    g_CaptionLives = RefString_Release(g_CaptionLives);
    g_CaptionHealth = RefString_Release(g_CaptionHealth);
}
