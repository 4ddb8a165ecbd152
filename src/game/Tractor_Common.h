// What the tractor family shares: reading the player's ship, which the beam
// hangs from and the held objects rise towards, and the change of a
// tractorable object between its free and its held form.
#pragma once

#include <cstdint>

class CInstance;

// obj_ship.variable of the first ship; false (and `value` untouched) when
// there is no ship.
bool Tractor_ShipValue(CInstance* self, CInstance* other, int32_t variable, double* value);

// instance_change(form, false) to the object that the instance variable
// `formSlot` names; nothing when it names no object.
void Tractor_ChangeForm(CInstance* self, int32_t formSlot);

// place_meeting(phy_position_x, phy_position_y, obj_beam).
bool Tractor_InBeam(CInstance* self, CInstance* other);
