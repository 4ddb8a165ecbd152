// The events of obj_main_menu_blur, compiled: the backdrop of every screen
// after the start screen. Its draw end blurs what the room has drawn so far
// and lays its own picture over it; the surface it blurs into is freed when
// the room ends and made again by the next draw, and freed for good when the
// backdrop goes.
#include "draw/Function_Surface.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Ship_Common.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_Surface.h"

void fsl_Object_obj_main_menu_blur_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_main_menu_blur_Create_0");
    Ship_RunScript(self, other, fsl_Script_blur_create);
}

void fsl_Object_obj_main_menu_blur_Other_5(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_main_menu_blur_Other_5");
    Ship_RunScript(self, other, fsl_Script_blur_end);
}

// Each screen makes a backdrop of its own and destroys it when the player
// leaves, all inside the one menu room: a surface freed only at the room's
// end would be kept for every screen shown until then.
void fsl_Object_obj_main_menu_blur_CleanUp_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_main_menu_blur_CleanUp_0");
    Ship_RunScript(self, other, fsl_Script_blur_end);
}

void fsl_Object_obj_main_menu_blur_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_main_menu_blur_Draw_73");
    Ship_RunScript(self, other, fsl_Script_blur_draw);
    frame.SetLine(1);
    // The blur ends by popping the application surface; it goes back on the
    // stack here, once, so the view's own pop finds it.
    if (Surface_StackDepth() == 0) {
        Surface_SetTargetDirect(Game_RealToInt32(Access_Builtin(self, bv::application_surface)));
        // Setting a surface maps its own pixels; the application surface here
        // is the window's size rather than the view's, so the rest of the view
        // is drawn through the view's own rectangle again.
        GR_D3D_SetViewProjection(float(Access_Builtin(self, bv::view_xview)), float(Access_Builtin(self, bv::view_yview)),
                                 float(Access_Builtin(self, bv::view_wview)), float(Access_Builtin(self, bv::view_hview)),
                                 0);
    }
    frame.SetLine(2);
    Menu_DrawSelf(self);
}
