// The registry of builtin functions: one record per builtin, filled once at
// start-up by the category registrars and read by position afterwards. One
// integer, the function id, names anything callable: a builtin by its registry
// position, a script by 100000 + its index, an extension function by 500000 +
// its extension id. The registry owns its block; main thread only.
#pragma once

#include <cstdint>

#include "foundation/Routine.h"

struct RValue;
class CInstance;

// Wide enough for the longest name the registrars give (64 characters) with
// its terminator; Function_Add cuts longer names to fit.
constexpr int kFunctionNameSize = 72;

struct FunctionRecord {
    char name[kFunctionNameSize];
    TRoutine routine;
    int32_t argumentCount;  // -1: any
    uint8_t flags;          // as the registrar gives it; never tested
    int32_t last = -1;
    // The routine releases or frees an argument in place (the delete
    // operator, the end of a for-in loop): a call by index hands the caller's
    // values over to it (Code_CallBuiltinByIndex).
    bool givesUpArguments = false;
};

// What a routine does with its arguments: reads them (and may convert its own
// copies), or gives them up in place, releasing or freeing what they hold.
enum class BuiltinArguments : uint8_t { Read, GivenUp };

// The function id ranges.
constexpr int kFunctionIdScriptBase = 100000;
constexpr int kFunctionIdScriptExecute = 499999;  // script_execute, bytecode mode only
constexpr int kFunctionIdExtensionBase = 500000;

// The builtin being called, or null outside builtin calls.
extern const FunctionRecord* g_pCurrentFunction;
// Its name, or the empty text.
const char* Function_CurrentName();

void Function_Add(const char* name, TRoutine routine, int argumentCount, uint8_t flags);
// Sets the routine of the first record of that name; an unknown name changes nothing.
void Function_Replace(const char* name, TRoutine routine);
// Gives a registered name its routine (the first record of that name), and
// says what the routine does with its arguments. False, with a line on the
// debug console, when nothing registered the name: a routine bound under a
// misspelt name would otherwise never be called.
bool Function_Bind(const char* name, TRoutine routine,
                   BuiltinArguments arguments = BuiltinArguments::Read);
// The id of whatever has the name: scripts first (so a script hides a builtin
// of the same name), then extension functions, then builtins. -1 and false
// when nothing has it.
bool Function_Find(const char* name, int* id);
// The routine bound to the builtin of the name (a script of that name does
// not hide it); null when no builtin has the name.
TRoutine Function_RoutineOf(const char* name);
// The record's fields at a registry position; nothing is written for a position
// outside the registry (null outputs are skipped).
void Function_GetInfo(int index, const char** name, TRoutine* routine, int* argumentCount,
                      int* flags);
int Function_Count();
int Function_Capacity();
// The shutdown step: frees the registry.
void Function_Free();

// Registers every builtin category in order (code/Function_Table.h); once per
// process (a second call, made when a restarted game reads its header again,
// finds the registry filled and leaves it alone).
void InitFSLFunctions();

// The compiled code's call of a builtin by registry position. The arguments are
// copied bit for bit (the caller keeps them), the result is released and left
// undefined before the routine runs. A routine bound as giving up its
// arguments works on the caller's values, as it does in place: its copies are
// written back over them when it returns, so what it released or freed the
// caller no longer holds (a deleted variable is left undefined). Text made by
// VVGetString during the call lives until the outermost builtin call returns.
RValue& Code_CallBuiltinByIndex(CInstance* self, CInstance* other, RValue& result, int argc,
                                int index, RValue** args);
// The interpreter's call of a builtin by registry position, with the
// arguments in place on its stack (argument 0 first): the routine runs as the
// current builtin, under a call frame named after it. False, calling nothing,
// for a position outside the registry.
bool Code_CallBuiltinInPlace(CInstance* self, CInstance* other, RValue& result, int argc, int index,
                             RValue* args);
// The game's extension functions, which the services load and call,
// installed at start-up; until then no extension function exists.
struct ExtensionHooks {
    int32_t (*findFunctionId)(const char* name) = nullptr;  // -1 when no function has the name
    bool (*callById)(int32_t registryId, int32_t argc, const RValue* args, RValue* result) = nullptr;
};
void Code_InstallExtensions(const ExtensionHooks& hooks);
// The compiled code's call of an extension function by id (500000 + its
// extension id), through the function's library. An id no prepared function
// has is reported as a non-fatal runtime error, the result left as it was.
RValue& Code_CallExtension(CInstance* self, CInstance* other, RValue& result, int argc, int id,
                           RValue** args);
