// The events of obj_inside_field, compiled: while the ship is inside an
// electric field its picture lies over the whole view; the ship makes and
// removes the overlay.
#include "code/Game_LinkRecord.h"
#include "game/Game_Code.h"
#include "game/Overlay_Common.h"

void fsl_Object_obj_inside_field_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_inside_field_Step_0");
    Overlay_FollowZoom(self);
}

void fsl_Object_obj_inside_field_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_inside_field_Draw_0");
    Overlay_Draw(self);
}
