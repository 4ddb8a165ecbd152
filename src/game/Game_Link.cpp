/*
 * Builds the game's name tables from the lists in Game_Names.h and hands them to the runner with
 * the embedded data and code table. Each list expands into records of name and id, and then into
 * arrays of pointers to those records that end in null. The ids resolved through these pointers
 * are therefore the ones that Game_BuiltinVariable and Game_Builtin give the game code.
 */
#include "game/Game_Link.h"

#include "game/Game_Code.h"

// The packed game data the build embeds beside the code, and the game's
// runner options (gamedata/options.ini) with it.
extern "C" const uint8_t g_GameDataBegin[];
extern "C" const uint8_t g_GameDataEnd[];
extern "C" const char g_GameOptionsBegin[];
extern "C" const char g_GameOptionsEnd[];

namespace {

GAME_UNIT_SCRATCH(s_scratch);

LinkNameEntry s_globals[] = {
#define GAME_NAME_RECORD(n) {#n, 0},
    GAME_GLOBAL_VARIABLES(GAME_NAME_RECORD)
};
// One record per position; the positions of shared names keep an unused one.
LinkNameEntry s_instances[] = {
    GAME_INSTANCE_VARIABLES(GAME_NAME_RECORD, GAME_NAME_RECORD)
};
LinkNameEntry s_builtinVariables[] = {
    GAME_BUILTIN_VARIABLES(GAME_NAME_RECORD)
};
LinkNameEntry s_builtins[] = {
    GAME_BUILTIN_FUNCTIONS(GAME_NAME_RECORD)
};
// The enums index these tables without a range check, so the build stops if a list and its enum
// differ in length.
static_assert(std::size(s_globals) == gv::kCount);
static_assert(std::size(s_instances) == size_t(iv::kCount));
static_assert(std::size(s_builtinVariables) == bv::kCount);
static_assert(std::size(s_builtins) == bf::kCount);

// In slot order, then the builtin variables; a shared name points at the
// global's record.
LinkNameEntry* s_variableNames[] = {
#define GAME_NAME_GLOBAL_POINTER(n) &s_globals[gv::n],
#define GAME_NAME_INSTANCE_POINTER(n) &s_instances[iv::n - iv::kFirst],
    GAME_GLOBAL_VARIABLES(GAME_NAME_GLOBAL_POINTER)
    GAME_INSTANCE_VARIABLES(GAME_NAME_INSTANCE_POINTER, GAME_NAME_GLOBAL_POINTER)
#define GAME_NAME_BUILTIN_VARIABLE_POINTER(n) &s_builtinVariables[bv::n],
    GAME_BUILTIN_VARIABLES(GAME_NAME_BUILTIN_VARIABLE_POINTER)
    nullptr,
};
// The extra one is the closing null.
static_assert(std::size(s_variableNames) == size_t(kGameSlotCount + bv::kCount + 1));

LinkNameEntry* s_builtinNames[] = {
#define GAME_NAME_BUILTIN_POINTER(n) &s_builtins[bf::n],
    GAME_BUILTIN_FUNCTIONS(GAME_NAME_BUILTIN_POINTER)
    nullptr,
};

void ResetIds()
{
    for (int32_t slot = 0; slot < gv::kCount; ++slot) s_globals[slot].id = slot;
    // Ids continue where the globals end, so k = 0 gets 93. The shared name buffer has position
    // 105 here, but its pointer in s_variableNames leads to the global's record with id 13.
    for (int32_t k = 0; k < iv::kCount; ++k) s_instances[k].id = iv::kFirst + k;
    for (LinkNameEntry& entry : s_builtinVariables) entry.id = -1;
    for (LinkNameEntry& entry : s_builtins) entry.id = 0;
}

} // namespace

LinkNameEntry* Game_BuiltinVariable(int32_t which)
{
    return &s_builtinVariables[which];
}

LinkNameEntry* Game_Builtin(int32_t which)
{
    return &s_builtins[which];
}

GameLinkRecord* Game_InitLinkRecord(GameLinkRecord* record)
{
    // The tables are static and may still hold ids from an earlier start, so they are reset before
    // the record is handed back.
    ResetIds();
    record->gameData = g_GameDataBegin;
    record->gameDataSize = uint32_t(g_GameDataEnd - g_GameDataBegin);
    // Both counts are the full slot total, as globals and instance variables share one numbering.
    record->globalCount = kGameSlotCount;
    record->instanceCount = kGameSlotCount;
    record->codeCount = g_GameCodeCount;
    record->variableNames = s_variableNames;
    record->builtinNames = s_builtinNames;
    record->codeTable = g_GameCodeTable;
    record->callStackHead = &CallStackHead;
    record->gameOptions = g_GameOptionsBegin;
    record->gameOptionsSize = uint32_t(g_GameOptionsEnd - g_GameOptionsBegin);
    return record;
}
