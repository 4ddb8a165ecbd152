/*
 * Gives the tractor objects guarded access to the ship and to their other form: a missing ship or
 * form object ends in no action. The beam test is a collision query at the physics position.
 */
#include "game/Tractor_Common.h"

#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"
#include "world/Instance_Commands.h"
#include "world/Object_Main.h"

bool Tractor_ShipValue(CInstance* self, CInstance* other, int32_t variable, double* value)
{
    if (!Ship_Exists(self, other, Obj::obj_ship)) return false;
    *value = Access_BuiltinOf(Obj::obj_ship, variable, 0);
    return true;
}

void Tractor_ChangeForm(CInstance* self, int32_t formSlot)
{
    RValue* form = Access_Var(self, formSlot);
    const uint32_t kind = RValue_Kind(form);
    // The kind is tested before the conversion, so a string or undefined slot never becomes an
    // object number.
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64) return;
    const int32_t object = Game_ToInt32(form);
    if (Object_Get(object) == nullptr) return;
    Instance_ChangeObject(self, object, false);
}

bool Tractor_InBeam(CInstance* self, CInstance* other)
{
    return Access_Call(self, other, bf::place_meeting,
                       {Access_Builtin(self, bv::phy_position_x), Access_Builtin(self, bv::phy_position_y),
                        double(Obj::obj_beam)}) != 0;
}
