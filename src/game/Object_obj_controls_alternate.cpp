// The events of obj_controls_alternate, compiled: the alternate key arrangement switch.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

namespace {

// One constant record names the global, the controls/alternate_key pair and the value 1, and both
// Create and the click handler hand it to the shared switch helpers, so setup and flipping work on
// the same setting.
const SettingSwitch kSetting{gv::alternate_key, "controls", "alternate_key", 1, true};

} // namespace

void fsl_Object_obj_controls_alternate_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_alternate_Create_0");
    Switch_Create(self, kSetting);
}

void fsl_Object_obj_controls_alternate_Mouse_7(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_alternate_Mouse_7");
    Switch_Flip(self, kSetting);
}

void fsl_Object_obj_controls_alternate_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_controls_alternate_Draw_73");
    Switch_Caption(self, other, Fnt::font36, {{-48, -25, "Alternate Key"}, {-48, 25, "Arrangement"}});
}
