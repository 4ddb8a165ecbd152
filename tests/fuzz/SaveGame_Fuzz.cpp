// Fuzz target of saved games: arbitrary bytes loaded into a small game that
// the runner runs headless, as the saved-game tests run it
// (tests/support/SaveGamePlay.h), and played on after a load that is taken:
// frames, new instances, tiles, layers and cameras, the saved room change
// and another save, with the runner's own fitting and drawing. A save that
// does not hold together must be refused without reading outside the buffer
// and without changing the running game; one that is taken must play on
// with every id finding what it names, and the game's own save must bring
// every id counter back after it. Anything else ends the run as a finding.
//
// Run with --seeds=DIR (before any corpus folder) to write seed saves into
// DIR and end: the save the small game writes (a running room with
// instances, layers made at run time and tiles, a kept room, cameras, a
// pending room change, a virtual key and globals), the same with structs in
// its globals, and the variants of the first that the saved-game test plays:
// each value at the ends of its type, -1, 0 and (integers) the same field of
// the record before it, so two instances, layers, tiles or cameras of one id
// and so on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzGame.h"
#include "support/SaveGamePlay.h"

namespace {

// The game, with the id counters its own save brings back.
struct FuzzedGame : FuzzGame<SaveGamePlay> {
    FuzzedGame() : FuzzGame("save_fuzz_")
    {
        if (game->Written().empty()) {
            std::fprintf(stderr, "the saved game's fuzz target: the small game did not save itself\n");
            std::abort();
        }
        counters = game->IdCounters();
    }
    std::string counters;
};

FuzzedGame& Game()
{
    return FuzzGame_Once<FuzzedGame>();
}

void Finding(const std::string& what)
{
    std::fprintf(stderr, "saved game: %s\n", what.c_str());
    std::abort();
}

int WriteSeeds(const char* folder)
{
    SaveGamePlay& game = *Game().game;
    int n = 0;
    FuzzSeeds_Write(folder, n++, game.Written());
    // A save whose globals hold structs, alone and in arrays: records of a
    // kind alone, as older runners wrote them too.
    FuzzSeeds_Write(folder, n++, SaveOfGameHoldingStructs());
    // Every change of a count with its records or of a text, and a sample of
    // the tens of thousands of single values.
    const std::vector<SaveRead> reads = game.Reads();
    const SaveVariantSet variants(game.Written(), reads);
    for (size_t i = 0; i < variants.Count(); ++i) {
        const SaveVariant variant = variants.Make(i);
        if (!variant.single || i % 8 == 0) FuzzSeeds_Write(folder, n++, variant.bytes);
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzGame_Initialize<FuzzedGame>(*argc, *argv, WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    FuzzedGame& fuzzed = Game();
    const SavePlayOutcome outcome = fuzzed.game->LoadAndPlay(std::vector<uint8_t>(data, data + size));
    if (!outcome.problem.empty()) Finding(outcome.problem);
    if (outcome.loaded && !outcome.reloaded && !outcome.ended) Finding("a save was taken and did not play on");
    if (outcome.loaded) {
        const std::string counters = fuzzed.game->IdCounters();
        if (counters != fuzzed.counters) Finding("the game's own save brings back " + counters + " where it brought " +
                                                 fuzzed.counters);
    }
    return 0;
}
