// The size of a full-screen window as the display server has it. SDL takes a
// full-screen request as done at once and reports the desktop's size from
// then on, but an X server without a window manager leaves the window as it
// was, and a window manager resizes it only some time later: what the server
// answers is what the window shows.
#include "platform/sdl/Platform_VideoSDL.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

using GetGeometryFn = int (*)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*, unsigned int*,
                              unsigned int*);

// The X library SDL has loaded; null when SDL runs without it.
GetGeometryFn GetGeometry()
{
    static const GetGeometryFn get = []() -> GetGeometryFn {
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return library != nullptr ? reinterpret_cast<GetGeometryFn>(dlsym(library, "XGetGeometry")) : nullptr;
    }();
    return get;
}

} // namespace

bool Platform_SDL_FullScreenServerSize(SDL_Window* window, int& width, int& height)
{
    if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    const GetGeometryFn get = GetGeometry();
    if (get == nullptr) return false;
    Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (get(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth) == 0 || w == 0 ||
        h == 0)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

#else

bool Platform_SDL_FullScreenServerSize(SDL_Window*, int&, int&)
{
    return false;
}

#endif
