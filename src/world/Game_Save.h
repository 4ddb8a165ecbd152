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
struct CameraSection;

// The neighbours' parts of a saved game, installed at start-up; what is not
// installed is neither written nor read.
struct GameSaveServices {
    int32_t (*stepCounter)() = nullptr;
    void (*setStepCounter)(int32_t steps) = nullptr;
    bool (*drawEventsEnabled)() = nullptr;
    void (*setDrawEventsEnabled)(bool enabled) = nullptr;
    void (*saveCameras)(IBuffer* buffer) = nullptr;
    // The camera section is read aside and installed only once the whole save
    // is accepted.
    bool (*readCameras)(IBuffer* buffer, CameraSection& section) = nullptr;
    void (*installCameras)(CameraSection& section) = nullptr;
    void (*saveInput)(IBuffer* buffer) = nullptr;
    bool (*loadInput)(IBuffer* buffer) = nullptr;
    // Sizes the screen to the room that runs after a load.
    void (*fitRoom)(CRoom* room) = nullptr;
};
extern GameSaveServices g_GameSaveServices;

constexpr int32_t kSaveFormat = 851;

// False when a room, running or kept, has a physics world, which a load
// could not bring back.
bool Game_CanSave();
// Writes the state at the buffer's write position. A room with a physics
// world cannot be brought back by a load: then nothing is written, the fatal
// error "game_save unavailable for rooms using physics" is raised and the
// answer is false.
bool Game_SaveToBuffer(IBuffer* buffer);
// game_save: the state into the named file of the save area; false when the
// state cannot be saved, the save area refuses the name or the write fails.
bool Game_Save(const char* name);
// game_load: reads the file (save area first, then the read path) and queues
// it; false, with a warning on the debug console, when it is not found or a
// file load is already waiting.
bool Game_Load(const char* name);
// Queues the game's buffer of that index (game_load_buffer), which the game
// keeps owning: it is looked up when the load runs, so a buffer deleted
// meanwhile is never read. False when a file load is waiting or no buffer has
// the index.
bool Game_QueueLoad(int32_t bufferIndex);
// At the start of a step: performs the queued load. False when nothing was
// queued, the queued buffer is gone or the save was refused.
bool Game_ProcessPendingLoad();
// Reads a save from the buffer's read position now; false (and nothing
// changed: globals, cameras and rooms are read aside and installed together;
// a global-variable count that does not match is also fatal) when it is
// refused. Besides a cut or damaged save, a save whose values the game could
// not go on with is refused: an instance id below the first instance id, two
// instances, tiles or layers of one id in a room, an id counter left with no
// next id, a pending room change to a room the game does not hold. The
// instance, tile and layer id counters then move past every loaded id.
bool Game_LoadFromBuffer(IBuffer* buffer);

// Builtin registrar run by InitFSLFunctions.
void Function_GameSave_Register();
