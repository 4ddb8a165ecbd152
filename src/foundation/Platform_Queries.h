// Small questions the runtime asks of the platform.
#pragma once

// The value of an environment variable as a new UTF-8 text from the memory
// manager (the caller frees it with MemoryManager_Free); null when unset.
char* Platform_GetEnvVar(const char* name);

// False: data copied between buffers and vertex buffers is never byte-swapped.
bool Platform_IsBigEndian();
