// The events of obj_controls_vibration, compiled: the controller vibration switch.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

namespace {

// The same record goes to the setup and to the click, which keeps both on controls_vibration and
// the value 1. Its last field is false, unlike in the alternate key and vector switches.
const SettingSwitch kSetting{gv::controls_vibration, "controls", "vibration", 1, false};

} // namespace

void fsl_Object_obj_controls_vibration_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_vibration_Create_0");
    Switch_Create(self, kSetting);
}

void fsl_Object_obj_controls_vibration_Mouse_7(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_vibration_Mouse_7");
    Switch_Flip(self, kSetting);
}

// Draw End runs after the ordinary Draw events, so the caption lies over what they drew.
void fsl_Object_obj_controls_vibration_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_controls_vibration_Draw_73");
    Switch_Caption(self, other, Fnt::font48, {{-48, 0, "Vibration"}});
}
