// The online-records client: compiled scripts of the game.
// Not written yet, but for get_board's own state; each keeps its place in the
// code table and gives 0.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

RValue* fsl_Script_scr_packet_client(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_scr_connected_c(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_scr_nametaken(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_scr_get_record(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_scr_get_board(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_scr_version_check(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_create_name(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_send_record(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_get_record(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

// The board of the selected zone and level: noted as the one asked for, shown
// from its top and not loaded yet. The request itself goes out with the
// records client (there is no connection to send it on yet).
RValue* fsl_Script_get_board(CInstance*, CInstance*, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_get_board");
    Game_ScriptResultInit(result);
    Access_SetGlobalReal(gv::board_loaded, 0);
    RValue_Assign(Access_Global(gv::board_last_zone), Access_Global(gv::zone));
    RValue_Assign(Access_Global(gv::board_last_level), Access_Global(gv::level));
    Access_SetGlobalReal(gv::board_scroll, 0);
    return result;
}

RValue* fsl_Script_level_win(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_level_loss(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_level_start(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_level_quit(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}

RValue* fsl_Script_version_check(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    Game_ScriptResultInit(result);
    return result;
}
