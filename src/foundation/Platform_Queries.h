// Small questions the runtime asks of the platform.
#pragma once

#include <string>

// The value of an environment variable as a new UTF-8 text from the memory
// manager (the caller frees it with MemoryManager_Free); null when unset.
char* Platform_GetEnvVar(const char* name);

// False: data copied between buffers and vertex buffers is never byte-swapped.
bool Platform_IsBigEndian();

// The machine's identifier (the first line of /etc/machine-id), read anew at
// every call; "NOT SUPPORTED" when it cannot be read. The file read can be
// pointed elsewhere (an empty path restores the system's), so that tests can
// be another machine.
std::string Platform_GetMachineGuid();
void Platform_SetMachineIdFile(const std::string& path);
