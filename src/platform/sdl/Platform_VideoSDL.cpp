#include "platform/sdl/Platform_VideoSDL.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>

namespace {

// An X server resets when its last client leaves, and a connection made while
// it does is dropped: a first start that meets that tries again for this long.
constexpr Uint32 kServerResetWaitMs = 2000;
constexpr Uint32 kServerResetRetryMs = 50;

// Drivers that draw into memory with no screen to show it on. The video
// library falls back to one of them when no display can be opened; only a
// driver asked for by name (SDL_VIDEODRIVER, the tests' offscreen runs) may
// be one.
bool DrawsToNoScreen(const char* driver)
{
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

// The first start of the process. With DISPLAY set the X11 driver alone is
// tried, so that a display that cannot be opened is reported as that rather
// than hidden by a fallback; its connection then stays open until the process
// ends.
bool StartFirst(std::string& error)
{
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool named = requested != nullptr && *requested != '\0';
    const char* display = SDL_getenv("DISPLAY");
    const bool x11 = !named && display != nullptr && *display != '\0';
    if (x11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    const Uint32 start = SDL_GetTicks();
    int failure = 0;
    for (;;) {
        errno = 0;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) break;
        failure = errno;
        if (!x11 || failure != ECONNRESET || SDL_GetTicks() - start >= kServerResetWaitMs) break;
        SDL_Delay(kServerResetRetryMs);
    }
    if (x11) SDL_ResetHint(SDL_HINT_VIDEODRIVER);

    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (x11)
            error = std::string("the X display \"") + display + "\" cannot be opened (x11 video driver: " +
                    (failure != 0 ? std::strerror(failure) : SDL_GetError()) + ")";
        else
            error = std::string("the video library cannot start: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!named && DrawsToNoScreen(driver)) {
        error = std::string("there is no display to open a window on: DISPLAY is not set, and the video library "
                            "found only its \"") +
                (driver != nullptr ? driver : "") + "\" driver, which shows nothing";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // The GL driver stays loaded for the rest of the process: loading it
    // again for every window or context is slow, and memory that the driver
    // keeps would otherwise be reported against a library no longer there.
    SDL_GL_LoadLibrary(nullptr);
    return true;
}

} // namespace

bool Platform_SDL_StartVideo(std::string& error)
{
    // The first start is kept for the process; every caller's start counts
    // on top of it, so that no end of a caller's start closes the display.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && !StartFirst(error)) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}
