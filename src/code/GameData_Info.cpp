/*
 * Defines the two shared records, starting from their member defaults.
 */
#include "code/GameData_Info.h"

GameDataHeader g_GameDataHeader;
GameOptions g_GameOptions;
