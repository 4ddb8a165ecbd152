/*
 * Creates, resets and releases the one graphics device, whose wanted settings live in g_GRDevice.
 * Creation and reset both turn that record into a configuration through PresentConfig; when the
 * device refuses, they change fields to something more modest and try again. Display_SetAntialias
 * and Display_SetVSync only write fields, which take effect at the next GR_D3D_Reset. Render
 * targets, surfaces, the scene and the render states are reached through hooks. The display mode
 * functions near the end go straight to the platform's display 0.
 */
#include "gpu/GR_D3D.h"

#include "foundation/Console.h"
#include "foundation/Dialog_Message.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_GL.h"
#include "platform/Platform_Window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

GR_DeviceContext g_GRDevice;

namespace {

GRDeviceFactory g_Factory = nullptr;
// The result code a failed reset reports; the devices answer only true or false.
constexpr unsigned kResetFailed = 0x80004005u;
// Any hook may be unset; each call tests it first, and a missing sceneOpen counts as no open
// scene.
GR_DeviceHooks g_Hooks;

std::unique_ptr<IGRDevice> MakeDevice()
{
    if (g_Factory) return g_Factory();
    // A headless run shows nothing: its device keeps no pixels to clear.
    return g_Headless ? GR_CreateNullDevice(false) : GR_CreateGLDevice();
}

// Reads g_GRDevice afresh on each call, so a retry only needs to change fields there before
// calling TryCreate or TryReset again.
GRDeviceConfig PresentConfig()
{
    const GR_DeviceContext& g = g_GRDevice;
    GRDeviceConfig c;
    c.window = g.window;
    c.width = g.backBufferWidth;
    c.height = g.backBufferHeight;
    c.fullScreen = !g.windowed;
    c.vsync = g.waitForVBlank;
    c.flipPresentation = g.swapEffect == kGR_SwapFlip;
    c.backBufferCount = g.backBufferCount;
    c.depthBits = g.depthBits;
    c.discard = g.swapEffect == kGR_SwapDiscard;
    c.softwareVertexProcessing = g.softwareVertices;
    c.multisample = g.multisampleType;
    return c;
}

bool TryCreate()
{
    return g_GRDevice.device->Create(PresentConfig());
}

bool TryReset()
{
    return g_GRDevice.device->Reset(PresentConfig());
}

// The full-screen back buffer covers the window as it is: a display without a
// window manager leaves the window at its size, and a window manager gives it
// the full-screen size only some time after the request (its size message
// resets the device again). The desktop's size serves where no window answers.
void FullScreenSize(int& width, int& height)
{
    const GR_DeviceContext& g = g_GRDevice;
    int w = 0, h = 0;
    // A size counts only if both sides are positive. When neither the window nor an adapter
    // answers, width and height keep the values the caller passed in.
    if (Platform_Window_GetClientSize(g.window, w, h) && w > 0 && h > 0) {
        width = w;
        height = h;
    } else if (!g.adapters.empty()) {
        width = g.adapters[0].desktopWidth;
        height = g.adapters[0].desktopHeight;
    }
}

void PopAllRenderTargets()
{
    if (g_Hooks.popAllRenderTargets) g_Hooks.popAllRenderTargets();
}

bool SceneOpen()
{
    return g_Hooks.sceneOpen && g_Hooks.sceneOpen();
}

void ClearAllTargets()
{
    if (g_GRDevice.device && SceneOpen())
        g_GRDevice.device->Clear(kGR_ClearColour | kGR_ClearDepth | kGR_ClearStencil, 0, 1.0f, 0);
}

void SetScreenSize(int width, int height)
{
    if (g_Hooks.setScreenSize) g_Hooks.setScreenSize(width, height);
}

} // namespace

void GR_D3D_SetDeviceFactory(GRDeviceFactory factory)
{
    g_Factory = factory;
}

void GR_D3D_SetHooks(const GR_DeviceHooks& hooks)
{
    g_Hooks = hooks;
}

IGRDevice* GR_Device()
{
    return g_GRDevice.device.get();
}

