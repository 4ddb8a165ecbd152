#include "builtins/Function_Game.h"

#include "foundation/Shell_Services.h"

void Game_End()
{
    g_PendingRoomChange = kRoomChangeEndGame;
}
