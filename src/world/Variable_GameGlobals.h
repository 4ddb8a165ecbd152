// The global builtin variables: the running call's arguments, the current
// room with its backgrounds and views, score, lives and health, the input
// state, the clock, the event being performed, the error state and a few
// fixed values. They ignore the object they are called on. Services that
// belong to subsystems not yet built (input, drawing, the date, the save
// area) are reached through the hooks below.
#pragma once

#include <cstdint>
#include <ctime>

#include "gpu/GR_Frame.h"

// Registers the global builtins in their fixed order, up to
// font_texture_page_size; the platform's six follow from their own routine.
void Variable_RegisterGlobalBuiltins();
// os_type, os_device, os_version, os_browser, browser_width, browser_height.
void Variable_RegisterPlatformBuiltins();
// The room group of the global builtins, instance_count to view_camera; run
// by Variable_RegisterGlobalBuiltins at its place in the order.
void Variable_RegisterRoomBuiltins();

// Lives and health as their variables and the actions set them: running out
// (from above 0 to 0 or below) performs the no-more-lives (no-more-health)
// event on every instance once.
void Game_SetLives(int32_t lives);
void Game_SetHealth(double health);

// What the variables need of other services. Their owners set the members at
// start-up; a null getter answers 0 (or an empty text) and a null setter
// drops the write. The setters receive only values the service takes: mouse
// buttons 1 to 3, keys 0 to 255, at most 1024 typed characters.
struct GlobalVariableServices {
    // Mouse device 0, in room coordinates (Window_MouseRoomX / Y).
    int32_t (*mouseRoomX)() = nullptr;
    int32_t (*mouseRoomY)() = nullptr;
    int32_t (*mouseButton)() = nullptr;           // IO_GetMouseButton
    void (*setMouseButton)(int32_t button) = nullptr;
    int32_t (*mouseLastButton)() = nullptr;
    void (*setMouseLastButton)(int32_t button) = nullptr;
    int32_t (*keyHeld)() = nullptr;
    void (*setKeyHeld)(int32_t key) = nullptr;
    int32_t (*lastKey)() = nullptr;
    void (*setLastKey)(int32_t key) = nullptr;
    uint16_t (*lastChar)() = nullptr;
    void (*setLastChar)(uint16_t character) = nullptr;
    const char* (*typedText)() = nullptr;         // UTF-8
    void (*setTypedText)(const char* text) = nullptr;

    // The size of a background asset; false when it does not exist (Background_Get).
    bool (*backgroundSize)(int32_t index, int32_t& width, int32_t& height) = nullptr;
    // Marks the drawing's culling rectangle stale.
    void (*invalidateCullRect)() = GR_CullRect_Invalidate;
    // The window size values of the display code.
    int32_t (*browserWidth)() = nullptr;
    int32_t (*browserHeight)() = nullptr;

    // Frames counted in the previous whole second (the frame loop's count).
    int32_t (*framesPerSecond)() = nullptr;

    // The broken-down current time by the date time-zone setting (Date_Now);
    // null: the local time of the system clock.
    void (*dateNow)(std::tm& now) = nullptr;
    // The save-area prefix (Win32_GetSavePrefix), the game data file's path
    // (Runner_GameFilePath) and the executable's (Win32_GetExePath); null: empty.
    const char* (*savePrefix)() = nullptr;
    const char* (*gameFilePath)() = nullptr;
    const char* (*exePath)() = nullptr;
};
extern GlobalVariableServices g_GlobalVariableServices;
