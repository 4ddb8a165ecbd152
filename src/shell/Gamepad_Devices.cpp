/*
 * Builds the pad table and feeds it from the platform's controller slots, slot n going to pad 4 +
 * n. Gamepad_Init comes first: it fills the table, starts the platform system unless that is
 * switched off or the run is headless, and reads the player's mappings. Each Gamepad_PollAll then
 * refreshes the devices, handles the slots that changed and copies the readings into the pads.
 * Gamepad_End drops the pads and stops the system.
 */
#include "shell/Gamepad_Devices.h"

#include <cstdlib>
#include <vector>

#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "platform/Platform_Gamepad.h"
#include "shell/Gamepad_Class.h"
#include "shell/Run_CommandLine.h"

namespace {

// Not reset by Gamepad_End, so a second Gamepad_Init does not add the same mappings twice.
bool s_mappingsRead = false;
bool s_warned = false;

constexpr int32_t kFirstPartyButtons = 16, kFirstPartyAxes = 4;

void ReadPlayerMappings()
{
    if (s_mappingsRead) return;
    s_mappingsRead = true;
    GamepadMapping_LoadFile("gamecontrollerdb.txt");
    // Parsed after the file, so this mapping goes in front of the file's in the list.
    if (const char* line = std::getenv("SDL_GAMECONTROLLERCONFIG"); line != nullptr && *line != '\0')
        GamepadMapping_Parse(line);
}

} // namespace

void Gamepad_Init()
{
    const bool pool = !g_RunnerSwitches.noDirectInput;
    Gamepad_SetCount(kGamepadFirstPoolPad + (pool ? kGamepadPoolSize : 0));
    for (int32_t i = 0; i < Gamepad_Count(); ++i)
        Gamepad_Set(i, std::make_unique<Gamepad>(i < kGamepadFirstPoolPad ? kFirstPartyButtons : kPlatformPadMaxButtons,
                                                 i < kGamepadFirstPoolPad ? kFirstPartyAxes : kPlatformPadMaxAxes));
    s_warned = false;
    if (pool && !g_Headless) Platform_Gamepad_Start();
    ReadPlayerMappings();
}

void Gamepad_PollAll()
{
    if (!Platform_Gamepad_Started()) return;
    std::vector<PlatformPadChange> changes;
    Platform_Gamepad_Refresh(changes);
    for (const PlatformPadChange& change : changes) {
        Gamepad* pad = Gamepad_Get(kGamepadFirstPoolPad + change.slot);
        if (pad == nullptr) continue;
        if (change.connected) {
            // Only the name is taken here; the connection is announced below, once a reading
            // succeeds.
            pad->description = Platform_Gamepad_Name(change.slot);
        } else {
            pad->description.clear();
            Gamepad_PostConnectionEvent(*pad, false);
        }
    }
    PlatformPadReading reading;
    for (int32_t slot = 0; slot < kPlatformPadSlots; ++slot) {
        Gamepad* pad = Gamepad_Get(kGamepadFirstPoolPad + slot);
        if (pad == nullptr) continue;
        // A device pulled out since the refresh reads as gone at once.
        if (!Platform_Gamepad_Read(slot, reading)) {
            if (pad->connected) Gamepad_PostConnectionEvent(*pad, false);
            continue;
        }
        // The counts must be set first, since Gamepad_Update copies as many values as the pad's
        // vectors hold.
        Gamepad_SetCounts(*pad, reading.buttonCount, reading.axisCount);
        Gamepad_Update(*pad, reading.buttons, reading.axes);
        // Called on every poll, but it posts an event only when the flag changes. The values are
        // already in place by then.
        Gamepad_PostConnectionEvent(*pad, true);
        if (pad->vibrationLeft > 0.0f || pad->vibrationRight > 0.0f)
            Platform_Gamepad_Rumble(slot, pad->vibrationLeft, pad->vibrationRight);
    }
}

void Gamepad_End()
{
    Gamepad_SetCount(0);
    Platform_Gamepad_Stop();
}

bool Gamepad_IsSupported()
{
    return Platform_Gamepad_Started();
}

void Gamepad_WarnMissing()
{
    if (Gamepad_IsSupported() || s_warned) return;
    // One message for each Gamepad_Init, which resets the flag.
    s_warned = true;
    g_pDebugConsole->Output("!!!!! %s not found. Gamepad support disabled\n", "game controller system");
}
