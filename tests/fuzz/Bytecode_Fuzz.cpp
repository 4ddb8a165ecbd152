// Fuzz target of the interpreter: bytes run as the bytecode of a code object,
// in a sandbox: three scripts, no instances to reach, no builtins but the five
// of try blocks (hook, unhook, throw, finish catch, finish finally), a few
// locals and globals, three arguments (a script object with a property "own",
// the text "own" and the real -9), and a limit on branches so that loops end.
// The code is checked before it runs; nothing may read or write outside the
// image or the stack, nothing may leak, and the run leaves no exception
// pending or unwinding behind it.
//
// The first byte picks how the rest runs: bit 0 sets the object-model flag;
// bit 1 reads the rest as fragments (below) instead of raw bytecode; bit 2
// runs every instruction through its general routine, as under the debugger.
// Fragments: each byte picks one of kFragments, a branch takes the next byte
// as the fragment it lands on, and so does a try block's hook, for its catch
// or its finally handler, and a with-statement over the script object (its
// pushenv lands on its popenv, the popenv on the body). A "code" piece ends
// the code being laid: the main code is followed by the code of scripts 0, 1
// and 2 (further pieces go to script 2), which the main code and each other
// call; a script given no pieces has none. They are the forms around object targets taken
// from the stack: the constants -9 and -10 and their neighbours, what changes
// or moves an int on the stack, the accesses that take such a target, and
// try blocks around them.
//
// Run with --seeds=DIR (before any corpus folder) to write the seed programs
// of kSeeds, kRawSeeds and kTryProgramSeeds into DIR and end; with
// --object-model=0 or =1 to hold the object-model flag off or on whatever
// the first byte says.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Variable_Names.h"
#include "code/vm/VM_Exec.h"
#include "foundation/Console.h"
#include "foundation/GC_Main.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Object.h"
#include "foundation/MemoryManager.h"
#include "foundation/Shell_Services.h"
#include "foundation/VVObjectBase.h"
#include "foundation/Variable_Slots.h"
#include "code/Script_Class.h"
#include "code/Script_Main.h"
#include "support/VMAssembler.h"
#include "support/VMGame.h"
#include "support/VMRun.h"
#include "support/VMTryPrograms.h"

// Registers the routines of the try-block builtins under their names (VM_Try.cpp).
void Function_TryBlocks_Register();

