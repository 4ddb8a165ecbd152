// The events of obj_ship_editor, compiled: the level editor's ship start marker, an
// editor object that a right click never deletes.
#include "code/Game_LinkRecord.h"
#include "game/Editor_Objects.h"
#include "game/Game_Code.h"

void fsl_Object_obj_ship_editor_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_editor_Create_0");
    Editor_MarkerCreate(self);
}

void fsl_Object_obj_ship_editor_Mouse_5(CInstance*, CInstance*)
{
}

void fsl_Object_obj_ship_editor_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_editor_Draw_0");
    Editor_MarkerDraw(self, other);
}
