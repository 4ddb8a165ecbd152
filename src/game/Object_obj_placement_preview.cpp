// The events of obj_placement_preview, compiled: the level editor's cell
// cursor, one grid cell under the pointer snapped to the controller's grid
// (or moved half a cell up and left onto a grid crossing), hidden while an
// editor object is selected.
#include "code/Game_LinkRecord.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_Object_obj_placement_preview_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_placement_preview_Step_0");
    constexpr int32_t control = Obj::obj_level_editor_control;
    Access_SetReal(self, iv::control, control);
    frame.SetLine(2);
    // Without a controller there is no grid to snap to.
    const double grid = Access_RealOf(control, iv::grid_size, 0);
    if (!(grid > 0)) return;
    Access_SetBuiltin(self, bv::image_xscale, grid);
    Access_SetBuiltin(self, bv::image_yscale, grid);
    frame.SetLine(3);
    Access_SetBuiltin(self, bv::visible, Access_Equals(Access_Global(gv::editor_selected), kNoone) ? 1 : 0);
    frame.SetLine(4);
    const double offset = Access_RealOf(control, iv::grid_offset, 0);
    const double shift = Game_RealLess(offset, 1) || Game_RealGreater(offset, 1) ? 0 : grid / 2;
    if (shift == 0 && (Game_RealLess(offset, 0) || Game_RealGreater(offset, 0))) return;
    const double x = Access_Call(self, other, bf::floor, {Access_Builtin(self, bv::mouse_x) / grid}) * grid;
    const double y = Access_Call(self, other, bf::floor, {Access_Builtin(self, bv::mouse_y) / grid}) * grid;
    Access_SetBuiltin(self, bv::x, x - shift);
    Access_SetBuiltin(self, bv::y, y - shift);
}
