// Shared libraries loaded at run time: the game's extensions and the
// libraries its code defines external functions from.
#pragma once

#include <string>

struct PlatformLibrary;

// Loads the library at the path (a bare name is searched for as the system
// searches); null with the loader's message in `error` when it cannot.
PlatformLibrary* Platform_LoadLibrary(const char* path, std::string& error);
// The address of an exported symbol; null when the library has none.
void* Platform_FindSymbol(PlatformLibrary* library, const char* name);
void Platform_FreeLibrary(PlatformLibrary* library);
