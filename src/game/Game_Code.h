// What every compiled function of the game uses: the runtime's compiled-code
// form (code/Game_LinkRecord.h), the game's names and slots, its scripts, and
// the few rules of the form that are the game's own: counted script arguments,
// with blocks, repeat counts and calls through the name tables.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "code/Game_LinkRecord.h"
#include "game/Game_Names.h"
#include "game/Game_Scripts.h"
#include "world/With_Iterator.h"

// The code table, generated from gamedata/code.txt: scripts, then object
// events, then the rooms' instance creation code.
extern LinkCodeEntry g_GameCodeTable[];
extern const int32_t g_GameCodeCount;
extern const int32_t g_GameScriptCount;

// A temporary of a compiled function: undefined at first, released on every
// way out of the function.
struct GameTemp {
    RValue value;

    GameTemp() { RValue_SetUndefined(&value); }
    ~GameTemp() { RValue_Release(&value); }
    GameTemp(const GameTemp&) = delete;
    GameTemp& operator=(const GameTemp&) = delete;

    RValue* operator&() { return &value; }
};

// Argument k of a script. An argument the caller did not pass reads as
// undefined, so a short call cannot reach past the caller's array.
RValue* Game_Arg(int argc, RValue** args, int k);

// The running compiled function's frame (the innermost of the chain) is at
// statement `line`: for code that several handlers share and that runs in
// the frame of the handler that called it.
void Game_SetLine(int32_t line);

// A repeat loop's count: the value as a 32-bit integer, taken once before the
// loop; none when 0 or less.
int32_t Game_RepeatCount(RValue* count);

// A builtin called by index through the builtin-name table (bf::...), with
// values as arguments; the result is released first.
RValue* Game_Call(CInstance* self, CInstance* other, RValue* result, int32_t builtin,
                  std::initializer_list<RValue*> args = {});
// A script called directly with the caller's self and other.
RValue* Game_CallScript(CompiledScriptFn script, CInstance* self, CInstance* other,
                        RValue* result, std::initializer_list<RValue*> args = {});

// A with block: the body runs once per instance of the target with self set
// to it and other to the previous self; self and other are put back after.
//     Game_With(self, other, target, [&] { ... });
template <typename Body>
void Game_With(CInstance*& self, CInstance*& other, int32_t target, Body&& body)
{
    WithIterator iterator;
    if (WithIterator_Init(&iterator, &self, &other, target) > 0) {
        do {
            body();
        } while (WithIterator_Next(&iterator, &self));
    }
    WithIterator_End(&iterator, &self, &other);
}
