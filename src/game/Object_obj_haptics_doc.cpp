// The events of obj_haptics_doc, compiled: a vibration pattern on every left
// click where the device can vibrate. The vibration extension is absent on
// this platform (its functions are stubs that answer 0), so nothing plays.
#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"

namespace {

constexpr double kLeftButton = 1;

} // namespace

void fsl_Object_obj_haptics_doc_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_haptics_doc_Create_0");
    Access_SetReal(self, iv::vibrator, Access_Call(self, other, bf::extension_stubfunc_real, {}));
}

void fsl_Object_obj_haptics_doc_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_haptics_doc_Step_0");
    if (!Game_RealGreater(Access_Real(self, iv::vibrator), 0.5)) return;
    if (!Game_RealGreater(Access_Call(self, other, bf::mouse_check_button_pressed, {kLeftButton}), 0.5)) return;
    frame.SetLine(1);
    GameStringArg pattern("50,30,70,30,90,30,110,30,130");
    GameTemp ignored;
    Game_Call(self, other, &ignored, bf::extension_stubfunc_real, {pattern.Value()});
}
