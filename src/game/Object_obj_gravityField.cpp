// The events of obj_gravityField, compiled: an area's pull, straight down at
// strength 1 unless the placed field's creation code says otherwise.
#include "code/Game_LinkRecord.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"

void fsl_Object_obj_gravityField_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_gravityField_Create_0");
    Access_SetReal(self, iv::mag, 1);
    frame.SetLine(1);
    Access_SetReal(self, iv::dir, 90);
}
