/*
 * Packs plain numbers into runtime values and hands them to the instance and script calls, so the
 * ship handlers need not build argument lists themselves. The helpers keep no state between calls.
 */
#include "game/Ship_Common.h"

#include "builtins/Function_Game.h"
#include "foundation/RValue.h"
#include "game/Game_Code.h"
#include "game/Game_Access.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"

CInstance* Ship_Create(double x, double y, int32_t object)
{
    const int32_t id = Instance_Create(float(x), float(y), object);
    // A negative id from Instance_Create means that no instance was made, and it becomes null
    // here.
    return id >= 0 ? Instance_FindById(id) : nullptr;
}

void Ship_Destroy(CInstance* self, CInstance* other, int32_t target)
{
    RValue value;
    RValue_SetReal(&value, double(target));
    RValue* args[] = {&value};
    Instance_DestroyTarget(self, other, 1, args);
}

bool Ship_Exists(CInstance* self, CInstance* other, int32_t target)
{
    return Instance_Exists(self, other, target);
}

void Ship_SetAlarm(CInstance* self, int32_t alarm, double steps)
{
    Access_SetBuiltin(self, bv::alarm, steps, alarm);
}

void Ship_RunScript(CInstance* self, CInstance* other, RValue* (*script)(CInstance*, CInstance*, RValue*, int, RValue**))
{
    RValue result;
    // The result starts as undefined so that a script which sets nothing still leaves a value that
    // can be released below.
    RValue_SetUndefined(&result);
    Game_CallScript(script, self, other, &result);
    RValue_Release(&result);
}

void Ship_FontSet(CInstance* self, CInstance* other, int32_t font, double halign, double valign, double colour)
{
    GameTemp f, h, v, c, ignored;
    RValue_SetReal(&f, font);
    RValue_SetReal(&h, halign);
    RValue_SetReal(&v, valign);
    RValue_SetReal(&c, colour);
    Game_CallScript(fsl_Script_font_set, self, other, &ignored, {&f, &h, &v, &c});
}