void GR_EnumerateAdapters()
{
    GR_DeviceContext& g = g_GRDevice;
    g.adapters.clear();
    int count = Platform_Display_Count();
    g.adapters.resize(size_t(count));
    for (int ordinal = 0; ordinal < count; ++ordinal) {
        GR_AdapterInfo& a = g.adapters[size_t(ordinal)];
        a.ordinal = ordinal;
        a.groupSize = 1;
        std::string name;
        Platform_Display_GetName(ordinal, name);
        std::snprintf(a.description, sizeof a.description, "%s", name.c_str());
        std::snprintf(a.deviceName, sizeof a.deviceName, "display%d", ordinal);
        PlatformDisplayMode desktop;
        int x = 0, y = 0, w = 0, h = 0;
        // Both the mode and the bounds must be known; otherwise the adapter gets 640 × 480, 8 bits
        // and 60 Hz, and its position keeps the default.
        if (Platform_Display_GetDesktopMode(ordinal, desktop) && Platform_Display_GetBounds(ordinal, x, y, w, h)) {
            a.desktopX = x;
            a.desktopY = y;
            a.desktopWidth = desktop.width;
            a.desktopHeight = desktop.height;
            a.bitsPerPixel = desktop.bitsPerPixel;
            a.refreshRate = desktop.refreshRate;
        } else {
            a.desktopWidth = 640;
            a.desktopHeight = 480;
            a.bitsPerPixel = 8;
            a.refreshRate = 60;
        }
        int modes = Platform_Display_GetModeCount(ordinal);
        for (int i = 0; i < modes; ++i) {
            PlatformDisplayMode m;
            if (!Platform_Display_GetMode(ordinal, i, m)) continue;
            if (m.bitsPerPixel != 16 && m.bitsPerPixel != 32) continue;
            // The platform's own index i is kept because skipped modes leave gaps: if mode 0 has 8
            // bits and mode 1 has 32, the first entry stored carries index 1.
            a.modes.push_back({uint16_t(m.width), uint16_t(m.height), uint8_t(m.bitsPerPixel),
                               uint8_t(m.refreshRate), uint16_t(i), ordinal});
        }
        a.modeCount = int(a.modes.size());
        if (a.desktopWidth < a.desktopHeight) a.flags |= 1;
    }
}

void GR_DetectManualClears()
{
    GR_DeviceContext& g = g_GRDevice;
    if (g.vanillaGfx || g.adapters.empty()) return;
    std::string description = g.adapters[0].description;
    // The cast matters: tolower is undefined for negative char values other than EOF, which bytes
    // above 127 can be.
    for (char& c : description) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (description.find("intel") != std::string::npos) {
        g.manualClears = true;
        g_pTraceConsole->Output("Switching to manual clears\n");
    }
}

