// Game control shared with the runtime: ending the game at the end of the frame.
#pragma once

// Asks the frame loop to end the game once the current frame is done.
void Game_End();
