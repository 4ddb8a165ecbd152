// The events of obj_ui_editor_control, compiled: the layout editor's
// controller builds the row of control ids and the x and y fields; Escape
// ends the game.
#include "builtins/Function_Game.h"
#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"

namespace {

constexpr int32_t kControlIds = 10;
// The id buttons' row (the last two lie past the room's right edge) and the fields.
constexpr double kRowX = 48, kRowStep = 80, kRowY = 48, kFieldX = 272, kFieldXY = 150, kFieldYY = 300;

void AddField(double y, const char* axis)
{
    if (CInstance* field = Ship_Create(kFieldX, y, Obj::obj_ui_editor_num))
        RValue_SetString(Access_Var(field, iv::axis), axis);
}

} // namespace

void fsl_Object_obj_ui_editor_control_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ui_editor_control_Create_0");
    Access_SetGlobalReal(gv::gid, 0);
    frame.SetLine(1);
    RValue_SetString(Access_Global(gv::gx), "");
    RValue_SetString(Access_Global(gv::gy), "");
    frame.SetLine(3);
    Access_SetReal(self, iv::i, 0);
    for (int32_t n = 0; n < kControlIds; ++n) {
        frame.SetLine(5);
        const double i = Access_Real(self, iv::i);
        if (CInstance* button = Ship_Create(kRowX + kRowStep * i, kRowY, Obj::obj_ui_editor_id)) {
            frame.SetLine(6);
            Access_SetReal(button, iv::num, i);
        }
        frame.SetLine(7);
        Game_AddInPlace(Access_Var(self, iv::i), 1);
    }
    frame.SetLine(9);
    AddField(kFieldXY, "x");
    frame.SetLine(10);
    AddField(kFieldYY, "y");
}

void fsl_Object_obj_ui_editor_control_KeyPress_27(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ui_editor_control_KeyPress_27");
    Game_End();
}
