// GL contexts and display queries on SDL. A PlatformWindow is the SDL window
// that the window layer made (with the OpenGL flag).
#include "platform/Platform_GL.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/sdl/Platform_VideoSDL.h"

struct PlatformGLContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool ownsWindow = false;
};

namespace {

std::string g_LastError;

// Holds the video subsystem for as long as it lives; SDL counts the starts.
// A query made before any window leaves the display open behind it: closing
// the only connection would make an X server reset just as the window's own
// connection is made.
class VideoRef {
public:
    VideoRef() : m_ok(Platform_SDL_StartVideo(g_LastError)) {}
    ~VideoRef()
    {
        if (m_ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    VideoRef(const VideoRef&) = delete;
    VideoRef& operator=(const VideoRef&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};

PlatformDisplayMode FromSDL(const SDL_DisplayMode& m)
{
    PlatformDisplayMode mode;
    mode.width = m.w;
    mode.height = m.h;
    // A driver with no real display (offscreen) names no format: its
    // surfaces are 32-bit.
    mode.bitsPerPixel = m.format == SDL_PIXELFORMAT_UNKNOWN ? 32 : int(SDL_BITSPERPIXEL(m.format));
    // 24-bit colour in a 32-bit pixel is what the desktop calls 32 bits.
    if (mode.bitsPerPixel == 24 && SDL_BYTESPERPIXEL(m.format) == 4) mode.bitsPerPixel = 32;
    mode.refreshRate = m.refresh_rate;
    return mode;
}

} // namespace

void Platform_SDL_SetGLAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The device draws a frame that begins with a clear of the whole screen
    // straight into the window, with the alpha, depth and stencil of its own
    // targets: a game reads alpha back from what it drew.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

PlatformGLContext* Platform_GL_CreateContext(PlatformWindow* window, int width, int height)
{
    if (!Platform_SDL_StartVideo(g_LastError)) return nullptr;
    Platform_SDL_SetGLAttributes();

    auto* result = new PlatformGLContext;
    if (window) {
        result->window = reinterpret_cast<SDL_Window*>(window);
    } else {
        result->window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          width > 0 ? width : 1, height > 0 ? height : 1,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        result->ownsWindow = true;
        Platform_SDL_NoteSurfaceSize(result->window);
    }
    if (result->window) result->context = SDL_GL_CreateContext(result->window);
    if (!result->context) {
        g_LastError = SDL_GetError();
        Platform_GL_DestroyContext(result);
        return nullptr;
    }
    return result;
}

void Platform_GL_DestroyContext(PlatformGLContext* context)
{
    if (!context) return;
    if (context->context) SDL_GL_DeleteContext(context->context);
    if (context->ownsWindow && context->window) SDL_DestroyWindow(context->window);
    delete context;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Platform_GL_MakeCurrent(PlatformGLContext* context)
{
    return context && SDL_GL_MakeCurrent(context->window, context->context) == 0;
}

void* Platform_GL_GetProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

bool Platform_GL_SetSwapInterval(int interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void Platform_GL_Swap(PlatformGLContext* context)
{
    if (context) SDL_GL_SwapWindow(context->window);
}

namespace {

constexpr const char* kSurfaceSizeKey = "orbit.surface-size";

} // namespace

void Platform_SDL_NoteSurfaceSize(SDL_Window* window)
{
    // Without a display (the offscreen driver) the window's GL surface is
    // made once, at the window's first size, and keeps it when the window is
    // resized: the drawable is that surface, whatever size the window says.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (window == nullptr || driver == nullptr || std::strcmp(driver, "offscreen") != 0) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const uintptr_t packed = (uintptr_t(uint32_t(width)) << 16) | uintptr_t(uint32_t(height) & 0xffff);
    SDL_SetWindowData(window, kSurfaceSizeKey, reinterpret_cast<void*>(packed));
}

void Platform_GL_GetDrawableSize(PlatformGLContext* context, int& width, int& height)
{
    width = height = 0;
    if (!context) return;
    if (const auto packed = reinterpret_cast<uintptr_t>(SDL_GetWindowData(context->window, kSurfaceSizeKey))) {
        width = int(packed >> 16);
        height = int(packed & 0xffff);
        return;
    }
    if (!Platform_SDL_FullScreenServerSize(context->window, width, height))
        SDL_GL_GetDrawableSize(context->window, &width, &height);
}

const char* Platform_GL_LastError()
{
    return g_LastError.c_str();
}

int Platform_Display_Count()
{
    VideoRef video;
    if (!video.ok()) return 0;
    int count = SDL_GetNumVideoDisplays();
    return count > 0 ? count : 0;
}

bool Platform_Display_GetDesktopMode(int display, PlatformDisplayMode& mode)
{
    VideoRef video;
    SDL_DisplayMode m;
    if (!video.ok() || SDL_GetCurrentDisplayMode(display, &m) != 0) return false;
    mode = FromSDL(m);
    return true;
}

bool Platform_Display_GetBounds(int display, int& x, int& y, int& width, int& height)
{
    VideoRef video;
    SDL_Rect r;
    if (!video.ok() || SDL_GetDisplayBounds(display, &r) != 0) return false;
    x = r.x;
    y = r.y;
    width = r.w;
    height = r.h;
    return true;
}

// A display whose driver lists no modes offers the one it is in.
int Platform_Display_GetModeCount(int display)
{
    VideoRef video;
    if (!video.ok()) return 0;
    int count = SDL_GetNumDisplayModes(display);
    if (count > 0) return count;
    SDL_DisplayMode m;
    return SDL_GetCurrentDisplayMode(display, &m) == 0 ? 1 : 0;
}

bool Platform_Display_GetMode(int display, int index, PlatformDisplayMode& mode)
{
    VideoRef video;
    SDL_DisplayMode m;
    if (!video.ok()) return false;
    bool listed = SDL_GetNumDisplayModes(display) > 0;
    if (listed ? SDL_GetDisplayMode(display, index, &m) != 0
               : index != 0 || SDL_GetCurrentDisplayMode(display, &m) != 0)
        return false;
    mode = FromSDL(m);
    return mode.width > 0 && mode.height > 0;  // drivers with no display list empty modes
}

bool Platform_Display_GetName(int display, std::string& name)
{
    VideoRef video;
    const char* text = video.ok() ? SDL_GetDisplayName(display) : nullptr;
    if (!text) return false;
    name = text;  // SDL's copy goes with the video subsystem
    return true;
}

bool Platform_Display_TestMode(int display, const PlatformDisplayMode& wanted)
{
    auto matches = [&](const PlatformDisplayMode& m) {
        return (wanted.width <= 0 || m.width == wanted.width) && (wanted.height <= 0 || m.height == wanted.height) &&
               (wanted.refreshRate <= 0 || m.refreshRate == wanted.refreshRate) &&
               (wanted.bitsPerPixel <= 0 || m.bitsPerPixel == wanted.bitsPerPixel);
    };
    PlatformDisplayMode current;
    if (Platform_Display_GetDesktopMode(display, current) && matches(current)) return true;
    int count = Platform_Display_GetModeCount(display);
    for (int i = 0; i < count; ++i) {
        PlatformDisplayMode m;
        if (Platform_Display_GetMode(display, i, m) && matches(m)) return true;
    }
    return false;
}

bool Platform_Display_SetMode(int, const PlatformDisplayMode&)
{
    return false;
}

bool Platform_Display_GetMousePosition(int& x, int& y)
{
    VideoRef video;
    x = y = 0;
    if (!video.ok()) return false;
    SDL_GetGlobalMouseState(&x, &y);
    return true;
}

void Platform_Display_SetMousePosition(int x, int y)
{
    VideoRef video;
    if (video.ok()) SDL_WarpMouseGlobal(x, y);
}
