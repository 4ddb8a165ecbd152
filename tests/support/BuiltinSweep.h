// A small game of the newer runtime model in which any registered builtin is
// called as compiled code calls it, and the game then plays a frame, changes
// room, saves and loads that save. The game holds something of each kind a
// builtin's id may name: more than 16 instances of several objects (one
// persistent) in a persistent room and another room, layers, tiles, a tile
// map, a layer sprite, paths, a time line, a script, a font, sounds, ds_*
// structures of each kind, buffers, a surface, cameras, a particle system with
// its type and emitter, a vertex format and buffer, a motion-planning grid.
// The table of values an argument takes and the ordinary value of each
// argument come from here too. Shared by the builtin sweep's program and its
// fuzz target: nothing of a test framework in it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HeadlessGameRun;

// One value of the table: a real or a text, with the label a report names it by.
struct SweepValue {
    std::string label;
    bool text = false;
    double real = 0.0;
    std::string letters;
};

// What became of one call and the play after it.
struct SweepOutcome {
    bool called = false;  // the builtin ran (in the step of the game's keeper, else between frames)
    bool ended = false;   // the game ended (a fatal error, game_end); it starts again at the next call
    bool saved = false;   // the game wrote its save after the room change
    bool loadTaken = false;  // and took that save back
};

// The parts of a cycle, each given its own bound by the caller.
enum class SweepPhase { kCall, kPlay, kIdle };

class BuiltinSweepGame {
public:
    // Writes the game file into the folder (which exists); the game starts
    // at the first Open or Cycle.
    explicit BuiltinSweepGame(const std::string& folder);
    ~BuiltinSweepGame();
    BuiltinSweepGame(const BuiltinSweepGame&) = delete;
    BuiltinSweepGame& operator=(const BuiltinSweepGame&) = delete;

    // Starts the game anew and plays its opening, which makes everything it
    // holds; false when it could not.
    bool Open();

    // Told at the start of each part of a cycle (to arm a bound for it).
    void OnPhase(void (*phase)(SweepPhase)) { m_phase = phase; }

    // The registry as the game registered it.
    int BuiltinCount() const;
    std::string BuiltinName(int index) const;
    int BuiltinArguments(int index) const;  // -1: any count
    // Why the builtin is never called, or null when it is.
    static const char* Excluded(const std::string& name);

    // The table (filled by the first Open: its ids are the game's), and the
    // value that makes the builtin's argument do its real work.
    const std::vector<SweepValue>& Table() const { return m_table; }
    SweepValue Ordinary(int index, int position) const;
    // The argument counts a builtin is swept with: its own, or for one that
    // takes any count, none and kAnyCountSwept.
    static std::vector<int> Counts(int declared);
    static constexpr int kAnyCountSwept = 4;

    // Calls the builtin with these values, then a frame, a room change, a
    // save and its load. Starts the game first when it is not running.
    SweepOutcome Cycle(int index, const std::vector<SweepValue>& args);

private:
    std::unique_ptr<HeadlessGameRun> m_run;
    std::vector<SweepValue> m_table;
    void (*m_phase)(SweepPhase) = nullptr;
};

// One call of a sweep: the builtin, its argument count, and (unless the
// position is -1, the call with ordinary values only) the argument that
// takes the table's value.
struct SweepCall {
    int index = 0;
    int count = 0;
    int position = -1;
    int value = 0;
};

// The calls of one builtin, in the order a sweep makes them.
std::vector<SweepCall> Sweep_CallsOf(const BuiltinSweepGame& game, int index);
// The values of the call.
std::vector<SweepValue> Sweep_Arguments(const BuiltinSweepGame& game, const SweepCall& call);
// "name(argument 2 = -3e9 of 4)" and the like.
std::string Sweep_Describe(const BuiltinSweepGame& game, const SweepCall& call);
