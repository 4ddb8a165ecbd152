// Whole name tables of the builtin categories. Registry positions are the
// compiled game's link contract, so a category registers every name it has,
// in its order, with its argument count and flag byte, whether or not the
// routine is built yet: such a name is bound to the not-implemented routine,
// and the module that builds a routine binds it by name afterwards.
#pragma once

#include <cstdint>
#include <span>

#include "code/Code_Function.h"

// Conditions on a name's registration: the bits that are set must all hold
// for the loaded game (its header is read before the registrars run); a name
// with none is always registered.
enum : uint8_t {
    kBuiltinNewerModel = 0x01,    // the header's newer runtime model is on
    kBuiltinOlderModel = 0x02,    // it is off (this game)
    kBuiltinCurrentFormat = 0x04, // the current header format (GEN8; this game)
    kBuiltinOlderFormat = 0x08,   // the older header format (GEN7, GENL)
    kBuiltinUnrestricted = 0x10,  // not in restricted mode (Steam flag, a launched game)
    kBuiltinRestricted = 0x20,    // only in restricted mode
};

struct BuiltinName {
    const char* name;
    int32_t argumentCount;  // -1: any number
    uint8_t flags;          // the flag byte of the record
    uint8_t when = 0;       // kBuiltin* conditions
};
using BuiltinNameTable = std::span<const BuiltinName>;

// True when every condition of `when` holds for the loaded game.
bool Function_NameApplies(uint8_t when);
// Registers each name of the table whose conditions hold, in table order,
// bound to Code_BuiltinNotImplemented.
void Function_AddNames(BuiltinNameTable names);
// Binds a name spelled with "colour" and its "color" form to one routine.
void Function_BindSpellings(const char* colourName, const char* colorName, TRoutine routine);
// True while the record at the registry position has no routine of its own.
bool Function_IsNotImplemented(int index);

// The builtin categories in their fixed order: each announces itself on the
// trace console, takes its start-up step and registers its name table; then
// the modules listed with the categories bind their routines.
using BuiltinRegistrar = void (*)();
struct BuiltinCategory {
    const char* trace;
    BuiltinNameTable (*names)();        // null: the category registers no builtins
    BuiltinRegistrar registrars[24];    // unused places stay null
    BuiltinRegistrar step = nullptr;    // run when the category announces itself
};
// The categories InitFSLFunctions registers, installed at start-up by the
// builtins, which know every module; until then it registers none. The table
// outlives the process's use of it.
void Function_InstallCategories(std::span<const BuiltinCategory> categories);

// The registry positions each category took in the last InitFSLFunctions.
struct BuiltinCategoryRange {
    const char* trace;  // the category's trace text, such as "Game.."
    int first;
    int count;
};
int Function_CategoryCount();
BuiltinCategoryRange Function_CategoryRange(int category);
// Lets the next InitFSLFunctions register again (the registry was freed).
void Function_ForgetCategories();
