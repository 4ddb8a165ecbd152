#include "platform/sdl/Platform_VideoSDL.h"

#include <SDL.h>

bool Platform_SDL_StartVideo(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // The GL driver stays loaded for the rest of the process once loaded:
    // loading it again for every window or context is slow, and memory that
    // the driver keeps would otherwise be reported against a library no
    // longer there. It holds a start of video of its own for that.
    static const bool s_keepDriver = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void)s_keepDriver;
    return true;
}
