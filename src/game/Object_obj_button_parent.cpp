// The events of obj_button_parent, compiled: the click protocol of every
// button of the menus. A press on the button arms it (clicked) and shows the
// pressed frame; a release anywhere disarms it, after the release on the
// button has run, so a button acts only when the press and the release were
// both on it. Frames: 0 normal, 1 hovered, 2 pressed.
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_Object_obj_button_parent_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_button_parent_Create_0");
    Access_SetBuiltin(self, bv::image_speed, 0);
    frame.SetLine(1);
    Access_SetReal(self, iv::clicked, 0);
}

void fsl_Object_obj_button_parent_Mouse_4(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_button_parent_Mouse_4");
    Access_SetReal(self, iv::clicked, 1);
    frame.SetLine(1);
    Access_SetBuiltin(self, bv::image_index, 2);
}

void fsl_Object_obj_button_parent_Mouse_10(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_button_parent_Mouse_10");
    Access_SetBuiltin(self, bv::image_index, 1);
}

void fsl_Object_obj_button_parent_Mouse_11(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_button_parent_Mouse_11");
    Access_SetBuiltin(self, bv::image_index, 0);
}

void fsl_Object_obj_button_parent_Mouse_56(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_button_parent_Mouse_56");
    if (Access_Equals(Access_Var(self, iv::clicked), 1)) Access_SetReal(self, iv::clicked, 0);
}
