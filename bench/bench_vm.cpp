// The interpreter against Lua 5.4 on the same loops: an arithmetic loop
// (s += i while i < n), a loop of function calls (i = add1(i) while i < n),
// a loop of property reads and writes on a script object (o.x = o.x + 1,
// against a table field) and a loop of method calls through the object
// (i = o.inc(i), against a method of a table), each n = 100000 iterations
// per benchmark iteration. One more bytecode loop reads and writes the
// property through object targets taken from the stack, and reads one
// through self taken from the stack, as code that names its target at run
// time does (no Lua row: it has no such form; named apart, so that the
// filters of bench/run_pairs.sh leave it out). Apart too: one throw that no
// try block takes, at the bottom of a recursion of n script calls that each
// keep a try record (each calls itself from its catch block), timed from the
// first call to the report of the uncaught exception. And a loop of
// try {} finally { continue }, its finally block laid out after or before
// its try block, for the peak memory of the records the run keeps. And n
// try/finally blocks nested in one call, left on their normal path or by a
// throw at the innermost that each finally block sends on, timed per run.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <utility>

#include "code/Code_Function.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "support/ErrorCapture.h"
#include "support/VMGame.h"
#include "support/VMPrograms.h"
#include "support/VMRun.h"

// Registers the routines of the try-block builtins under their names (VM_Try.cpp).
void Function_TryBlocks_Register();

namespace {

constexpr int kLoops = 100000;

// The loops of the bytecode side: local 0 counts from 0 while below the
// loop count, the body updating it (or not) and the result read at the end.
std::string CountedLoop(const std::string& body, const std::string& result)
{
    return "push.int 0\nconv.i.v\npop.v.v local 100000\n@loop:\npush.v local 100000\npush.int 100000\nconv.i.v\n"
           "set.v.v lt\nbf @done\n" + body + "b @loop\n@done:\n" + result + "ret.v\n";
}
const std::string kCountResult = "push.v local 100000\n";
const std::string kCalls = CountedLoop("push.v local 100000\ncall.i 100000 1\npop.v.v local 100000\n", kCountResult);

const char* const kAdd1 = R"(
    push.v -13 0
    push.int 1
    add.i.v
    ret.v
)";

// "X" and "INC" stand for the slot ids of the object's properties.
std::string WithSlots(std::string source, int32_t x, int32_t inc)
{
    for (auto [name, slot] : {std::pair<std::string, int32_t>{"INC", inc}, {"X", x}}) {
        for (size_t at = source.find(name); at != std::string::npos; at = source.find(name))
            source.replace(at, name.size(), std::to_string(100000 + slot));
    }
    return source;
}

const std::string kProperties =
    CountedLoop("push.v -13 0\npush.v -9 X\npush.int 1\nadd.i.v\npush.v -13 0\npop.v.v -9 X\n"
                "push.v local 100000\npush.int 1\nadd.i.v\npop.v.v local 100000\n",
                "push.v -13 0\npush.v -9 X\n");

// o.x = o.x + 1 with the target -9 on the stack, then self.x read with the
// target -1 on the stack (self is the object).
const std::string kStackTargets = CountedLoop(
    "push.v -13 0\npush.int -9\npush.v stack X\npush.int 1\nadd.i.v\npush.v -13 0\npush.int -9\n"
    "pop.v.v stack X\npush.int -1\npush.v stack X\npopz.v\n"
    "push.v local 100000\npush.int 1\nadd.i.v\npop.v.v local 100000\n",
    "push.v -13 0\npush.v -9 X\n");

const std::string kMethods = CountedLoop(
    "push.v local 100000\npush.v -13 0\npush.v -13 0\npush.v -9 INC\ncall.v 0 1\npop.v.v local 100000\n", kCountResult);