bool GR_D3D_CreateDevice(PlatformWindow* window, int width, int height, int flags)
{
    GR_DeviceContext& g = g_GRDevice;
    g.window = window;
    // Flipped presentation is always offered here; the alternate
    // synchronisation is only off when the settings say so.
    g.flipCapable = true;
    g.noWindowManager = false;

    g.vsync = (flags & kGR_FlagVSync) != 0;
    g.waitForVBlank = g.vsync || g.alternateSync;
    g.defaultInterpolation = (flags & kGR_FlagLinearFilter) != 0;
    g.keepAspect = (flags & kGR_FlagKeepAspect) != 0;
    // The flag can only add software processing; a setting made earlier stays, unlike the flags
    // above, which overwrite their fields.
    g.softwareVertices = g.softwareVertices || (flags & kGR_FlagSoftwareVertices) != 0;

    g_pTraceConsole->Output("Create D3D9Ex interface\n");
    g.device = MakeDevice();
    if (!g.device) {
        Dialog_ShowMessage("Failed to create Direct3D 9ex device");
        return false;
    }

    g_pTraceConsole->Output("Enumerate Adapters\n");
    // A headless run does not touch the display at all.
    if (g_Headless)
        g.adapters.clear();
    else
        GR_EnumerateAdapters();

    g.fullScreen = (flags & kGR_FlagFullScreen) != 0;
    // Comes after the enumeration, because FullScreenSize may fall back on adapter 0's desktop
    // size. The caller's size is replaced, and everything below uses the result.
    if (g.fullScreen) FullScreenSize(width, height);
    g_pTraceConsole->Output("Selected Resolution: %dx%d\n", width, height);
    g_pTraceConsole->Output("Prepare to create device\n");

    g.backBufferWidth = width;
    g.backBufferHeight = height;
    g.depthBits = 24;
    g.multisampleType = 0;
    if (g.alternateSync) {
        g.backBufferCount = 2;
        g.swapEffect = kGR_SwapFlip;
    } else {
        g.backBufferCount = 1;
        g.swapEffect = kGR_SwapCopy;
    }
    g.swapPreference = g.swapEffect;
    g.windowed = !g.fullScreen;

    g_pTraceConsole->Output("Creating D3D device - ARGB=32bit, D24S8, SwapEffect=Copy, %s\n",
                            g.softwareVertices ? "Software vertex processing" : "Hardware vertex processing");
    bool created = TryCreate();
    // First fallback: give up the alternate synchronisation. Clearing the flag also makes
    // waitForVBlank follow the plain vsync setting in later resets.
    if (!created && g.alternateSync) {
        g.alternateSync = false;
        g.waitForVBlank = g.vsync;
        g.backBufferCount = 1;
        g.swapEffect = kGR_SwapCopy;
        created = TryCreate();
    }
    // Last try: 16-bit depth, discard and software vertices. The depth and the vertex setting stay
    // in g_GRDevice, so later resets keep them.
    if (!created) {
        g.depthBits = 16;
        g.swapEffect = kGR_SwapDiscard;
        g.softwareVertices = true;
        g_pTraceConsole->Output(
            "Creating D3D device - ARGB=32bit, D16, SwapEffect=Discard, Software Vertex Processing\n");
        created = TryCreate();
    }
    if (!created) {
        // The runner shuts down in order after this, rather than ending here.
        Dialog_ShowMessage("Failed to create Direct3D Device. Please check that your drivers are up-to-date. "
                           "Alternatively try switching your computer to a lower resolution to reduce graphics "
                           "memory requirements.");
        g.device.reset();
        return false;
    }

    g_pTraceConsole->Output("Creating screen render target\n");
    g.usedWidth = width;
    g.usedHeight = height;
    if (g.windowedWidth <= 0 || g.windowedHeight <= 0) {
        g.windowedWidth = width;
        g.windowedHeight = height;
    }
    g_pTraceConsole->Output("Get Device Caps\n");
    // Read after creation and before GR_DetectManualClears, which searches the description that
    // the device's own name may replace here.
    g.caps = g.device->Caps();
    // The display's name says little here; the device knows the adapter.
    if (!g.adapters.empty() && !g.caps.description.empty())
        std::snprintf(g.adapters[0].description, sizeof g.adapters[0].description, "%s", g.caps.description.c_str());
    GR_DetectManualClears();

    g.multisampleMask = 0;
    // Keeps just the levels Display_SetAntialias can choose, each of which is its own bit in the
    // mask.
    for (uint32_t level : {2u, 4u, 8u, 16u})
        if (g.caps.multisampleMask & level) g.multisampleMask |= level;
    g.renderTargetCount = std::min(g.caps.renderTargetCount, 4);
    // -1 means no size is asked for; 0 would count as a request.
    g.requestedWidth = g.requestedHeight = -1;
    g_pTraceConsole->Output("Graphics initialisation end...\n");
    return true;
}

