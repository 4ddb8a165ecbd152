// Which body code objects and scripts run: the compiled game's functions, or
// bytecode of the CODE chunk for the interpreter.
#pragma once

// The compiled-code flag: set, since this runner carries the game compiled
// into it; code objects and scripts then take their functions from the link
// record and never read the CODE chunk. Only tests clear it, to drive the
// bytecode paths.
extern bool g_CompiledCode;
