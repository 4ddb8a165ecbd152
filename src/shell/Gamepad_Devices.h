// Feeds the pad table from the platform's controllers: makes the table with
// the input start, follows controllers plugged in and out, and reads every
// pool pad once per live sampling. A controller in slot s of the platform
// is pad 4 + s. Main thread only.
#pragma once

// The table (4 first-party pads and, unless "-nodirectinput", the pool of 8),
// the platform's devices unless headless, and once per process the player's
// mappings: "gamecontrollerdb.txt" and SDL_GAMECONTROLLERCONFIG.
void Gamepad_Init();
void Gamepad_PollAll();
// Deletes the pads and stops the devices.
void Gamepad_End();
// True while the controller system runs.
bool Gamepad_IsSupported();
// Once per run, a line on the debug console when there is no controller system.
void Gamepad_WarnMissing();