bool GR_D3D_Reset()
{
    GR_DeviceContext& g = g_GRDevice;
    // Leaving full screen with a size to restore: it becomes the request unless one is already
    // waiting, and is used up either way.
    if (!g.fullScreen && g.restoreWidth >= 0) {
        if (g.requestedWidth < 0) {
            g.requestedWidth = g.restoreWidth;
            g.requestedHeight = g.restoreHeight;
        }
        g.restoreWidth = g.restoreHeight = -1;
    }

    PopAllRenderTargets();
    if (!g.device) return false;
    // A level the device lacks is dropped to none, and the swap preference goes back to copy: with
    // a mask of 2 | 4 = 6, level 8 gives 6 & 8 = 0.
    if (g.multisampleLevel != 0 && (g.multisampleMask & uint32_t(g.multisampleLevel)) == 0) {
        g.multisampleLevel = 0;
        g.swapPreference = kGR_SwapCopy;
    }

    g.waitForVBlank = g.vsync || g.alternateSync;
    if (g.fullScreen) {
        g.windowed = false;
        FullScreenSize(g.backBufferWidth, g.backBufferHeight);
        g.usedWidth = g.backBufferWidth;
        g.usedHeight = g.backBufferHeight;
    } else {
        g.windowed = true;
        // In a window a pending request sets the size; without one the last windowed size is used
        // again, so leaving full screen returns to it.
        if (g.requestedWidth < 0) {
            g.backBufferWidth = g.windowedWidth;
            g.backBufferHeight = g.windowedHeight;
        } else {
            g.backBufferWidth = g.requestedWidth;
            g.backBufferHeight = g.requestedHeight;
        }
    }
    if (g.swapEffect != kGR_SwapFlip) {
        if (g.alternateSync) {
            g.backBufferCount = 2;
            g.swapEffect = kGR_SwapFlip;
        } else {
            g.backBufferCount = 1;
            g.swapEffect = g.swapPreference;
        }
    }
    // The wanted level is tried anew at each reset, even if an earlier one had to fall back to no
    // multisampling.
    g.multisampleType = g.multisampleLevel;

    if (!TryReset()) {
        g_pDebugConsole->Output("Reset() Failed: %X\n", kResetFailed);
        bool reset = false;
        if (g.alternateSync) {
            g.alternateSync = false;
            g.waitForVBlank = g.vsync;
            g.swapEffect = g.swapPreference;
            g.backBufferCount = 1;
            reset = TryReset();
        }
        if (!reset) {
            g.swapPreference = kGR_SwapDiscard;
            g.swapEffect = kGR_SwapDiscard;
            g.multisampleType = 0;
            g_pDebugConsole->Output("Change SWAP+Multisample type effect, try Reset() again\n");
            // Returning here leaves the requested size pending, so the next reset asks for it
            // again.
            if (!TryReset()) return false;
        }
    }

    // In full screen a request changes the size told to the hook and the windowed size kept for
    // later, not the back buffer: in a 1920 × 1080 window, asking for 800 × 600 still gives a used
    // size of 1920 × 1080, while 800 × 600 becomes the windowed size.
    if (g.requestedWidth >= 0) {
        if (!g.fullScreen) {
            g.usedWidth = g.requestedWidth;
            g.usedHeight = g.requestedHeight;
        }
        SetScreenSize(g.requestedWidth, g.requestedHeight);
    }
    if (!g.fullScreen) {
        if (g.requestedWidth >= 0) {
            g.windowedWidth = g.requestedWidth;
            g.windowedHeight = g.requestedHeight;
        }
        g.usedWidth = g.windowedWidth;
        g.usedHeight = g.windowedHeight;
        SetScreenSize(g.windowedWidth, g.windowedHeight);
    } else if (g.requestedWidth >= 0) {
        g.windowedWidth = g.requestedWidth;
        g.windowedHeight = g.requestedHeight;
    }

    g.windowPlacedByGame = false;
    ClearAllTargets();
    // Forgotten only after success, once the branches above have used it.
    g.requestedWidth = g.requestedHeight = -1;
    if (g_Hooks.applyStates) g_Hooks.applyStates();
    return true;
}

bool GR_D3D_RestoreDevice()
{
    if (g_Hooks.freeAllSurfaces) g_Hooks.freeAllSurfaces();
    if (!GR_D3D_Reset()) return false;
    ClearAllTargets();
    if (g_Hooks.applyStates) g_Hooks.applyStates();
    return true;
}

bool GR_D3D_CheckDevice()
{
    IGRDevice* device = GR_Device();
    if (!device) return false;
    // Any status other than Ok leads to a full restore, so a true result can mean that the
    // surfaces hook has just run.
    if (device->Status() == GRDeviceStatus::Ok) return true;
    return GR_D3D_RestoreDevice();
}

