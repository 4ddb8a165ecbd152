// The events of obj_pan, compiled: the camera pan switch.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

namespace {

// The one setting record shared by create and click, so the click flips the same switch that
// create set up; the caption takes only a font and a text and does not read the setting.
const SettingSwitch kSetting{gv::pan_toggle, "camera", "pan", 1, false};

} // namespace

void fsl_Object_obj_pan_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_pan_Create_0");
    Switch_Create(self, kSetting);
}

void fsl_Object_obj_pan_Mouse_7(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_pan_Mouse_7");
    Switch_Flip(self, kSetting);
}

void fsl_Object_obj_pan_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_pan_Draw_73");
    Switch_Caption(self, other, Fnt::font48, {{0, 0, "Pan"}});
}
