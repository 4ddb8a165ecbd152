// The subsystems that the start-up and shutdown sequences call but that are
// not built yet (window, graphics device, sound, input, particles, fonts,
// networking, the debugger ...). Each is one hook, named after what it does;
// the sequences call the hooks in their fixed places. A hook left null does
// nothing and succeeds, which is also the headless path. A subsystem fills its
// hooks once it exists; tests fill them to watch the order. Main thread only.
#pragma once

#include <concepts>
#include <cstdint>

struct RunServices {
    // Early initialisation.
    void (*registerBuiltinImages)() = nullptr;
    void (*initControls)() = nullptr;             // window-system controls; clears the input block
    void (*setCirclePrecision)(int32_t precision) = nullptr;
    void (*resetWindowState)() = nullptr;
    void (*freeParticles)() = nullptr;            // every particle system and type
    void (*clearPaths)() = nullptr;
    void (*resetHighscores)() = nullptr;
    void (*registerCameraBuiltins)() = nullptr;

    // Start-up.
    void (*createVirtualButtons)() = nullptr;
    bool (*createMainWindow)(int32_t width, int32_t height) = nullptr;
    bool (*initGraphics)() = nullptr;             // false: the game is not started
    void (*startInput)() = nullptr;
    void (*beginDeviceFrame)() = nullptr;
    void (*createParticleTextures)() = nullptr;
    void (*resetDebuggerState)() = nullptr;       // data breakpoints and the poll counter
    void (*startDebugger)() = nullptr;            // the debugger server, when a switch asks for it
    void (*showSplash)() = nullptr;               // the splash loop (never headless)

    // Game start and end.
    bool (*debuggerWaiting)() = nullptr;          // the runner waits for a debugger
    void (*initProfiler)(const char* dumpFile, int32_t interval) = nullptr;
    void (*setDrawColour)(uint32_t colour) = nullptr;
    bool (*runExtensionInits)() = nullptr;        // false: the game does not start
    bool (*runExtensionFinals)() = nullptr;       // false: the end of game stops there
    void (*stopDebugger)() = nullptr;
    void (*setWindowCursor)(int32_t cursor) = nullptr;
    void (*applyTextureInterpolation)() = nullptr; // from the game's interpolation option
    void (*stopAllSounds)() = nullptr;
    void (*resetDrawingDefaults)() = nullptr;     // font, alignment, colour, alpha
    void (*resetGpuState)() = nullptr;
    void (*collectGarbage)() = nullptr;

    // Device stop.
    void (*endInput)() = nullptr;                 // gamepads, recording, virtual buttons
    void (*quitSoundHardware)() = nullptr;
    void (*dumpProfiler)() = nullptr;

    // Shutdown.
    void (*freeGestures)() = nullptr;
    void (*freeDataStructures)() = nullptr;
    void (*freeMakerServices)() = nullptr;
    void (*closeNetworkSlots)() = nullptr;
    // Unloads the libraries external functions were defined from.
    void (*freeExternalLibraries)() = nullptr;
    void (*shutdownSteam)() = nullptr;
    // The platform category's last save (the undelivered achievement posts).
    void (*shutdownPlatformServices)() = nullptr;
    void (*saveHighscores)() = nullptr;
    void (*freeMotionGrids)() = nullptr;
    void (*freeSprites)() = nullptr;
    void (*freeVertexFormats)() = nullptr;
    void (*reportDisplayStats)() = nullptr;
    void (*freeBackgrounds)() = nullptr;
    void (*freeTextures)() = nullptr;
    void (*freeFonts)() = nullptr;
    void (*closeOpenFiles)() = nullptr;
    void (*freeTimeLines)() = nullptr;
    void (*freeSounds)() = nullptr;
    void (*stopProfiler)() = nullptr;
    void (*shutdownGraphics)() = nullptr;
    void (*destroyMainWindow)() = nullptr;
    void (*freeBuffers)() = nullptr;
};

extern RunServices g_RunServices;

// Installs a component into a hook unless one is set already (a test watching
// the sequence, or a component that installed itself).
template <typename Hook>
void Run_FillService(Hook& hook, Hook value)
{
    if (hook == nullptr) hook = value;
}

// Calls a hook when it is set; answers true for a hook left null.
template <typename Hook, typename... Args>
bool Run_CallService(Hook hook, Args... args)
{
    if (hook == nullptr) return true;
    if constexpr (requires { { hook(args...) } -> std::same_as<bool>; })
        return hook(args...);
    else {
        hook(args...);
        return true;
    }
}
