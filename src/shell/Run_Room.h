// Room switching: ending the running room (room-end and game-end events,
// carrying persistent instances over, keeping a persistent room or destroying
// it) and starting the next (a kept room restored or a fresh copy of the
// template, the carried instances placed, create events and creation code, the
// game-start and room-start events). Main thread only.
#pragma once

#include <cstdint>

class CInstance;

// Ends the running room and starts the room of that index.
void SwitchRoom(int32_t index);
// Ends the running room; gameEnd adds the clean-up and game-end events.
void Run_EndRoom(bool gameEnd);
// Starts the room of that index; gameStart clears the input and adds the
// game-start events.
void Run_StartRoom(int32_t index, bool gameStart);

// The copies of persistent instances waiting for the next room to start.
int32_t Run_CarriedInstanceCount();
CInstance* Run_CarriedInstance(int32_t index);
// Deletes the waiting copies (game end, shutdown).
void Run_FreeCarriedInstances();
