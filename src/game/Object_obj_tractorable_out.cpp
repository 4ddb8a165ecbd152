// The events of obj_tractorable_out, compiled: the free form of what the
// tractor beam can take turns into its held form when it touches the beam.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Tractor_Common.h"

// Its parent, obj_tractorable, has no create event to run.
void fsl_Object_obj_tractorable_out_Create_0(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_tractorable_out_Create_0");
}

void fsl_Object_obj_tractorable_out_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_tractorable_out_Step_0");
    if (!Tractor_InBeam(self, other)) return;
    frame.SetLine(2);
    Tractor_ChangeForm(self, iv::in);
    frame.SetLine(3);
    // Drawn behind the beam.
    double depth = 0;
    if (Tractor_ShipValue(self, other, bv::depth, &depth)) Access_SetBuiltin(self, bv::depth, depth + 2);
}

// Empty: the event makes the free form collide with the solids.
void fsl_Object_obj_tractorable_out_Collision_18(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_tractorable_out_Collision_18");
}
