// The events of obj_controls_vector, compiled: the vector indicator's half turn: 0 or 180 degrees.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

namespace {

// Create and the click handler share this record, so both work on controls_vector with the same
// value, 180. The setting holds an angle in degrees and not a flag, so code that tests it against
// 1 would not see it as on.
const SettingSwitch kSetting{gv::controls_vector, "controls", "vector", 180, true};

} // namespace

void fsl_Object_obj_controls_vector_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_vector_Create_0");
    Switch_Create(self, kSetting);
}

void fsl_Object_obj_controls_vector_Mouse_7(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_controls_vector_Mouse_7");
    Switch_Flip(self, kSetting);
}

void fsl_Object_obj_controls_vector_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_controls_vector_Draw_73");
    Switch_Caption(self, other, Fnt::font36, {{-48, -25, "Vector Indicatior"}, {-48, 25, "+ 180 degrees"}});
}
