// The parts of the debugger's state reply beside the paused frame: the
// data-structure pool sizes, the render state, the surfaces and the text of
// the error that paused the game. Not for other folders; main thread.
#pragma once

#include <string>

#include "debugger/Debug_Wire.h"

// u32 the pool sizes of lists, stacks, maps, queues, priority queues and grids.
void Debug_WriteDsCounts(DebugReply& reply);
// u32 38, render states 1 to 35, the draw colour (ARGB), the draw alpha
// (0 to 255) and the 3D mode flag; u32 0 when disabled.
void Debug_WriteRenderState(DebugReply& reply, bool enabled);
// s32 the texture slots; when above 0, s32 the application surface, u32
// count and every surface's id; u32 0 when disabled.
void Debug_WriteSurfaces(DebugReply& reply, bool enabled);
// The error text held for the pause it caused (forgotten when the pause
// ends), written once and forgotten; the empty text without one.
void Debug_SetPendingError(const std::string& text);
void Debug_ForgetPendingError();
void Debug_WritePendingError(DebugReply& reply);
