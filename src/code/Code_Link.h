// The runner's side of the compiled game's link record: keeping the record
// (its code table, code count and call-frame head) when the game is loaded,
// and resolving its variable-name and builtin-name tables once every chunk has
// been read. The record belongs to the compiled game.
#pragma once

#include <cstdint>
#include <string>

#include "code/Code_Function.h"

enum class LinkCodeKind : int32_t;
struct GameLinkRecord;
struct LinkCodeEntry;

// Keeps the record: the code count becomes its word 4 and the call-frame chain
// uses the head its word 8 gives (the runner's own head when that is null).
// Null forgets the record.
void Code_SetLinkRecord(GameLinkRecord* record);
GameLinkRecord* Code_LinkRecord();

// Gives every entry of the variable-name table the variable id of its name
// (a builtin variable's index, else 100000 + the name's first position in the
// global-name table) and every entry of the builtin-name table the function id
// of its name (a script's, an extension function's or a builtin's). A name
// that is none of these is named on the debug console, keeps the id -1 and
// fails the resolution: the load stops rather than run code that would call
// something nobody provides.
bool Code_ResolveLinkNames(GameLinkRecord* record);

// The entry of the record's code table that a binding of `kind` takes for
// code index `codeIndex`: each binding only entries of its own kind (an
// object event's code runs on an instance, global initialisation on the
// global object, a script with arguments). Null without a record or code
// table, and for a negative index (no code). An index past the table, or an
// entry of another kind, binds nothing (its function would run on a `self` it
// was not written for, or read arguments it was never given): the binding is
// refused and noted for Code_TakeBindingRefusals.
const LinkCodeEntry* Code_CompiledEntry(int32_t codeIndex, LinkCodeKind kind);

// The bindings refused since the last take: how many, and what the first
// one was. The loader takes them before and after it reads a game.
struct CodeBindingRefusals {
    int32_t count = 0;
    std::string first;
};
CodeBindingRefusals Code_TakeBindingRefusals();

// In compiled-code mode, a CODE chunk must list the record's code table: as
// many entries, each with its entry's name. What differs first; empty when
// nothing does, or when there is no CODE chunk or no code table to compare.
std::string Code_ChunkMismatch(const GameLinkRecord* record);

// The routine of an unresolved builtin name: reports "builtin %s is not
// implemented" as a non-fatal runtime error, naming the builtin being called
// (its registry record carries the name), and leaves the result undefined.
void Code_BuiltinNotImplemented(RValue& result, CInstance* self, CInstance* other, int argc,
                                RValue* args);
