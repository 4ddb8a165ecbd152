// The compiled functions of the ships, the walls and the game scripts they
// run: object events (self, other) and scripts (self, other, result, count,
// arguments). The code table lists them by their own names.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

#define SHIP_EVENT(name) void name(CInstance* self, CInstance* other)
#define SHIP_SCRIPT(name) RValue* name(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)

// The spawner, the common ship and the crash object.
SHIP_EVENT(fsl_Object_obj_create_ship_Create_0);
SHIP_EVENT(fsl_Object_obj_ship_Create_0);
SHIP_EVENT(fsl_Object_obj_ship_Destroy_0);
SHIP_EVENT(fsl_Object_obj_ship_Other_5);
SHIP_EVENT(fsl_Object_obj_ship_Draw_0);
SHIP_EVENT(fsl_Object_obj_ship_KeyPress_32);
SHIP_EVENT(fsl_Object_obj_ship_KeyRelease_32);
SHIP_EVENT(fsl_Object_obj_ship_Step_0);
SHIP_EVENT(fsl_Object_obj_ship_Collision_18);
SHIP_EVENT(fsl_Object_obj_ship_Collision_57);
SHIP_EVENT(fsl_Object_obj_ship_Alarm_0);
SHIP_EVENT(fsl_Object_obj_ship_Alarm_1);
SHIP_EVENT(fsl_Object_obj_ship_crashed_Create_0);
SHIP_EVENT(fsl_Object_obj_ship_crashed_Step_0);

// The models: create, step and draw of each.
#define SHIP_MODEL_EVENTS(model)                   \
    SHIP_EVENT(fsl_Object_##model##_Create_0);     \
    SHIP_EVENT(fsl_Object_##model##_Step_0);       \
    SHIP_EVENT(fsl_Object_##model##_Draw_0)
SHIP_MODEL_EVENTS(obj_ship_empty);
SHIP_MODEL_EVENTS(obj_ship1);
SHIP_MODEL_EVENTS(obj_ship2);
SHIP_MODEL_EVENTS(obj_ship3);
SHIP_MODEL_EVENTS(obj_ship4);
SHIP_MODEL_EVENTS(obj_ship5);
SHIP_MODEL_EVENTS(obj_ship6);
SHIP_MODEL_EVENTS(obj_ship7);
SHIP_MODEL_EVENTS(obj_ship8);
SHIP_MODEL_EVENTS(obj_ship9);
SHIP_MODEL_EVENTS(obj_ship12);
SHIP_MODEL_EVENTS(obj_ship13);
SHIP_MODEL_EVENTS(obj_ship15);
SHIP_MODEL_EVENTS(obj_ship16);
SHIP_MODEL_EVENTS(obj_ship21);
#undef SHIP_MODEL_EVENTS

// Walls and textured solids.
SHIP_EVENT(fsl_Object_obj_solid_texture_complex_Create_0);
SHIP_EVENT(fsl_Object_obj_solid_tex_Create_0);
SHIP_EVENT(fsl_Object_obj_solid_tex_Draw_0);
SHIP_EVENT(fsl_Object_obj_laserwall_left_Draw_0);
SHIP_EVENT(fsl_Object_obj_laserwall_right_Draw_0);

// The game scripts the ships and walls run.
SHIP_SCRIPT(fsl_Script_keyboard);
SHIP_SCRIPT(fsl_Script_keygrid);
SHIP_SCRIPT(fsl_Script_sliderProp);
SHIP_SCRIPT(fsl_Script_lose_star);
SHIP_SCRIPT(fsl_Script_clip_square);
SHIP_SCRIPT(fsl_Script_checkPointRestore);

#undef SHIP_EVENT
#undef SHIP_SCRIPT