void GR_D3D_PrepareForDialog()
{
    GR_DeviceContext& g = g_GRDevice;
    if (!g.fullScreen) return;
    // Cleared before GR_D3D_Reset, which reads it to choose the windowed branch.
    g.fullScreen = false;
    bool open = SceneOpen();
    if (open && g_Hooks.endSceneNoPresent) g_Hooks.endSceneNoPresent();
    GR_D3D_Reset();
    if (open && g_Hooks.beginScene) g_Hooks.beginScene();
}

void GR_D3D_ReleaseResources()
{
    // The hooks run while the device still exists, so what they release can still reach it;
    // Destroy comes after them.
    if (g_Hooks.releaseResources) g_Hooks.releaseResources();
    if (g_Hooks.freeAllSurfaces) g_Hooks.freeAllSurfaces();
    PopAllRenderTargets();
    GR_DeviceContext& g = g_GRDevice;
    if (g.device) {
        g.device->Destroy();
        g.device.reset();
    }
    g.restoreWidth = g.restoreHeight = -1;
}

bool GR_ShadersSupported()
{
    const GRDeviceCaps& caps = g_GRDevice.caps;
    // Versions compare as numbers with the major part in the high byte, so 0x200 is 2.0 and 0x300
    // passes; both kinds must reach it.
    return caps.vertexShaderVersion >= 0x200 && caps.pixelShaderVersion >= 0x200;
}

bool GR_GetAdapterRAM(int, int64_t& bytes)
{
    // The platform offers no portable way to ask for an adapter's memory.
    bytes = 0;
    return false;
}

void Display_SetAntialias(int level)
{
    GR_DeviceContext& g = g_GRDevice;
    // Other levels, such as 3, mean no multisampling. Discard goes with multisampling because
    // Direct3D 9 allows it with no other swap effect. Nothing changes on screen until GR_D3D_Reset
    // checks the level against the device's mask.
    if (level == 2 || level == 4 || level == 8 || level == 16) {
        g.multisampleLevel = level;
        g.swapPreference = kGR_SwapDiscard;
    } else {
        g.multisampleLevel = 0;
        g.swapPreference = kGR_SwapCopy;
    }
}

void Display_SetVSync(bool flag)
{
    // Stored only; GR_D3D_Reset works out waitForVBlank from it.
    g_GRDevice.vsync = flag;
}

int Display_GetWidth()
{
    PlatformDisplayMode mode;
    return Platform_Display_GetDesktopMode(0, mode) ? mode.width : 0;
}

int Display_GetHeight()
{
    PlatformDisplayMode mode;
    return Platform_Display_GetDesktopMode(0, mode) ? mode.height : 0;
}

int Display_GetFrequency()
{
    PlatformDisplayMode mode;
    // -1 when the mode cannot be read or its rate is not positive.
    return Platform_Display_GetDesktopMode(0, mode) && mode.refreshRate > 0 ? mode.refreshRate : -1;
}

int Display_GetColourDepth()
{
    PlatformDisplayMode mode;
    return Platform_Display_GetDesktopMode(0, mode) ? mode.bitsPerPixel : -1;
}

bool Display_TestAll(int width, int height, int frequency, int bits)
{
    // The mode record takes bits before frequency, the reverse of the parameters; swapping them
    // would compile without complaint.
    return Platform_Display_TestMode(0, {width, height, bits, frequency});
}

bool Display_SetAll(int width, int height, int frequency, int bits)
{
    return Platform_Display_SetMode(0, {width, height, bits, frequency});
}

bool Display_SetSize(int width, int height)
{
    // Zero stands in each field that is not being set; the two functions below do the same.
    return Display_SetAll(width, height, 0, 0);
}

bool Display_SetFrequency(int frequency)
{
    return Display_SetAll(0, 0, frequency, 0);
}

bool Display_SetColourDepth(int bits)
{
    return Display_SetAll(0, 0, 0, bits);
}

int Display_MouseGetX()
{
    int x = 0, y = 0;
    Platform_Display_GetMousePosition(x, y);
    return x;
}

int Display_MouseGetY()
{
    int x = 0, y = 0;
    Platform_Display_GetMousePosition(x, y);
    return y;
}

void Display_MouseSet(int x, int y)
{
    Platform_Display_SetMousePosition(x, y);
}
