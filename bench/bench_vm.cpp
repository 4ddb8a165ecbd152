// The interpreter against Lua 5.4 on the same two loops: an arithmetic loop
// (s += i while i < n) and a loop of function calls (i = add1(i) while i < n),
// each n = 100000 iterations per benchmark iteration.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>
#include <string>

#include "support/VMGame.h"
#include "support/VMPrograms.h"
#include "support/VMRun.h"

namespace {

constexpr int kLoops = 100000;

const char* const kCalls = R"(
    push.int 0
    conv.i.v
    pop.v.v local 100000
@loop:
    push.v local 100000
    push.int 100000
    conv.i.v
    set.v.v lt
    bf @done
    push.v local 100000
    call.i 100000 1
    pop.v.v local 100000
    b @loop
@done:
    push.v local 100000
    ret.v
)";

const char* const kAdd1 = R"(
    push.v -13 0
    push.int 1
    add.i.v
    ret.v
)";

void RunBytecode(benchmark::State& state, const std::string& source, double expected)
{
    VMScope vm;
    VMGame game(VMGame::Scripts{{"add1", kAdd1}});
    std::unique_ptr<CCode> code = VM_MakeCode(VM_Assemble(source));
    for (auto _ : state) {
        RValue result;
        RValue_SetUndefined(&result);
        VM_Exec(code.get(), nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        if (result.val != expected) state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(result.val);
    }
    state.SetItemsProcessed(state.iterations() * kLoops);
}

void RunLua(benchmark::State& state, const char* chunk, double expected)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (luaL_loadstring(lua, chunk) != LUA_OK) {
        state.SkipWithError(lua_tostring(lua, -1));
        lua_close(lua);
        return;
    }
    const int function = luaL_ref(lua, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(lua, LUA_REGISTRYINDEX, function);
        lua_call(lua, 0, 1);
        const double result = lua_tonumber(lua, -1);
        lua_pop(lua, 1);
        if (result != expected) state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kLoops);
    lua_close(lua);
}

void BM_BytecodeArithmeticLoop(benchmark::State& state)
{
    RunBytecode(state, VM_SumLoopSource(kLoops), 4999950000.0);
}
BENCHMARK(BM_BytecodeArithmeticLoop);

void BM_LuaArithmeticLoop(benchmark::State& state)
{
    RunLua(state, "local s, i = 0.0, 0.0 while i < 100000 do s = s + i i = i + 1 end return s",
           4999950000.0);
}
BENCHMARK(BM_LuaArithmeticLoop);

void BM_BytecodeCallLoop(benchmark::State& state)
{
    RunBytecode(state, kCalls, 100000.0);
}
BENCHMARK(BM_BytecodeCallLoop);

void BM_LuaCallLoop(benchmark::State& state)
{
    RunLua(state,
           "local function add1(x) return x + 1 end local i = 0.0 while i < 100000 do i = add1(i) end return i",
           100000.0);
}
BENCHMARK(BM_LuaCallLoop);

} // namespace
