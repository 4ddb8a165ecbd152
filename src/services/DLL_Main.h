// Functions of shared libraries that game code calls: a definition binds a
// library and an exported name to the function's entry with its argument and
// result kinds; a call turns game values into the entry's arguments and its
// answer into a game value. Up to 4 arguments may each be a real or a text;
// 5 to 16 must all be reals. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct RValue;

constexpr int32_t kDllMaxArguments = 16;

// Set-up of the layer, filled at start-up; null members are left out.
struct DllServices {
    // The runner routines handed to a library's "RegisterCallbacks" entry,
    // in this order: post an asynchronous event, make a ds_map from pairs,
    // add a real to a map, add a text to a map.
    void* callbacks[4] = {};
};
extern DllServices g_DllServices;

// While set ("-ext"), definitions are made but no entry is ever entered.
extern bool g_DllCallsOff;

// argumentTypes: argumentCount entries, 0 a real, any other a text; result
// type likewise. The convention is accepted and not consulted. The new
// definition's index, or -1 (a line on the debug console says why, except
// for an entry the library does not export).
int32_t DLL_Define(const char* library, const char* function, int32_t convention, int32_t argumentCount,
                   const int32_t* argumentTypes, int32_t resultType);
// The same with the library's path taken as it is (no save area, game folder
// or system search); `why`, when given, says why a definition failed.
int32_t DLL_DefineAt(const char* path, const char* function, int32_t convention, int32_t argumentCount,
                     const int32_t* argumentTypes, int32_t resultType, std::string* why = nullptr);
// The result is the real 0 unless the definition exists, its library is
// loaded, the argument count is its own and calls are on.
void DLL_Call(int32_t index, int32_t argc, const RValue* args, RValue* result);
// Unloads the library of every definition whose resolved path is this one;
// their calls answer 0 from then on.
void DLL_Free(const char* library);
// Every definition and library goes (the end of the run).
void DLL_FreeAll();
