// The events of obj_menu_options, compiled: the options screen, six
// switches in two columns and a back button.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

// Create places the pieces of the screen and Destroy removes the same eight by object, so no
// handles are kept between the two and a piece added to one list must be added to the other.
void fsl_Object_obj_menu_options_Create_0(CInstance*, CInstance*)
{
    GameFrame frame("fsl_Object_obj_menu_options_Create_0");
    Menu_Create(0, 0, Obj::obj_main_menu_blur);
    // The columns stand at x 768 and 1792, and both use the rows 496, 752 and 1024.
    Menu_Create(768, 496, Obj::obj_controls_vibration);
    Menu_Create(768, 752, Obj::obj_controls_alternate);
    Menu_Create(768, 1024, Obj::obj_zoom);
    Menu_Create(1792, 496, Obj::obj_music_play);
    Menu_Create(1792, 752, Obj::obj_controls_vector);
    Menu_Create(1792, 1024, Obj::obj_pan);
    Menu_Create(96, 48, Obj::obj_options_back);
}

void fsl_Object_obj_menu_options_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_menu_options_Destroy_0");
    Menu_DestroyAll(self, other,
                    {Obj::obj_main_menu_blur, Obj::obj_controls_vibration, Obj::obj_zoom, Obj::obj_music_play,
                     Obj::obj_controls_vector, Obj::obj_controls_alternate, Obj::obj_pan, Obj::obj_options_back});
}
