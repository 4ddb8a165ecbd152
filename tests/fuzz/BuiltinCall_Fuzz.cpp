// Fuzz target of builtin calls: the input picks a registered builtin (not
// one the sweep leaves out), its argument count and each argument (a value
// of the sweep's table, the argument's ordinary value, a raw real or a raw
// text), and the call is made in the small game of the builtin sweep
// (tests/support/BuiltinSweep.h), which then plays a frame, changes room,
// saves and loads that save. A crash, a sanitizer report, a call past
// libFuzzer's -timeout or its memory limits, or a save the game wrote and then
// refused ends the run as a finding.
//
// Run with --seeds=DIR (before any corpus folder) to write a seed for each
// builtin (its ordinary call) into DIR and end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzGame.h"
#include "support/BuiltinSweep.h"

namespace {

// The game, started anew for each input so that an input does the same
// whatever ran before it.
struct FuzzedGame : FuzzGame<BuiltinSweepGame> {
    FuzzedGame() : FuzzGame("builtin_fuzz_")
    {
        if (!game->Open()) {
            std::fprintf(stderr, "the builtin calls' fuzz target: the small game did not open\n");
            std::abort();
        }
    }
};

FuzzedGame& Game()
{
    return FuzzGame_Once<FuzzedGame>();
}

// Reads the input front to back; past its end every read is zero.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint16_t Word() { return uint16_t(Byte() | (Byte() << 8)); }
    double Real()
    {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= uint64_t(Byte()) << (8 * i);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
};

// How an argument is chosen.
enum : uint8_t { kFromTable, kOrdinary, kRawReal, kRawText, kHows };
// The longest raw text, and how many times a long one repeats its bytes.
constexpr size_t kRawTextBytes = 64;

int WriteSeeds(const char* folder)
{
    BuiltinSweepGame& game = *Game().game;
    int n = 0;
    for (int index = 0; index < game.BuiltinCount(); ++index) {
        if (BuiltinSweepGame::Excluded(game.BuiltinName(index)) != nullptr) continue;
        const int declared = game.BuiltinArguments(index);
        const int count = declared >= 0 ? declared : 2;
        std::vector<uint8_t> bytes = {uint8_t(index), uint8_t(index >> 8), uint8_t(count)};
        for (int i = 0; i < count; ++i) bytes.push_back(kOrdinary);
        FuzzSeeds_Write(folder, n++, bytes);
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
    BuiltinSweepGame& game = *Game().game;
    Input input{data, size};
    const int index = input.Word() % game.BuiltinCount();
    const std::string name = game.BuiltinName(index);
    if (BuiltinSweepGame::Excluded(name) != nullptr) return 0;
    const int declared = game.BuiltinArguments(index);
    const uint8_t countByte = input.Byte();
    const int count = declared >= 0 ? declared : countByte % 6;
    std::vector<SweepValue> args;
    for (int position = 0; position < count; ++position) {
        switch (input.Byte() % kHows) {
        case kFromTable: args.push_back(game.Table()[input.Byte() % game.Table().size()]); break;
        case kOrdinary: args.push_back(game.Ordinary(index, position)); break;
        case kRawReal: {
            SweepValue v;
            v.real = input.Real();
            args.push_back(v);
            break;
        }
        default: {
            SweepValue v;
            v.text = true;
            const size_t length = input.Byte() % (kRawTextBytes + 1);
            for (size_t i = 0; i < length; ++i) v.letters.push_back(char(input.Byte()));
            args.push_back(v);
            break;
        }
        }
    }
    if (!game.Open()) {
        std::fprintf(stderr, "builtin call: the small game did not open again\n");
        std::abort();
    }
    const SweepOutcome outcome = game.Cycle(index, args);
    if (outcome.saved && !outcome.loadTaken) {
        std::fprintf(stderr, "builtin call: the game refused its own save after a call of %s\n", name.c_str());
        std::abort();
    }
    return 0;
}
