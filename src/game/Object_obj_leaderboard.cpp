// The events of obj_leaderboard, compiled: the level's leaderboard in place of
// its picture, requested when it comes into being and paged with the mouse
// wheel, 24 rows shown at a time. While the game plays offline no answer
// comes: the board is the player's own times, loaded when the panel is drawn
// (once a request, whichever screen object made it).
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Leaderboard_Local.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"

namespace {

constexpr double kRowsShown = 24;

} // namespace

void fsl_Object_obj_leaderboard_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_leaderboard_Create_0");
    Ship_RunScript(self, other, fsl_Script_get_board);
    frame.SetLine(1);
    Access_SetGlobalReal(gv::board_loaded, 0);
}

void fsl_Object_obj_leaderboard_Mouse_61(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_leaderboard_Mouse_61");
    const double rows = Access_Call(self, other, bf::ds_grid_height, {Access_GlobalReal(gv::board)});
    if (Game_RealLess(Access_GlobalReal(gv::board_scroll), rows - kRowsShown))
        Game_AddInPlace(Access_Global(gv::board_scroll), 1);
}

void fsl_Object_obj_leaderboard_Mouse_60(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_leaderboard_Mouse_60");
    if (Game_RealGreater(Access_GlobalReal(gv::board_scroll), 0)) Game_AddInPlace(Access_Global(gv::board_scroll), -1);
}

void fsl_Object_obj_leaderboard_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_leaderboard_Draw_73");
    Menu_DrawSelf(self);
    frame.SetLine(1);
    Menu_Sprite(Game_RealToInt32(Access_Builtin(self, bv::sprite_index)), 0, Access_Builtin(self, bv::x),
                Access_Builtin(self, bv::y), 1, 1, 0, Access_Builtin(self, bv::image_blend), 1);
    if (!Access_Equals(Access_Global(gv::board_loaded), 1) && !Access_Equals(Access_Global(gv::online), 1))
        Leaderboard_LoadLocal(self, other);
    frame.SetLine(2);
    Ship_RunScript(self, other, fsl_Script_draw_board);
}
