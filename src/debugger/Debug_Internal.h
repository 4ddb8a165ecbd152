// What the debugger's files share: the reply of a read command, the commands
// themselves and the game-structure packet. Not for other folders.
#pragma once

#include <cstdint>

#include "debugger/Debug_Wire.h"

class vvSocket;

// One read command (1, 7, 10, 11, 15): reads its arguments and writes its
// data. False for a number that is no read command (logged, nothing written).
bool Debug_ReadCommand(int32_t command, DebugReply& reply, DebugRequest& request);
// Lets go of the instance that watches run on while no frame is paused.
void Debug_ForgetWatchInstance();
// The read commands on the game's data (8, 12, 13, 16, 17, 18); false for any other number.
bool Debug_ReadDataCommand(int32_t command, DebugReply& reply, DebugRequest& request);
// The game-structure packet's sections (after its head).
void Debug_WriteGameStructure(DebugReply& reply);
int32_t Debug_HoveredInstance();
// The bytes in use on the heap, less the debugger's own buffers.
uint32_t Debug_MemoryFigure();
// Empties the frame-rate samples into the reply: with the newer runtime model
// u32 n and n f32 samples, otherwise s32 their truncated mean.
void Debug_DrainFrameRates(DebugReply& reply);
// Empties the tags into the reply (u16 count, then per tag u16 kind and its text).
void Debug_DrainTags(DebugReply& reply);
// True when a line about the request being answered is to be written: a
// client's lines are summed up under a flood like its connections
// (services/Network_ConnectionLog.h).
bool Debug_TellsOfRequest();
