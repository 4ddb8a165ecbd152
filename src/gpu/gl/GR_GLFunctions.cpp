/*
 * Fills the table of GL function pointers by name through the platform layer, walking the same
 * lists that declare the members, and reports whether every required one was found.
 */
#include "gpu/gl/GR_GLFunctions.h"

#include "platform/Platform_GL.h"

bool GRGLFunctions::Load(const char*& missing)
{
    missing = nullptr;
// A miss does not stop the loading: later members are still looked up, and the `!missing` test
// keeps the first name from being overwritten.
#define GR_GL_LOAD(suffix, name)                                                            \
    name = reinterpret_cast<PFNGL##suffix##PROC>(Platform_GL_GetProcAddress("gl" #name)); \
    if (!name && !missing) missing = "gl" #name;
    GR_GL_REQUIRED(GR_GL_LOAD)
#undef GR_GL_LOAD
#define GR_GL_LOAD_OPTIONAL(suffix, name) \
    name = reinterpret_cast<PFNGL##suffix##PROC>(Platform_GL_GetProcAddress("gl" #name));
    GR_GL_OPTIONAL(GR_GL_LOAD_OPTIONAL)
#undef GR_GL_LOAD_OPTIONAL
    return missing == nullptr;
}