void RunBytecode(benchmark::State& state, const std::string& source, double expected, bool withObject = false,
                 bool objectIsSelf = false)
{
    VMScope vm;
    VMGame game(VMGame::Scripts{{"add1", kAdd1}});
    // The object the loops work on: x, and a method inc of one argument
    // whose code is add1's. Slots 0 and 1 carry internal values.
    std::unique_ptr<CCode> inc = VM_MakeCode(VM_Assemble(kAdd1));
    RValue object;
    RValue_SetUndefined(&object);
    std::string text = source;
    if (withObject) {
        VVObjectBase* o = JS_NewPlainObject();
        Variable_FindOrAdd(o, "first game variable");
        Variable_FindOrAdd(o, "second game variable");
        RValue value;
        RValue_SetReal(&value, 0);
        JS_Put(o, &value, "x", false);
        JS_SetObjectValue(&value, JS_MakeScriptFunction(nullptr, inc.get(), 1, nullptr));
        JS_Put(o, &value, "inc", false);
        JS_SetObjectValue(&object, o);
        text = WithSlots(source, Variable_Find(o, "x"), Variable_Find(o, "inc"));
    }
    std::unique_ptr<CCode> code = VM_MakeCode(VM_Assemble(text));
    for (auto _ : state) {
        RValue result;
        RValue_SetUndefined(&result);
        if (withObject) {
            RValue zero;
            RValue_SetReal(&zero, 0);
            JS_Put(object.pObj, &zero, "x", false);
        }
        CInstance* self = objectIsSelf ? VVObjectBase_AsSelf(object.pObj) : nullptr;
        VM_Exec(code.get(), self, self, &result, nullptr, withObject ? 1 : 0, withObject ? &object : nullptr, 0,
                nullptr);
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

void BM_BytecodePropertyLoop(benchmark::State& state)
{
    RunBytecode(state, kProperties, 100000.0, true);
}
BENCHMARK(BM_BytecodePropertyLoop);

void BM_LuaPropertyLoop(benchmark::State& state)
{
    RunLua(state, "local o = {x = 0} local i = 0 while i < 100000 do o.x = o.x + 1 i = i + 1 end return o.x",
           100000.0);
}
BENCHMARK(BM_LuaPropertyLoop);

void BM_StackTargetLoop(benchmark::State& state)
{
    RunBytecode(state, kStackTargets, 100000.0, true, true);
}
BENCHMARK(BM_StackTargetLoop);

void BM_BytecodeMethodLoop(benchmark::State& state)
{
    RunBytecode(state, kMethods, 100000.0, true);
}
BENCHMARK(BM_BytecodeMethodLoop);

void BM_LuaMethodLoop(benchmark::State& state)
{
    RunLua(state,
           "local o = {} function o:inc(x) return x + 1 end local i = 0.0 while i < 100000 do i = o:inc(i) end "
           "return i",
           100000.0);
}
BENCHMARK(BM_LuaMethodLoop);

void BM_UncaughtThrowUnderDeepRecursion(benchmark::State& state)
{
    VMScope vm;
    ErrorCapture errors;
    for (const auto& [name, argumentCount] : {std::pair<const char*, int>{"@@try_hook@@", 2}, {"@@throw@@", 1},
                                               {"@@finish_catch@@", 0}})
        Function_Add(name, nullptr, argumentCount, 1);
    Function_TryBlocks_Register();
    VMGame game(VMGame::Scripts{{"deep", VM_DeepCatchRecursionSource()}});
    std::unique_ptr<CCode> code =
        VM_MakeCode(VM_Assemble("push.d " + std::to_string(state.range(0)) + "\nconv.d.v\ncall.i 100000 1\nret.v"));
    for (auto _ : state) {
        RValue result;
        RValue_SetUndefined(&result);
        VM_Exec(code.get(), nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        RValue_Release(&result);
        if (errors.Take().find("Unable to find a handler for exception 9") == std::string::npos)
            state.SkipWithError("the throw was not reported");
    }
    Function_Free();
}
BENCHMARK(BM_UncaughtThrowUnderDeepRecursion)->Arg(120000)->Arg(200000)->Unit(benchmark::kMillisecond);

// A loop of n rounds of try {} finally { continue }, its finally block laid
// out before its try block (range 1) or after it with its end (range 0), as
// one run: run under a tool that reports the peak memory, the records the
// run keeps show there.
void BM_FinallyLeftByContinue(benchmark::State& state)
{
    VMScope vm;
    ErrorCapture errors;
    for (const auto& [name, argumentCount] : {std::pair<const char*, int>{"@@try_hook@@", 2}, {"@@try_unhook@@", 0},
                                               {"@@finish_finally@@", 0}})
        Function_Add(name, nullptr, argumentCount, 1);
    Function_TryBlocks_Register();
    const std::string loop = "@loop:\npush.v local 100000\npush.d " + std::to_string(state.range(0)) +
                             "\nconv.d.v\nset.v.v lt\nbf @done\npush.v local 100000\npush.d 1\nadd.d.v\n"
                             "pop.v.v local 100000\npush.int @g\nconv.i.v\npush.int -1\nconv.i.v\n"
                             "call.i @@try_hook@@ 2\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\npush.d 0\nconv.d.v\n";
    const std::string body = state.range(1) != 0
                                 ? "b @loop\n@g:\npopz.v\nb @loop\n" + loop + "b @g\n"
                                 : loop + "@g:\npopz.v\nb @loop\ncall.i @@finish_finally@@ 0\npopz.v\nb @loop\n";
    std::unique_ptr<CCode> code = VM_MakeCode(
        VM_Assemble("push.d 0\nconv.d.v\npop.v.v local 100000\n" + body + "@done:\npush.v local 100000\nret.v\n"));
    for (auto _ : state) {
        RValue result;
        RValue_SetUndefined(&result);
        VM_Exec(code.get(), nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        RValue_Release(&result);
    }
    if (!errors.Take().empty()) state.SkipWithError("the loop reported an error");
    Function_Free();
}
BENCHMARK(BM_FinallyLeftByContinue)->Args({10000000, 0})->Args({10000000, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

// n try/finally blocks nested in one call, as the compiler lays them out;
// the innermost try body throws when range 1 is 1, under a catch around all.
// Each finally block adds 1 to a local, which the run returns.
void BM_NestedFinallyBlocks(benchmark::State& state)
{
    VMScope vm;
    ErrorCapture errors;
    for (const auto& [name, argumentCount] :
         {std::pair<const char*, int>{"@@try_hook@@", 2}, {"@@try_unhook@@", 0}, {"@@finish_finally@@", 0},
          {"@@finish_catch@@", 0}, {"@@throw@@", 1}})
        Function_Add(name, nullptr, argumentCount, 1);
    Function_TryBlocks_Register();
    const int64_t depth = state.range(0);
    const bool throws = state.range(1) != 0;
    auto hook = [](const std::string& catchAt, const std::string& finallyAt) {
        return "push.int " + finallyAt + "\nconv.i.v\npush.int " + catchAt + "\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n";
    };
    std::string source = "push.d 0\nconv.d.v\npop.v.v local 100000\n" + hook("@c", "-1");
    for (int64_t i = 0; i < depth; ++i) source += hook("-1", "@f" + std::to_string(i));
    if (throws) source += "push.d 1\nconv.d.v\ncall.i @@throw@@ 1\npopz.v\n";
    for (int64_t i = depth - 1; i >= 0; --i)
        source += "call.i @@try_unhook@@ 0\npopz.v\npush.d 0\nconv.d.v\n@f" + std::to_string(i) +
                  ":\npopz.v\npush.v local 100000\npush.d 1\nadd.d.v\npop.v.v local 100000\n"
                  "call.i @@finish_finally@@ 0\npopz.v\n";
    source += "call.i @@try_unhook@@ 0\npopz.v\npush.v local 100000\nret.v\n"
              "@c:\npopz.v\ncall.i @@finish_catch@@ 0\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\n"
              "push.v local 100000\nret.v\n";
    std::unique_ptr<CCode> code = VM_MakeCode(VM_Assemble(source));
    // The first run checks the code; the timed ones run it.
    RValue first;
    RValue_SetUndefined(&first);
    VM_Exec(code.get(), nullptr, nullptr, &first, nullptr, 0, nullptr, 0, nullptr);
    RValue_Release(&first);
    for (auto _ : state) {
        RValue result;
        RValue_SetUndefined(&result);
        VM_Exec(code.get(), nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        if (RValue_Kind(&result) != VALUE_REAL || result.val != double(depth))
            state.SkipWithError("a finally block did not run once");
        RValue_Release(&result);
    }
    if (!errors.Take().empty()) state.SkipWithError("the run reported an error");
    Function_Free();
}
BENCHMARK(BM_NestedFinallyBlocks)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
