// The events of obj_level_preview_training, compiled: the training level's
// picture, frame 1 under frame 0.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"

// Holds the sprite still at creation, then draws two fixed frames at the instance's own position
// on each draw.
void fsl_Object_obj_level_preview_training_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_preview_training_Create_0");
    Access_SetBuiltin(self, bv::image_speed, 0);
}

void fsl_Object_obj_level_preview_training_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_level_preview_training_Draw_0");
    const int32_t sprite = Game_RealToInt32(Access_Builtin(self, bv::sprite_index));
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    // The frame listed first is drawn first, so frame 0 lands on top; swapping the two values
    // would hide it under frame 1.
    for (double picture : {1.0, 0.0}) Menu_Sprite(sprite, picture, x, y, 1, 1, 0, kColourWhite, 1);
}
