// The game a fuzz target plays every input in: made once for the whole
// process, at its first use, in a folder of its own; at the exit it ends as
// a run does, so that it leaves nothing behind for the leak check, and the
// folder goes with it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzFolder.h"
#include "FuzzSeeds.h"

// The game, made in `$TMPDIR/<prefix>XXXXXX`. A target's own checks of its
// opening go in the constructor of a type made from this one.
template <typename Game> struct FuzzGame {
    explicit FuzzGame(const char* prefix) : folder(FuzzFolder_Make(prefix))
    {
        game = std::make_unique<Game>(folder);
    }
    ~FuzzGame()
    {
        game.reset();
        std::filesystem::remove_all(folder);
    }
    FuzzGame(const FuzzGame&) = delete;
    FuzzGame& operator=(const FuzzGame&) = delete;

    std::string folder;
    std::unique_ptr<Game> game;
};

// The process's one `Fuzzed` (a FuzzGame or one made from it), made at the
// first call and deleted at the exit.
template <typename Fuzzed> Fuzzed& FuzzGame_Once()
{
    static Fuzzed* s_fuzzed = nullptr;
    if (s_fuzzed == nullptr) {
        s_fuzzed = new Fuzzed;
        std::atexit([] {
            delete s_fuzzed;
            s_fuzzed = nullptr;
        });
    }
    return *s_fuzzed;
}

// From LLVMFuzzerInitialize: the seeds when they are asked for (the process
// then ends), else the game made before the first input.
template <typename Fuzzed> void FuzzGame_Initialize(int argc, char** argv, int (*writeSeeds)(const char* folder))
{
    FuzzSeeds_OnRequest(argc, argv, writeSeeds);
    FuzzGame_Once<Fuzzed>();
}
