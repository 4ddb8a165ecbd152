// The events of obj_ui_editor_id, compiled: a button of the layout editor's
// id row; a press selects its control and shows the control's stored place.
#include <string>

#include "code/Game_LinkRecord.h"
#include "data/Ini_Main.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Touch_Common.h"

void fsl_Object_obj_ui_editor_id_Mouse_4(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ui_editor_id_Mouse_4");
    RValue_Assign(Access_Global(gv::gid), Access_Var(self, iv::num));
    frame.SetLine(1);
    Ini_Open(kTouchLayoutFile);
    const std::string section = Access_String(self, other, Access_Global(gv::gid));
    frame.SetLine(2);
    Access_SetGlobalReal(gv::gx, Ini_ReadReal(section.c_str(), "x", 0));
    frame.SetLine(3);
    Access_SetGlobalReal(gv::gy, Ini_ReadReal(section.c_str(), "y", 0));
    frame.SetLine(4);
    Ini_Close();
}
