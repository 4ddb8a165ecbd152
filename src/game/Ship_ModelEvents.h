// What the ship models' create, step and draw events do, each walking its
// model's row of the tables in Ship_Models.h: the create event sets the
// rotation lock, force, thrusters sprite and thruster table and runs the
// common ship's create; the step pushes the body with every thruster, runs
// the keyboard script and the common step; the draw lays the hull and the
// flames of the firing thrusters. The object's own file calls them.
#pragma once

#include <cstdint>

class CInstance;

// objectIndex names one of the models (obj_ship_empty, obj_ship1 to obj_ship21).
void Ship_ModelCreate(CInstance* self, CInstance* other, int32_t objectIndex);
void Ship_ModelStep(CInstance* self, CInstance* other, int32_t objectIndex);
void Ship_ModelDraw(CInstance* self, CInstance* other, int32_t objectIndex);
