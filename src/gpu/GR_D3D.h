// The one graphics device of the run and its display settings: creation with
// its fallbacks, the reset after a setting changed or the device was lost, the
// desktop's display modes, and the release at shutdown. The device context
// owns the device; surfaces, render-target stack, states and the batch belong
// to other parts of the graphics layer, reached here through hooks.
#pragma once

#include "gpu/GR_Device.h"

#include <cstdint>
#include <memory>
#include <vector>

struct GR_DisplayModeEntry {
    uint16_t width;
    uint16_t height;
    uint8_t bitsPerPixel;
    uint8_t refreshRate;
    uint16_t modeNumber;  // index in the display's own list of modes
    int32_t adapterOrdinal;
};

// One display of the desktop.
struct GR_AdapterInfo {
    int flags = 0;  // 1 the desktop is taller than wide; 2 a subordinate adapter of a group
    int groupSize = 1;
    int modeCount = 0;
    char description[512] = {};
    char deviceName[512] = {};
    std::vector<GR_DisplayModeEntry> modes;
    int desktopX = 0;
    int desktopY = 0;
    int desktopWidth = 0;
    int desktopHeight = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0;
    uint8_t interlaced = 0;
    int ordinal = 0;
    GR_AdapterInfo* master = nullptr;
    GR_AdapterInfo* nextSubordinate = nullptr;
};

// Flags of device creation (the game's window flags).
constexpr int kGR_FlagFullScreen = 1;
constexpr int kGR_FlagVSync = 2;
constexpr int kGR_FlagSoftwareVertices = 4;
constexpr int kGR_FlagLinearFilter = 8;
constexpr int kGR_FlagKeepAspect = 16;

// Swap effects of the present parameters and of the swap preference.
constexpr int kGR_SwapDiscard = 1;
constexpr int kGR_SwapCopy = 3;
constexpr int kGR_SwapFlip = 5;

// What a reset and the release ask of the rest of the graphics layer; a null
// hook is skipped.
struct GR_DeviceHooks {
    void (*popAllRenderTargets)() = nullptr;
    void (*freeAllSurfaces)() = nullptr;
    void (*applyStates)() = nullptr;  // the default states after a reset or restore
    bool (*sceneOpen)() = nullptr;
    void (*endSceneNoPresent)() = nullptr;
    void (*beginScene)() = nullptr;
    void (*setScreenSize)(int width, int height) = nullptr;
    void (*releaseResources)() = nullptr;  // white texture, frozen vertex buffers, the batch
};

struct GR_DeviceContext {
    std::unique_ptr<IGRDevice> device;
    GRDeviceCaps caps;
    PlatformWindow* window = nullptr;

    // Present parameters.
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    int backBufferCount = 1;
    int multisampleType = 0;
    int swapEffect = kGR_SwapCopy;
    bool windowed = true;
    int depthBits = 24;
    bool waitForVBlank = false;  // the presentation interval

    bool flipCapable = true;  // the presentation offers flipped back buffers
    uint32_t multisampleMask = 0;  // the supported levels OR'd: 2, 4, 8, 16
    int renderTargetCount = 1;

    int usedWidth = 0;  // back-buffer size in use
    int usedHeight = 0;
    int windowedWidth = 0;  // the remembered windowed size
    int windowedHeight = 0;
    int requestedWidth = -1;
    int requestedHeight = -1;
    int restoreWidth = -1;  // windowed size to restore when leaving full screen
    int restoreHeight = -1;

    bool fullScreen = false;
    bool vsync = false;
    int multisampleLevel = 0;
    int swapPreference = kGR_SwapCopy;
    bool alternateSync = false;
    bool softwareVertices = false;  // "-software"
    bool manualClears = false;      // "-intel" or detected
    bool vanillaGfx = false;        // "-vanillaGFX"
    bool keepAspect = false;
    bool defaultInterpolation = false;
    bool noWindowManager = false;
    bool windowPlacedByGame = false;

    std::vector<GR_AdapterInfo> adapters;
};
extern GR_DeviceContext g_GRDevice;

// The device that creation makes; by default the null device under
// "-headless" and the GL device otherwise. Null restores the default.
using GRDeviceFactory = std::unique_ptr<IGRDevice> (*)();
void GR_D3D_SetDeviceFactory(GRDeviceFactory factory);
void GR_D3D_SetHooks(const GR_DeviceHooks& hooks);
// The device in use, or null.
IGRDevice* GR_Device();

// False (after showing why) when no device can be made; the caller shuts down.
bool GR_D3D_CreateDevice(PlatformWindow* window, int width, int height, int flags);
bool GR_D3D_Reset();
bool GR_D3D_RestoreDevice();
void GR_D3D_PrepareForDialog();
void GR_D3D_ReleaseResources();
// Called at the start of a frame: restores a lost device. False while it stays lost.
bool GR_D3D_CheckDevice();
bool GR_ShadersSupported();
bool GR_GetAdapterRAM(int monitor, int64_t& bytes);
void GR_EnumerateAdapters();
void GR_DetectManualClears();

void Display_SetAntialias(int level);
void Display_SetVSync(bool flag);
int Display_GetWidth();
int Display_GetHeight();
int Display_GetFrequency();
int Display_GetColourDepth();
bool Display_TestAll(int width, int height, int frequency, int bits);
bool Display_SetAll(int width, int height, int frequency, int bits);
bool Display_SetSize(int width, int height);
bool Display_SetFrequency(int frequency);
bool Display_SetColourDepth(int bits);
int Display_MouseGetX();
int Display_MouseGetY();
void Display_MouseSet(int x, int y);
