// The events of obj_sandbox_windows, compiled: Sandbox flies ship 3 in the
// testing room without gravity; the start screen stays for the return.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_Object_obj_sandbox_windows_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_sandbox_windows_Mouse_7");
    if (!Access_Equals(Access_Var(self, iv::clicked), 1)) return;
    frame.SetLine(1);
    RValue_SetString(Access_Global(gv::ship), "3");
    Access_SetGlobalReal(gv::grav, 0);
    Access_SetGlobalReal(gv::grav_dir, 0);
    frame.SetLine(4);
    Access_Call(self, other, bf::room_goto, {double(Rm::rm_testing)});
    frame.SetLine(5);
    Access_SetGlobalReal(gv::zone, 0);
}
