/*
 * Carries calls between compiled functions: Game_Call and Game_CallScript turn a braced list into
 * a count and a pointer array, and Game_Arg reads that form safely on the other side.
 */
#include "game/Game_Code.h"

namespace {

// The callee reads the pointers and never writes the array.
RValue** ArgArray(std::initializer_list<RValue*> args)
{
    // An empty list becomes null, which Game_Arg tests for. The array lasts only for the call, so
    // a callee must not keep the pointer.
    return args.size() == 0 ? nullptr : const_cast<RValue**>(args.begin());
}

} // namespace

RValue* Game_Arg(int argc, RValue** args, int k)
{
    // Shared by every argument not passed: with argc 1, asking for k = 1 returns this value.
    static RValue s_undefined = {{.val = 0.0}, 0, VALUE_UNDEFINED};
    if (k >= 0 && k < argc && args != nullptr && args[k] != nullptr) return args[k];
    // Undefined again for every reader, whatever an earlier one left in it.
    RValue_Release(&s_undefined);
    return &s_undefined;
}

void Game_SetLine(int32_t line)
{
    if (CallStackHead != nullptr) CallStackHead->line = line;
}

int32_t Game_RepeatCount(RValue* count)
{
    const int32_t n = Game_ToInt32(count);
    return n > 0 ? n : 0;
}

RValue* Game_Call(CInstance* self, CInstance* other, RValue* result, int32_t builtin,
                  std::initializer_list<RValue*> args)
{
    return Game_CallFunction(self, other, result, Game_Builtin(builtin), int(args.size()),
                             ArgArray(args));
}

RValue* Game_CallScript(CompiledScriptFn script, CInstance* self, CInstance* other,
                        RValue* result, std::initializer_list<RValue*> args)
{
    return script(self, other, result, int(args.size()), ArgArray(args));
}
