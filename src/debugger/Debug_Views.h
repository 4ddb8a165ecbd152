// The debugger's data views: the writers that put values, variables,
// instances, the call stack and the console's text into a reply, and the
// record of the global names a debugger has been sent. Not for other folders.
// Main thread, except the console's text, which any thread may add to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "debugger/Debug_Wire.h"

class CInstance;
class VVObjectBase;
struct RValue;
struct VMFrame;

// u32 the whole kind word, then the payload its kind has.
void Debug_WriteValue(DebugReply& reply, const RValue* value);
// u32 count, then per set slot of the object s32 slot and the value; u32 0
// when disabled or without an object.
void Debug_WriteVarMap(DebugReply& reply, VVObjectBase* object, bool enabled);
// The same with 100000 + slot: the variables of an instance.
void Debug_WriteInstanceVars(DebugReply& reply, VVObjectBase* object);
// The instance record, its variables last.
void Debug_WriteInstance(DebugReply& reply, CInstance* instance);
// u32 count, then per set global s32 slot, with the newer runtime model its
// name the first time it is sent (else u32 0), and the value.
void Debug_WriteGlobals(DebugReply& reply, bool enabled);
// u32 count, then per instance of the running room u32 id and u32 object_index.
void Debug_WriteInstanceList(DebugReply& reply, bool enabled);
// The value stack of the frame's script, then a record per call that leads
// to it, innermost first; u32 0xFFFFFFFF when disabled.
void Debug_WriteCallStack(DebugReply& reply, const VMFrame* frame, bool enabled);

// The names of global slots already sent. Reset makes the record anew with
// room for the slots (the game-structure packet names them all); Mark is true
// (and marks it) for a slot not sent yet, or above 99999, or without a record.
void Debug_ResetGlobalNamesSent(int32_t slots);
bool Debug_MarkGlobalNameSent(int32_t slot);
void Debug_ForgetGlobalNamesSent();

// The debug console's text since the last flush: gathered while a debugger
// server runs (a message that would pass the buffer's room is dropped whole)
// and written as one text by the flush, which empties it.
void Debug_OutputStart();
void Debug_OutputStop();
void Debug_OutputFlush(DebugReply& reply);
// The bytes the gathered text holds on to (0 before the first message).
size_t Debug_OutputBufferSize();

// The bytes in use on the process heap.
size_t Debug_HeapUsed();
