// The sound hardware: the mixer's output device and its one context, shared
// by both sound systems, and the engine's start, per-frame tick and stop. The
// module owns the device and the context from Sound_CreateHardware until
// Sound_QuitHardware.
#pragma once

// Opens the output device (falling back to the null device), makes the
// context current and starts the engine. Nothing with "-noaudio", and nothing
// when the hardware already runs.
void Sound_CreateHardware();
// Once a frame, before the step.
void Sound_Tick();
// Stops the engine, joins the device's mixing thread, then frees the context
// and the device. Safe to call when nothing runs.
void Sound_QuitHardware();
// The sound preparation of the game start: the hardware and the sounds.
bool Sound_Prepare();
