// A small game of the newer runtime model, run by the runner as the
// executable runs it (headless, on the null device, with every frame service
// of its own), that plays until it has saved itself: two rooms, the first
// persistent and kept while the second runs, instances with variables (one
// deactivated), layers made at run time with a sprite and a tile map, tiles,
// the views' cameras and one of the game's own, a virtual key, the cursor
// sprite, globals and a pending room change. Saves are then loaded into it
// between two frames and played on: a few frames, a new instance, tile, layer
// and camera, an instance destroyed, the saved room change, and another save;
// the loader and the runner meanwhile do what they do with what a save holds
// (the room fitted to the window, the views and their cameras drawn, the
// virtual keys, the cursor). Shared by the saved-game tests and the
// saved-game fuzz target: nothing of a test framework in it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What became of one load.
struct SavePlayOutcome {
    bool loaded = false;  // false: refused
    bool ended = false;   // the game ended while it played on (the next load starts it again)
    // What the game could not live with, empty when nothing: a refused load
    // that changed the running game, an id found as another instance or
    // layer, a save that grew past what was loaded, counters that a good
    // save did not bring back.
    std::string problem;
};

// One value a load reads: where it lies, its buffer item type and bytes.
struct SaveRead {
    int32_t offset = 0;
    int32_t type = 0;
    int32_t width = 0;
};

// A save with one value changed.
struct SaveVariant {
    std::string label;  // which value, how, and to what
    std::vector<uint8_t> bytes;
};

class SaveGamePlay {
public:
    // Writes the game file into the folder (which exists) and starts the
    // game; it has saved itself when the constructor returns, unless it could
    // not (Written() is then empty).
    explicit SaveGamePlay(const std::string& folder);
    ~SaveGamePlay();
    SaveGamePlay(const SaveGamePlay&) = delete;
    SaveGamePlay& operator=(const SaveGamePlay&) = delete;

    const std::vector<uint8_t>& Written() const { return m_written; }

    // Loads the bytes into the game as it stands and plays on (a game that
    // has ended is started again first).
    SavePlayOutcome LoadAndPlay(const std::vector<uint8_t>& bytes);

    // Loads the written save and tells the ids that the next camera,
    // instance, tile and layer would take: the same after every good load of
    // it, whatever was loaded before.
    std::string IdCounters();

    // Every value that a load of the written save reads, in the order read
    // (recorded from the loader's own reads of its buffer).
    std::vector<SaveRead> Reads();

private:
    struct Run;
    std::unique_ptr<Run> m_run;
    std::vector<uint8_t> m_written;
};

// Each read value of the save changed in turn to each end of its type, -1,
// 0, and (integers) the value of the same field in the record before it;
// changes that leave the bytes as they were are left out. A record repeated
// many times (the ten thousand global flags, each camera, each virtual key
// slot) has its values changed in its first two and its last repeat.
std::vector<SaveVariant> SaveVariants(const std::vector<uint8_t>& save, const std::vector<SaveRead>& reads);
