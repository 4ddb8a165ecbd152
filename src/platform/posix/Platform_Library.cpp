/*
 * Opens shared libraries, looks up their symbols and closes them; a PlatformLibrary pointer is
 * just the dlopen handle under another type.
 */
#include "platform/Platform_Library.h"

#include <dlfcn.h>

PlatformLibrary* Platform_LoadLibrary(const char* path, std::string& error)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* message = dlerror();
        error = message != nullptr ? message : "unknown error";
    }
    return static_cast<PlatformLibrary*>(handle);
}

void* Platform_FindSymbol(PlatformLibrary* library, const char* name)
{
    // A null handle would make dlsym search the default scope of the whole process instead of one
    // library.
    return library != nullptr ? dlsym(library, name) : nullptr;
}

void Platform_FreeLibrary(PlatformLibrary* library)
{
    if (library != nullptr) dlclose(library);
}
