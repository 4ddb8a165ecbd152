// The events of obj_options_back, compiled: the options screen's Back: the start screen comes first, then the options screen goes.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

// Handles the button's hover colours, caption and release, where the release swaps the options
// screen for the start screen.
void fsl_Object_obj_options_back_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_options_back_Create_0");
    Menu_ButtonCreate(self, other);
}

void fsl_Object_obj_options_back_Mouse_11(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_options_back_Mouse_11");
    Menu_ButtonHover(self, other, kMenuWhite);
}

void fsl_Object_obj_options_back_Mouse_10(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_options_back_Mouse_10");
    Menu_ButtonHover(self, other, kMenuBlack);
}

void fsl_Object_obj_options_back_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_options_back_Mouse_7");
    // A release while clicked is not 1 leaves both screens as they are.
    if (!Access_Equals(Access_Var(self, iv::clicked), 1)) return;
    frame.SetLine(1);
    Menu_Create(0, 0, Obj::obj_menu_stage1);
    frame.SetLine(2);
    // This has to be the last step: the Destroy event of obj_menu_options removes the screen's
    // pieces, and obj_options_back, the button running this code, is among them.
    Menu_DestroyAll(self, other, {Obj::obj_menu_options});
}

void fsl_Object_obj_options_back_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_options_back_Draw_73");
    Menu_ButtonCaption(self, other, Fnt::font24, 0, 0, "Back");
}
