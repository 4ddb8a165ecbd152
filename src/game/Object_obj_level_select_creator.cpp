// The events of obj_level_select_creator, compiled.
#include "game/Game_Code.h"

// Other 4: not written yet (first level-select room and game modes).
void fsl_Object_obj_level_select_creator_Other_4(CInstance* self, CInstance* other)
{
}
