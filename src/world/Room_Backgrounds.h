// The rooms' backgrounds and tiles drawn through the background table.
#pragma once

// Room drawing and tiles draw through the table from now on.
void Background_InstallRoomHooks();
