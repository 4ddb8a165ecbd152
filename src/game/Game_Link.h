// The compiled game's side of the link record: it hands the runner its
// embedded game data with the options it carries, its slot counts, its name
// tables and its code table.
#pragma once

#include "code/Game_LinkRecord.h"

// Fills the eleven words of the record the runner provides and returns it. The
// name tables' ids start over (slots for the game's own variables, -1 for
// builtin variables, 0 for functions) so that a restarted game resolves them
// afresh.
GameLinkRecord* Game_InitLinkRecord(GameLinkRecord* record);
