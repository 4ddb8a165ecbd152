// A small game of the newer runtime model, run by the runner as the
// executable runs it (headless, on the null device, with every frame service
// of its own), that plays until it has saved itself: two rooms, the first
// persistent, and a copy of it that every run of the game makes at its start
// (room_duplicate), both kept while the second room runs; a persistent
// keeper that leaves a room of more than sixteen instances, instances with
// variables (one deactivated), layers made at run time with a sprite and a
// tile map, tiles,
// the views' cameras and one of the game's own, a virtual key, the cursor
// sprite, globals and a pending room change. Saves are then loaded into it
// between two frames and played on as a game does: the saved room change,
// the deactivated activated, a new instance, tile, layer, tile map and
// camera, an instance destroyed, every kept room visited, tiles, tile maps and
// cameras read back through their builtins, and another save, which is
// loaded again and played;
// the loader and the runner meanwhile do what they do with what a save holds
// (the room fitted to the window, the views and their cameras drawn, the
// virtual keys, the cursor). Shared by the saved-game tests and the
// saved-game fuzz target: nothing of a test framework in it. Its run of a
// game file, its builtin calls and its two rooms serve the builtin sweep's
// game too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/FormWriter.h"

class CInstance;
struct GameLinkRecord;
struct RValue;

// A game file run by the runner as the executable runs it: headless, its
// consoles quiet, frame waits ended by a stepped clock. It holds the
// process's consoles, switches, model and error state for its life and gives
// them back as it found them.
class HeadlessGameRun {
public:
    // Writes the game into the file; `fillRecord` links the game's own code.
    HeadlessGameRun(std::string file, const std::vector<uint8_t>& game, void (*fillRecord)(GameLinkRecord*));
    ~HeadlessGameRun();
    HeadlessGameRun(const HeadlessGameRun&) = delete;
    HeadlessGameRun& operator=(const HeadlessGameRun&) = delete;

    // A new run of the game, whose errors are its own (a run going is ended first).
    void Start();
    void End();
    bool Running() const { return m_running; }

private:
    struct Held;
    std::unique_ptr<Held> m_held;
    std::string m_file;
    void (*m_fillRecord)(GameLinkRecord*);
    bool m_running = false;
};

// The index of a builtin the game's own code calls; a name that is no
// builtin ends the process (the game's code is wrong, not what it plays).
int SaveGamePlay_Builtin(const char* name);
// The builtin called as compiled code calls it; the arguments are released.
// Its answer as a real, -1 for one that is not a number.
double SaveGamePlay_Call(int index, std::vector<RValue> args, CInstance* self, CInstance* other);

// The small games' header and options: the newer runtime model, the dock
// (room 0) first and the orbit (room 1) after it.
void SaveGamePlay_Header(FormWriter& form, int32_t width, int32_t height, int32_t lastInstanceId);

// The objects of the small games (objects 0 to 2): the keeper, persistent,
// whose step runs code entry 0; the ship, of sprite 0, whose step runs entry
// 1; the rock, of sprite 0.
struct SmallGameObjects {
    FormObject keeper, ship, rock;
};
SmallGameObjects SaveGamePlay_Objects();

// The two rooms of the small games, without their instances: the dock,
// persistent, with a view of the whole room and one of its top right quarter
// following the ship object; the orbit, whose one view follows it. And the
// layers their lists start from: the instances' (its words the caller's) and
// a background.
struct SmallGameRooms {
    FormRoom dock, orbit;
    FormLayer instances, back;
};
SmallGameRooms SaveGamePlay_Rooms(int32_t width, int32_t height, int32_t shipObject);

// What became of one load.
struct SavePlayOutcome {
    bool loaded = false;  // false: refused
    bool ended = false;   // the game ended while it played on (the next load starts it again)
    bool reloaded = false;  // the game's own next save was loaded and played on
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

// A save changed: one value in its place, a text, or a count with its records.
struct SaveVariant {
    std::string label;  // which value, how, and to what
    std::vector<uint8_t> bytes;
    bool single = true;  // one value changed in its place, every other byte as it was
    // A field of a record past the first two of a long run (the ten thousand
    // global flags): played on in short, a frame before the next save and
    // one after its load.
    bool repeat = false;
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
    // has ended is started again first); `inShort` plays only a frame
    // before the next save and one after its load.
    SavePlayOutcome LoadAndPlay(const std::vector<uint8_t>& bytes, bool inShort = false);

    // Loads the written save and tells the ids that the next camera,
    // instance, tile and layer would take: the same after every good load of
    // it, whatever was loaded before.
    std::string IdCounters();

    // Every value that a load of the written save reads, in the order read
    // (recorded from the loader's own reads of its buffer).
    std::vector<SaveRead> Reads();

    // The save the game wrote after the last load that was taken and played.
    const std::vector<uint8_t>& Next() const;

private:
    SavePlayOutcome Play(const std::vector<uint8_t>& bytes, bool inShort);
    struct Run;
    std::unique_ptr<Run> m_run;
    std::vector<uint8_t> m_written;
};

// The running game's save, as it writes it; and a load of bytes into the
// game as it stands, without playing on (true when the game took them).
std::vector<uint8_t> SaveOfGame();
bool LoadDirectly(const std::vector<uint8_t>& bytes);
// The running game's save with structs in its globals, as a game that holds
// them writes it: the first global a struct, the second [1, struct,
// [struct]]. The game is then loaded back to the save of it as it stood.
std::vector<uint8_t> SaveOfGameHoldingStructs();

// The variants of a save, made one at a time: a save of fifteen thousand
// values has some ten thousand. Each read value is changed to each end of
// its type, -1 and 0, and (integers) to one less and one more, the last two
// ids 2147483646 and 2147483647 and the same field of the record before it. Each
// text is cut, made 100,000 letters longer, broken as UTF-8 and left
// without its end. A count followed by that many records of one shape (found
// from the types read: the longest shape that repeats as often as the
// count says; a count inside a record of a run holds the same value in
// every record of it, so a small coordinate or id is taken for no count) is
// changed with its records: one more (a copy of the last) and
// one fewer (the first or the last gone). In a run of more than three
// records, each field of each record is changed, but past the first two
// records and the last each to one of its changes in turn, and the same
// field of 32 records in a row in one variant (ten thousand global flags
// would otherwise take as many loads).
class SaveVariantSet {
public:
    SaveVariantSet(const std::vector<uint8_t>& save, const std::vector<SaveRead>& reads);
    size_t Count() const { return m_changes.size(); }
    SaveVariant Make(size_t index) const;
    // How many counts were found with their records.
    size_t CountsWithRecords() const { return m_runs.size(); }

private:
    struct Change {
        uint32_t read;  // the value changed, or the count
        uint8_t how;
        uint8_t pick;
        bool repeat = false;
    };
    struct RecordRun {
        uint32_t count;   // the read of the count
        uint32_t period;  // reads in one record
        uint32_t records;
    };
    struct Member {
        uint32_t read;
        uint8_t pick;
    };
    struct Group {
        size_t key;  // the field's read in the run's third record
        uint32_t index;
        std::vector<Member> members;
    };
    int32_t RecordStart(const RecordRun& run, uint32_t record) const;
    std::vector<std::vector<uint8_t>> Values(size_t read) const;

    const std::vector<uint8_t>& m_save;
    const std::vector<SaveRead>& m_reads;
    std::vector<int32_t> m_before;  // the same field of the record before, -1 when none
    std::vector<uint32_t> m_periodOf;  // reads in a record of the innermost run holding the read
    std::vector<RecordRun> m_runs;
    std::vector<Group> m_groups;
    std::vector<Change> m_changes;
};
