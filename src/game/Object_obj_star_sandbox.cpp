// The events of obj_star_sandbox, compiled: the row of three stars under a
// sandbox ship preview, the stars earned with that ship on the selected
// level, re-read every step. It draws in the draw-end pass.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Modes.h"

void fsl_Object_obj_star_sandbox_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_star_sandbox_Step_0");
    Access_SetReal(self, iv::stars, Menu_SandboxStars(self, other, Access_Var(self, iv::ship)));
}

// Empty: the row draws in the draw-end pass only.
void fsl_Object_obj_star_sandbox_Draw_0(CInstance*, CInstance*)
{
}

void fsl_Object_obj_star_sandbox_Draw_73(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_star_sandbox_Draw_73");
    Menu_StarRow(self, Access_Builtin(self, bv::x), Access_Builtin(self, bv::y), 96, 0.4,
                 Access_Real(self, iv::stars));
}