namespace {

// "OWN" stands for the id of the object's property.
const char* const kFragments[] = {
    // Constants.
    "push.i -9", "push.i -10", "push.int -9", "push.int -10", "push.e -9", "push.e -10", "push.i 0", "push.i -1",
    "push.i 9", "push.i 10", "push.i 1", "push.d 1.5",
    // What changes an entry in place, or converts it.
    "neg.i", "not.i", "neg.b", "not.b", "neg.v", "not.v", "neg.i es 1", "not.i es 1", "conv.i.v", "conv.i.d",
    "conv.d.i", "conv.i.b", "conv.b.i", "conv.i.i", "conv.v.i", "conv.i.l", "conv.l.i", "conv.i.f", "conv.f.i",
    "conv.i.s", "conv.s.i", "set.i.i eq",
    // What copies, moves or drops entries.
    "dup.i 0", "dup.i 1", "dup.i at 1", "dup.i at 2", "dup.v 0", "dup.v at 1", "dup.v swap 1 1", "pop.e.i 1 0",
    "pop.e.i 4 0", "pop.e.v 1 0", "pop.e.v 4 0", "pop.e.i 1 1", "pop.e.i 2 2", "popz.i", "popz.v", "popz.b",
    // The arguments, and locals.
    "push.v -13 0", "push.v -13 1", "push.v -13 2", "push.v local 100000", "pop.v.v local 100000",
    // Accesses: targets from the stack, and the instruction's own.
    "push.v stack OWN", "push.v stack OWN [index]", "push.v stack 100000", "pop.v.v stack OWN",
    "pop.i.v stack OWN", "pop.i.i stack OWN", "pop.v.~ stack OWN", "pop.v.u stack OWN", "push.v -9 OWN",
    "push.v -10 OWN", "pop.v.v -9 OWN", "push.v self OWN",
    "word 0x0005FFF7",                    // push.v of -9 without an operand
    "word 0x0552FFF7",                    // pop.i.v of -9 without an operand
    "word 0x4555FFF9\nword 0x800186A0",  // a store into a local that steps over a target from the stack
    // Try blocks: a throw of the real -9, and the calls that end a block or its handlers.
    "push.v -13 2\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v",
    "call.i @@finish_catch@@ 0\npopz.v", "call.i @@finish_finally@@ 0\npopz.v",
    // Ends.
    "ret.v", "ret.i", "exit",
    // Script calls, with no argument, the variable on top, or the caller's
    // three arguments passed on; script 3 does not exist. A throw of 7.
    "call.i 100000 0", "call.i 100001 0", "call.i 100002 0", "call.i 100000 1", "call.i 100001 1",
    "call.i 100002 1", "push.v -13 2\npush.v -13 1\npush.v -13 0\ncall.i 100000 3",
    "push.v -13 2\npush.v -13 1\npush.v -13 0\ncall.i 100001 3",
    "push.v -13 2\npush.v -13 1\npush.v -13 0\ncall.i 100002 3", "call.i 100003 0", "conv.v.b",
    "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v",
    // The end of a with-statement that leaves it at once.
    "popenv drop",
};
constexpr size_t kFragmentCount = sizeof(kFragments) / sizeof(kFragments[0]);
// The branches come after the fragments, one byte after each naming where it
// lands; then the try hooks, whose byte names the piece their catch ("try")
// or finally ("tryf") handler starts at; then the with-statement's two ends
// ("with" over the object value on top, "popenv"); last the end of a code.
const char* const kBranches[] = {"b", "bt", "bf", "try", "tryf", "with", "popenv"};
constexpr size_t kBranchCount = sizeof(kBranches) / sizeof(kBranches[0]);
constexpr size_t kTry = 3, kTryFinally = 4;
// The words of the branch kinds: b, bt, bf, pushenv over an object value, popenv.
constexpr uint32_t kBranchWord[] = {22u << 24, 23u << 24, 24u << 24, 0, 0, (26u << 24) | 0x800000u, 27u << 24};
constexpr size_t kCodePiece = kFragmentCount + kBranchCount;
constexpr size_t kPieceCount = kCodePiece + 1;
// The main code and the scripts' codes.
constexpr size_t kCodeCount = 4;
// A hook's words: the finally position, then the catch position, as ints
// with operands (patched), each made a variable, and the call.
const char* const kHook = "push.int -1\nconv.i.v\npush.int -1\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v";
constexpr size_t kHookFinally = 4, kHookCatch = 16;

// Seed programs as fragment texts; "b N", "bt N", "bf N", "try N", "tryf N",
// "with N", "popenv N" land on piece N of their code; "code" starts the next code.
const std::vector<std::vector<std::string>> kSeeds = {
    {"push.v -13 0", "push.i -9", "neg.i", "not.i", "push.v stack OWN", "ret.v"},
    {"push.v -13 1", "push.v -13 0", "push.i -10", "not.i", "neg.i", "push.v stack OWN", "popz.v", "b 0"},
    {"push.v -13 1", "push.v -13 0", "push.i -10", "dup.i 0", "popz.i", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.i -9", "push.i 1", "pop.e.i 1 0", "popz.i", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.i -9", "conv.i.d", "conv.d.i", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.i -9", "conv.i.v", "conv.v.i", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.i 1", "bt 5", "push.i -9", "b 6", "push.e -9", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.i 1", "bt 5", "push.i -9", "b 6", "push.i -10", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.i -9", "push.i 0", "bf 3", "neg.i", "push.v stack OWN", "ret.v"},
    {"push.d 1.5", "conv.d.i", "conv.i.v", "push.v -13 0", "push.i -9", "neg.i", "not.i", "pop.v.v stack OWN"},
    {"push.v -13 0", "push.v -13 0", "push.i -9", "word 0x4555FFF9\nword 0x800186A0", "ret.v"},
    {"push.v -13 0", "word 0x0005FFF7", "ret.v"},
    {"push.v -13 0", "push.v -13 2", "conv.v.i", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.v -13 1", "dup.v swap 1 1", "push.i -10", "push.v stack OWN", "ret.v"},
    // A run ended by exit where another path reaches the end with a variable on top.
    {"push.v -13 1", "push.i 0", "bt 4", "exit", "push.v -13 0", "popz.v"},
    {"push.v -13 1", "push.i 0", "bt 5", "push.v -13 1", "ret.v", "push.v -13 0", "popz.v"},
    // Try blocks over -9 and -10: the body moves an int under the block's
    // stack, or leaves the target alone; handlers that take the target, or
    // fall off the end.
    {"push.v -13 0", "push.i -9", "try 9", "push.i 1", "pop.e.i 2 2", "push.v -13 2\ncall.i @@throw@@ 1\npopz.v",
     "call.i @@try_unhook@@ 0\npopz.v", "push.v stack OWN", "ret.v", "popz.v", "call.i @@finish_catch@@ 0\npopz.v",
     "push.v stack OWN", "ret.v"},
    {"push.v -13 1", "push.v -13 0", "push.i -10", "try 8", "push.v -13 2\ncall.i @@throw@@ 1\npopz.v",
     "call.i @@try_unhook@@ 0\npopz.v", "push.v stack OWN", "ret.v", "popz.v",
     "call.i @@finish_catch@@ 0\npopz.v", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "push.i -9", "tryf 6", "push.i 1", "pop.e.i 2 2", "push.v -13 2\ncall.i @@throw@@ 1\npopz.v",
     "popz.v", "call.i @@finish_finally@@ 0\npopz.v", "push.v stack OWN", "ret.v"},
    {"push.v -13 0", "try 5", "push.v -13 2\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "b 7",
     "popz.v", "call.i @@finish_catch@@ 0\npopz.v", "push.v -13 1", "popz.v"},
    // Script 0 returns from inside its try block when its argument is false,
    // and throws before its block when it is true: the second call must not
    // find the first call's block. Then the same block left by exit, and by
    // the end of the code.
    {"push.i 0", "conv.i.v", "call.i 100000 1", "popz.v", "push.i 1", "conv.i.v", "call.i 100000 1", "ret.v", "code",
     "push.v -13 0", "conv.v.b", "bt 6", "try 8", "push.v -13 0", "ret.v", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "b 3", "popz.v", "push.v -13 0",
     "ret.v"},
    {"push.i 0", "conv.i.v", "call.i 100000 1", "popz.v", "push.i 1", "conv.i.v", "call.i 100000 1", "ret.v", "code",
     "push.v -13 0", "conv.v.b", "bt 5", "try 7", "exit", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "b 3", "popz.v", "push.v -13 0", "ret.v"},
    {"push.i 0", "conv.i.v", "call.i 100000 1", "popz.v", "push.i 1", "conv.i.v", "call.i 100000 1", "ret.v", "code",
     "push.v -13 0", "conv.v.b", "bf 6", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "b 6", "popz.v", "try 5"},
    // Catches that end with exit or ret before they finish, a finally that
    // returns while the exception travels, in the main code and in a script,
    // followed by a try/finally in the caller.
    {"try 4", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "exit", "popz.v", "exit"},
    {"try 4", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "exit", "popz.v", "push.v -13 2", "ret.v"},
    {"tryf 4", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 1", "popz.v", "push.v -13 2", "ret.v"},
    {"call.i 100000 0", "popz.v", "tryf 5", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "call.i @@finish_finally@@ 0\npopz.v", "ret.v",
     "code", "try 4", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "exit", "popz.v", "push.i 1", "conv.i.v", "ret.v"},
    {"call.i 100001 0", "popz.v", "tryf 5", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "call.i @@finish_finally@@ 0\npopz.v", "ret.v",
     "code", "code", "tryf 5", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.i 1", "conv.i.v", "popz.v", "push.i 1", "conv.i.v", "ret.v"},
    // A loop that goes round through a throw, for the branch limit to stop at a resumption.
    {"push.v -13 2", "popz.v", "try 1", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v"},
    // Script 0 returns from inside a with-statement inside a try block;
    // script 1 throws from inside a with-statement to its caller's catch;
    // script 2 leaves its with-statement early. The main code calls them,
    // from inside a try block and from inside a with-statement of its own.
    {"push.v -13 2\npush.v -13 1\npush.v -13 0\ncall.i 100000 3", "popz.v", "try 7", "push.v -13 2\npush.v -13 1\npush.v -13 0\ncall.i 100001 3", "popz.v", "push.v -13 2", "ret.v", "popz.v",
     "call.i @@finish_catch@@ 0\npopz.v", "push.v -13 1", "ret.v", "code",
     "push.v -13 0", "with 7", "try 5", "push.v -13 2", "ret.v", "popz.v", "call.i @@finish_catch@@ 0\npopz.v",
     "popenv 2", "push.v -13 1", "ret.v", "code",
     "push.v -13 0", "with 3", "push.v -13 2\ncall.i @@throw@@ 1\npopz.v", "popenv 2", "push.v -13 2", "ret.v"},
    {"push.v -13 0", "with 6", "push.v -13 2\npush.v -13 1\npush.v -13 0\ncall.i 100000 3", "popz.v", "push.v -13 2\npush.v -13 1\npush.v -13 0\ncall.i 100002 3", "popz.v", "popenv 2", "push.v -13 1", "ret.v", "code",
     "push.v -13 0", "with 7", "try 5", "push.v -13 2", "ret.v", "popz.v", "call.i @@finish_catch@@ 0\npopz.v",
     "popenv 2", "push.v -13 1", "ret.v", "code", "code",
     "push.v -13 0", "with 5", "popenv drop", "push.v -13 2", "ret.v", "popenv 2", "push.v -13 1", "ret.v"},
    // A catch block that finishes at its end runs a try/finally on its
    // normal path, its own and one in the script it calls.
    {"try 4", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "exit", "popz.v",
     "tryf 8", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "popz.v", "call.i @@finish_finally@@ 0\npopz.v",
     "call.i 100000 0", "popz.v", "call.i @@finish_catch@@ 0\npopz.v", "call.i @@try_unhook@@ 0\npopz.v",
     "push.v -13 1", "ret.v", "code",
     "tryf 4", "call.i @@try_unhook@@ 0\npopz.v", "push.i 1", "conv.i.v", "popz.v",
     "call.i @@finish_finally@@ 0\npopz.v", "push.i 1", "conv.i.v", "ret.v"},
    // A finally block entered by a throw throws and catches its own, then
    // sends the first on to the outer catch.
    {"try 16", "tryf 5", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v",
     "push.v -13 2", "popz.v", "try 10", "push.v -13 2\ncall.i @@throw@@ 1\npopz.v",
     "call.i @@try_unhook@@ 0\npopz.v", "b 13", "popz.v", "call.i @@finish_catch@@ 0\npopz.v",
     "call.i @@try_unhook@@ 0\npopz.v", "call.i @@finish_finally@@ 0\npopz.v", "push.v -13 1", "ret.v", "popz.v",
     "call.i @@finish_catch@@ 0\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "ret.v"},
    // A finally block entered by a throw runs a try/finally whose finally
    // block a branch leaves, then sends the first on to the outer catch.
    {"try 15", "tryf 5", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v",
     "push.v -13 2", "popz.v", "tryf 9", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "popz.v", "b 12",
     "call.i @@finish_finally@@ 0\npopz.v", "call.i @@finish_finally@@ 0\npopz.v", "push.v -13 1", "ret.v",
     "popz.v", "call.i @@finish_catch@@ 0\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "ret.v"},
    // A finally block entered by a throw under an outer catch, whose code is
    // laid out otherwise than the compiler does: its end before the block;
    // two ends on two paths, the second taken; a branch back to a try/catch
    // laid out before it; its end in a called script; one end for two
    // blocks; an unused copy of an inner block's end inside that block's try
    // body; a catch block inside that falls into the end; a try block inside
    // that leaves its loop by a branch. Last, a loop whose finally block lies
    // before its hook and goes round again from inside the block, alone and
    // inside nine try blocks.
    {"try 12", "b 4", "call.i @@finish_finally@@ 0\npopz.v", "b 10", "tryf 8", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "popz.v", "b 2",
     "push.v -13 1", "ret.v", "popz.v", "call.i @@finish_catch@@ 0\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "ret.v"},
    {"try 14", "tryf 5", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "popz.v", "push.i 1", "conv.i.b", "bt 11", "call.i @@finish_finally@@ 0\npopz.v",
     "b 12", "call.i @@finish_finally@@ 0\npopz.v", "push.v -13 1", "ret.v", "popz.v", "call.i @@finish_catch@@ 0\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "ret.v"},
    {"try 19", "b 10", "try 6", "push.v -13 2\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "b 16", "popz.v", "call.i @@finish_catch@@ 0\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "b 16", "tryf 14", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v",
     "push.v -13 2", "popz.v", "b 2", "call.i @@finish_finally@@ 0\npopz.v", "push.v -13 1", "ret.v", "popz.v", "call.i @@finish_catch@@ 0\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "ret.v"},
    {"try 10", "tryf 5", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "popz.v", "call.i 100000 0", "popz.v", "push.v -13 1",
     "ret.v", "popz.v", "call.i @@finish_catch@@ 0\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "ret.v", "code", "call.i @@finish_finally@@ 0\npopz.v", "push.i 1", "conv.i.v", "ret.v"},
    {"try 23", "push.i 0", "conv.i.v", "pop.v.v local 100000", "tryf 7", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "popz.v", "call.i @@finish_finally@@ 0\npopz.v",
     "push.v local 100000", "conv.v.b", "bt 21", "push.i 1", "conv.i.v", "pop.v.v local 100000", "tryf 19",
     "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "popz.v", "b 8", "push.v -13 1", "ret.v", "popz.v", "call.i @@finish_catch@@ 0\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "ret.v"},
    {"try 21", "tryf 5", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "popz.v", "tryf 16", "push.i 0", "conv.i.b", "bf 14", "call.i @@try_unhook@@ 0\npopz.v",
     "call.i @@finish_finally@@ 0\npopz.v", "push.v -13 1", "ret.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "popz.v", "call.i @@finish_finally@@ 0\npopz.v", "call.i @@finish_finally@@ 0\npopz.v", "push.v -13 1", "ret.v",
     "popz.v", "call.i @@finish_catch@@ 0\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "ret.v"},
    {"try 15", "tryf 5", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "popz.v", "try 10", "push.v -13 2\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "b 12", "popz.v", "call.i @@finish_catch@@ 0\npopz.v",
     "call.i @@finish_finally@@ 0\npopz.v", "push.v -13 1", "ret.v", "popz.v", "call.i @@finish_catch@@ 0\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "ret.v"},
    {"try 17", "tryf 5", "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "popz.v", "try 10", "b 14", "call.i @@try_unhook@@ 0\npopz.v", "b 6", "popz.v", "call.i @@finish_catch@@ 0\npopz.v",
     "call.i @@try_unhook@@ 0\npopz.v", "b 6", "call.i @@finish_finally@@ 0\npopz.v", "push.v -13 1", "ret.v", "popz.v", "call.i @@finish_catch@@ 0\npopz.v", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "ret.v"},
    {"b 3", "popz.v", "b 3", "tryf 1", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "b 1"},
    {"try 16", "try 16", "try 16", "try 16", "try 16", "try 16", "try 16", "try 16", "try 16", "b 12", "popz.v",
     "b 12", "tryf 10", "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 2", "b 10", "popz.v", "push.v -13 1", "ret.v"},
    // A script called with nothing on the stack throws to its caller's catch.
    {"try 4", "call.i 100000 0", "popz.v", "exit", "popz.v", "call.i @@finish_catch@@ 0\npopz.v",
     "call.i @@try_unhook@@ 0\npopz.v", "push.v -13 1", "ret.v", "code",
     "push.int 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v", "push.i 1", "conv.i.v", "ret.v"},
};

// Seed programs as bytecode text, each with its mode byte: a run ended twice
// by exit, and an instance offset added to the largest int as a target.
const std::vector<std::pair<uint8_t, std::string>> kRawSeeds = {
    {0, "push.v -13 1\npush.i 0\nbt @end\nexit.i\n@end:"},
    {1, "push.v -13 1\npush.i 0\nbt @end\nexit.i\n@end:"},
    {0, "push.int 2147483647\nword 0x40050000\nword 0xC00186A0\nret.v"},
    {1, "push.int 2147483647\nword 0x40050000\nword 0xC00186A0\nret.v"},
    // One end laid out for a finally block entered by a throw and one inside
    // it, under a catch and alone.
    {0, "push.int -1\nconv.i.v\npush.int @oc\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n"
        "push.int @f1\nconv.i.v\npush.int -1\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n"
        "push.v -13 2\ncall.i @@throw@@ 1\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\npush.i 0\nconv.i.v\n@f1:\npopz.v\n"
        "push.int @f2\nconv.i.v\npush.int -1\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n"
        "call.i @@try_unhook@@ 0\npopz.v\npush.i 0\nconv.i.v\n@f2:\npopz.v\ncall.i @@finish_finally@@ 0\npopz.v\n"
        "push.v -13 1\nret.v\n@oc:\npopz.v\ncall.i @@finish_catch@@ 0\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\n"
        "push.v -13 2\nret.v"},
    {0, "push.int @f1\nconv.i.v\npush.int -1\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n"
        "push.v -13 2\ncall.i @@throw@@ 1\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\npush.i 0\nconv.i.v\n@f1:\npopz.v\n"
        "push.int @f2\nconv.i.v\npush.int -1\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n"
        "call.i @@try_unhook@@ 0\npopz.v\npush.i 0\nconv.i.v\n@f2:\npopz.v\ncall.i @@finish_finally@@ 0\npopz.v\n"
        "push.v -13 1\npopz.v"},
};

// Structured programs whose finally blocks hold copies of other blocks'
// code or are left by branches, laid out as the compiler lays them out,
// with and without the end after a block that ends in a branch, each as raw
// bytecode run as written and through the general routines.
const char* const kTryProgramSeeds[] = {
    // A return in a finally block F leaves the try block around it: a copy of
    // that block's finally block, with its end, lies inside F.
    "try { try { throw 1 } finally { try { throw 2 } finally { if (0) return 9 } count(3) } } finally { count(4) }",
    "try { try { throw 1 } finally { try { throw 2 } finally { if (1) return 9 } count(3) } } finally { count(4) }",
    "try { try { count(1) } finally { try { throw 2 } finally { if (0) return 9 } try { throw 5 } catch { } } } "
    "finally { count(4) }",
    "repeat (2) { try { try { count(1) } finally { try { throw 2 } finally { if (0) continue } "
    "try { throw 5 } catch { } } } finally { count(4) } }",
    "try { try { count(1) } finally { try { throw 2 } finally { try { throw 6 } catch { if (0) return 9 } } "
    "try { throw 5 } catch { } } } finally { count(4) }",
    "try { try { throw 1 } finally { try { count(2) } finally { if (0) return 9 } count(3) } } finally { count(4) }",
    // Blocks left by a break above the block whose end comes.
    "try { throw 1 } finally { repeat (2) { try { throw 2 } finally { break } } repeat (2) { try { } finally { break } } "
    "repeat (2) { try { } finally { break } } repeat (2) { try { } finally { break } } "
    "repeat (2) { try { } finally { break } } repeat (2) { try { } finally { break } } "
    "repeat (2) { try { } finally { break } } repeat (2) { try { } finally { break } } }",
    // Blocks that end in a branch or a return.
    "repeat (2) { try { throw 2 } finally { break } } try { } finally { count(3) }",
    "try { throw 1 } finally { try { } finally { count(3) } return 46 }",
    // Finally blocks left by a branch inside a switch, a do ... until and a
    // for loop, and one that ends in a try/catch whose two bodies leave.
    "try { throw 7 } finally { switch { try { throw 1 } finally { break } } }",
    "try { throw 7 } finally { do (2) { try { throw 1 } finally { continue } } }",
    "try { throw 7 } finally { for (2) { try { throw 1 } finally { continue } } try { } finally { count(2) } }",
    "try { throw 7 } finally { repeat (2) { try { throw 1 } finally { try { break } catch { break } } } }",
};

std::string WithOwn(std::string text, int32_t own)
{
    for (size_t at = text.find("OWN"); at != std::string::npos; at = text.find("OWN"))
        text.replace(at, 3, std::to_string(100000 + own));
    return text;
}

// Writes the reports to standard error.
class TellConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
};

struct Sandbox {
    std::vector<std::vector<uint8_t>> pieces;
    std::vector<uint8_t> hook;
    RValue args[3];
    // The script table: each input gives the scripts its own codes.
    VMGame* game = nullptr;
    std::vector<CCode*> loadedCodes;
};

// The builtins of try blocks, as start-up registers them.
void RegisterTryBuiltins()
{
    const struct {
        const char* name;
        int argumentCount;
    } builtins[] = {{"@@try_hook@@", 2}, {"@@try_unhook@@", 0}, {"@@throw@@", 1}, {"@@finish_catch@@", 0},
                    {"@@finish_finally@@", 0}};
    for (const auto& builtin : builtins) Function_Add(builtin.name, nullptr, builtin.argumentCount, 1);
    Function_TryBlocks_Register();
}

Sandbox& TheSandbox()
{
    static Sandbox* s_sandbox = [] {
        static DummyConsole s_quiet;
        static TellConsole s_told;
        // ORBIT_FUZZ_TELL=1 shows the reports of the runs (to see why an input is refused).
        tagIConsole* console = std::getenv("ORBIT_FUZZ_TELL") != nullptr ? static_cast<tagIConsole*>(&s_told) : &s_quiet;
        g_pDebugConsole = console;
        g_pOutputConsole = console;
        g_pTraceConsole = console;
        // Not headless, and without boxes: a headless run says its errors on
        // standard error as well, which the fuzzer keeps for its own
        // reports. So the reports reach only the consoles above, quiet unless
        // ORBIT_FUZZ_TELL asks for them.
        g_Headless = false;
        g_ErrorDialogEnabled = false;
        Variable_InitNameTables(4, 4);
        g_pGlobalObject = VVObjectBase_Alloc(4, VALUE_UNSET, false);
        VM_Install();
        RegisterTryBuiltins();
        auto* sandbox = new Sandbox;
        VVObjectBase* object = JS_NewPlainObject();
        RValue one;
        RValue_SetReal(&one, 1);
        JS_Put(object, &one, "own", false);
        const int32_t own = Variable_FindOrAdd(object, "own");
        JS_SetObjectValue(&sandbox->args[0], object);
        RValue_MakeString(&sandbox->args[1], "own");
        RValue_SetReal(&sandbox->args[2], -9);
        // The arguments stay through every collection.
        GC_AddRootMarker([](uint32_t* markSet, int bitCount) {
            for (const RValue& arg : TheSandbox().args) RValue_MarkObject(&arg, markSet, bitCount);
        });
        for (const char* fragment : kFragments) sandbox->pieces.push_back(VM_Assemble(WithOwn(fragment, own)));
        sandbox->hook = VM_Assemble(kHook);
        sandbox->game = new VMGame({{"fuzz_script_0", "exit.i"}, {"fuzz_script_1", "exit.i"},
                                    {"fuzz_script_2", "exit.i"}});
        if (!sandbox->game->ok) std::abort();
        for (int i = 0; i < int(kCodeCount - 1); ++i) sandbox->loadedCodes.push_back(Script_Get(i)->m_pCode);
        return sandbox;
    }();
    return *s_sandbox;
}

size_t PieceOf(const std::string& text)
{
    if (text == "code") return kCodePiece;
    for (size_t i = 0; i < kFragmentCount; ++i)
        if (text == kFragments[i]) return i;
    for (size_t i = 0; i < kBranchCount; ++i)
        if (text.rfind(std::string(kBranches[i]) + " ", 0) == 0) return kFragmentCount + i;
    std::fprintf(stderr, "no fragment %s\n", text.c_str());
    std::abort();
}

void WriteSeed(const char* folder, int n, const std::vector<uint8_t>& bytes)
{
    const std::string path = std::string(folder) + "/seed-" + std::to_string(n);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
    std::fclose(file);
}

void WriteSeeds(const char* folder)
{
    int n = 0;
    for (const auto& seed : kSeeds) {
        for (uint8_t mode : {2, 3, 7}) {
            std::vector<uint8_t> bytes = {mode};
            for (const std::string& text : seed) {
                const size_t piece = PieceOf(text);
                bytes.push_back(uint8_t(piece));
                if (piece >= kFragmentCount && piece < kCodePiece) bytes.push_back(uint8_t(std::atoi(text.c_str() + text.find(' ') + 1)));
            }
            WriteSeed(folder, n++, bytes);
        }
    }
    auto writeRaw = [&](uint8_t mode, const std::string& source) {
        std::vector<uint8_t> bytes = {mode};
        const std::vector<uint8_t> code = VM_Assemble(source);
        bytes.insert(bytes.end(), code.begin(), code.end());
        WriteSeed(folder, n++, bytes);
    };
    for (const auto& [mode, source] : kRawSeeds) writeRaw(mode, source);
    for (const char* text : kTryProgramSeeds) {
        const VMTryBlock program = VMTryParser::Parse(text);
        for (const VMTryLayout layout : {VMTryLayout::kEndAfterBranch, VMTryLayout::kNoEndAfterBranch})
            for (const uint8_t mode : {0, 4}) writeRaw(mode, VM_Gaps(VMTryEmitter::Emit(program, layout), false));
    }
    std::printf("%d seeds written to %s\n", n, folder);
}

// The codes the fragment bytes name: in each, pieces laid one after the
// other, each branch or hook landing on the start of the piece of its code
// that its byte names (modulo their count).
std::vector<std::vector<uint8_t>> Program(const uint8_t* data, size_t size)
{
    const Sandbox& sandbox = TheSandbox();
    struct Branch {
        size_t at;
        uint8_t landing;
        size_t kind;  // index in kBranches
    };
    struct Code {
        std::vector<uint8_t> words;
        std::vector<size_t> starts;
        std::vector<Branch> branches;
    };
    std::vector<Code> codes(1);
    for (size_t i = 0; i < size; ++i) {
        const size_t piece = data[i] % kPieceCount;
        if (piece == kCodePiece) {
            if (codes.size() < kCodeCount) codes.emplace_back();
            continue;
        }
        Code& code = codes.back();
        code.starts.push_back(code.words.size());
        if (piece < kFragmentCount) {
            const std::vector<uint8_t>& words = sandbox.pieces[piece];
            code.words.insert(code.words.end(), words.begin(), words.end());
            continue;
        }
        const size_t kind = piece - kFragmentCount;
        code.branches.push_back({code.words.size(), i + 1 < size ? data[++i] : uint8_t(0), kind});
        if (kind == kTry || kind == kTryFinally) {
            code.words.insert(code.words.end(), sandbox.hook.begin(), sandbox.hook.end());
            continue;
        }
        for (int b = 0; b < 4; ++b) code.words.push_back(uint8_t(kBranchWord[kind] >> (8 * b)));
    }
    std::vector<std::vector<uint8_t>> programs;
    for (Code& code : codes) {
        std::vector<uint8_t>& words = code.words;
        for (const Branch& branch : code.branches) {
            const size_t landing = code.starts[branch.landing % code.starts.size()];
            if (branch.kind == kTry || branch.kind == kTryFinally) {
                const int32_t position = int32_t(landing);
                std::memcpy(&words[branch.at + (branch.kind == kTry ? kHookCatch : kHookFinally)], &position, 4);
                continue;
            }
            const int64_t offset = (int64_t(landing) - int64_t(branch.at)) / 4;
            uint32_t word;
            std::memcpy(&word, &words[branch.at], 4);
            word = (word & 0xFF800000u) | (uint32_t(offset) & 0x7FFFFFu);
            std::memcpy(&words[branch.at], &word, 4);
        }
        programs.push_back(std::move(words));
    }
    return programs;
}

// A code object over a copy of the words (none for no words).
std::unique_ptr<CCode> MakeCode(const std::vector<uint8_t>& words, const char* name)
{
    auto code = std::make_unique<CCode>(-1, 0);
    auto* block = static_cast<uint8_t*>(MEMORY_ALLOC(words.size() + 1));
    if (!words.empty()) std::memcpy(block, words.data(), words.size());
    code->m_pVM = new VMBuffer(block, int32_t(words.size()), 8, 0);
    code->m_pName = name;
    code->m_localsCount = 8;
    return code;
}

// The object-model flag as the command line holds it; -1: the first byte's.
int s_objectModel = -1;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "--object-model=", 15) == 0) s_objectModel = std::atoi((*argv)[i] + 15) != 0;
        if (std::strncmp((*argv)[i], "--seeds=", 8) == 0) {
            TheSandbox();
            WriteSeeds((*argv)[i] + 8);
            std::exit(0);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Sandbox& sandbox = TheSandbox();
    if (size == 0 || size > (1u << 16)) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    const std::vector<std::vector<uint8_t>> codes =
        (mode & 2) != 0 ? Program(data, size) : std::vector<std::vector<uint8_t>>{{data, data + size}};

    // Every input starts with errors armed again.
    g_FatalErrorShown = false;
    g_ErrorFlag = false;
    g_PendingRoomChange = kRoomChangeNone;
    g_ObjectModelFlag = s_objectModel >= 0 ? s_objectModel != 0 : (mode & 1) != 0;
    g_VMDebugging = (mode & 4) != 0;

    std::unique_ptr<CCode> code = MakeCode(codes[0], "fuzz");
    // The scripts enter this input's codes; a script without one gives 0.
    std::unique_ptr<CCode> scriptCodes[kCodeCount - 1];
    for (size_t i = 1; i < kCodeCount; ++i) {
        static const char* const kNames[] = {"fuzz_script_0", "fuzz_script_1", "fuzz_script_2"};
        if (i < codes.size()) scriptCodes[i - 1] = MakeCode(codes[i], kNames[i - 1]);
        Script_Get(int(i - 1))->m_pCode = scriptCodes[i - 1].get();
    }
    VM_CodeChanged();
    g_VMBranchLimit = g_VMBranchCounter + 10000;

    RValue result = {{0.0}, 0, VALUE_UNDEFINED};
    VM_Exec(code.get(), nullptr, nullptr, &result, nullptr, 3, sandbox.args, 0, nullptr);
    RValue_Release(&result);
    // The arguments stay the sandbox's: a run that let go of the text shows here.
    if (std::strcmp(RValue_GetStringPtr(&sandbox.args[1]), "own") != 0) std::abort();
    g_VMDebugging = false;
    // Nothing of the run's exceptions reaches the next run.
    if (JS_Unwinding() || JS_ExceptionPending()) {
        std::fprintf(stderr, "the run left an exception %s\n", JS_Unwinding() ? "unwinding" : "pending");
        std::abort();
    }
    for (size_t i = 1; i < kCodeCount; ++i) Script_Get(int(i - 1))->m_pCode = sandbox.loadedCodes[i - 1];
    VM_CodeChanged();
    // What the run made of objects (errors it threw, values it wrapped) is
    // garbage once it ended, with the flag off too: a collection takes it.
    g_ObjectModelFlag = true;
    GC_Collect();
    return 0;
}
