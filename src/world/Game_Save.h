// Saving the game state into a buffer or a file of the save area, and loading
// it back at the start of the next step: the game-wide state, the global
// variables, the rooms with their instances (the running room and every kept
// one), and the blocks of the camera and input modules where those are
// installed. A load reads the whole save before it changes anything, so a cut
// or damaged save is refused and the running game stays as it was.
#pragma once

#include <cstdint>

class CRoom;
class IBuffer;

// The neighbours' parts of a saved game, installed at start-up; what is not
// installed is neither written nor read.
struct GameSaveServices {
    int32_t (*stepCounter)() = nullptr;
    void (*setStepCounter)(int32_t steps) = nullptr;
    bool (*drawEventsEnabled)() = nullptr;
    void (*setDrawEventsEnabled)(bool enabled) = nullptr;
    void (*saveCameras)(IBuffer* buffer) = nullptr;
    bool (*loadCameras)(IBuffer* buffer) = nullptr;
    void (*saveInput)(IBuffer* buffer) = nullptr;
    bool (*loadInput)(IBuffer* buffer) = nullptr;
    // Sizes the screen to the room that runs after a load.
    void (*fitRoom)(CRoom* room) = nullptr;
};
extern GameSaveServices g_GameSaveServices;

constexpr int32_t kSaveFormat = 851;

// Writes the state at the buffer's write position.
void Game_SaveToBuffer(IBuffer* buffer);
// game_save: the state into the named file of the save area; false when the
// save area refuses the name or the write fails.
bool Game_Save(const char* name);
// game_load: reads the file (save area first, then the read path) and queues
// it; false, with a warning on the debug console, when it is not found or a
// file load is already waiting.
bool Game_Load(const char* name);
// Queues a buffer the caller keeps owning (game_load_buffer).
bool Game_QueueLoad(IBuffer* buffer);
// At the start of a step: performs the queued load. False when nothing was
// queued or the save was refused.
bool Game_ProcessPendingLoad();
// Reads a save from the buffer's read position now; false (and nothing
// changed, bar a global-variable count that does not match, which is fatal)
// when it is refused.
bool Game_LoadFromBuffer(IBuffer* buffer);

// Builtin registrar run by InitFSLFunctions.
void Function_GameSave_Register();
