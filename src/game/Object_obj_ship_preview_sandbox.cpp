// The events of obj_ship_preview_sandbox, compiled: one ship of the sandbox
// ship choice. Its image_index is the ship number; a click on an available
// ship that is not the level's own makes it the selected ship. It draws in
// the draw-end pass, its frame, the ship and the crossed-out overlay.
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Menu_Modes.h"

namespace {

// The frames of spr_ship_preview_selected.
constexpr double kNormal = 0, kHovered = 1, kPressed = 2, kSelected = 3;
// The preview is drawn at 0.8: 256 pixels square.
constexpr double kScale = 0.8;

double ShipNumber(CInstance* self)
{
    return Access_Builtin(self, bv::image_index);
}

// real(global ship) equals the preview's ship number.
bool IsSelected(CInstance* self, CInstance* other)
{
    GameTemp number;
    Game_Call(self, other, &number, bf::real, {Access_Global(gv::ship)});
    return Access_Equals(&number, ShipNumber(self));
}

void DrawScaled(CInstance* self, int32_t sprite, double frame)
{
    Menu_Sprite(sprite, frame, Access_Builtin(self, bv::x), Access_Builtin(self, bv::y), kScale, kScale, 0,
                Access_Builtin(self, bv::image_blend), 1);
}

} // namespace

void fsl_Object_obj_ship_preview_sandbox_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_preview_sandbox_Create_0");
    Access_SetBuiltin(self, bv::image_xscale, kScale);
    Access_SetBuiltin(self, bv::image_yscale, kScale);
    Access_SetBuiltin(self, bv::image_speed, 0);
    frame.SetLine(3);
    Access_SetReal(self, iv::index, kNormal);
    Access_SetReal(self, iv::clicked, 0);
}

void fsl_Object_obj_ship_preview_sandbox_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_preview_sandbox_Step_0");
    if (Access_Equals(Access_Var(self, iv::index), kSelected) && !IsSelected(self, other))
        Access_SetReal(self, iv::index, kNormal);
    frame.SetLine(2);
    Access_SetReal(self, iv::unlocked, Menu_SandboxShipOpen(self, other, ShipNumber(self)) ? 1 : 0);
}

void fsl_Object_obj_ship_preview_sandbox_Mouse_4(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_preview_sandbox_Mouse_4");
    Access_SetReal(self, iv::clicked, 1);
    Access_SetReal(self, iv::index, kPressed);
}

void fsl_Object_obj_ship_preview_sandbox_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_preview_sandbox_Mouse_7");
    if (!Access_Equals(Access_Var(self, iv::clicked), 1) || !Access_Equals(Access_Var(self, iv::unlocked), 1) ||
        Menu_IsLevelShip(self, other, ShipNumber(self)))
        return;
    frame.SetLine(1);
    GameTemp number;
    RValue_SetReal(&number, ShipNumber(self));
    RValue_SetString(Access_Global(gv::ship), Access_String(self, other, &number).c_str());
}

void fsl_Object_obj_ship_preview_sandbox_Mouse_10(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_preview_sandbox_Mouse_10");
    if (!Menu_IsLevelShip(self, other, ShipNumber(self))) Access_SetReal(self, iv::index, kHovered);
}

void fsl_Object_obj_ship_preview_sandbox_Mouse_11(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_preview_sandbox_Mouse_11");
    Access_SetReal(self, iv::index, kNormal);
}

void fsl_Object_obj_ship_preview_sandbox_Mouse_56(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_ship_preview_sandbox_Mouse_56");
    if (Access_Equals(Access_Var(self, iv::clicked), 1)) Access_SetReal(self, iv::clicked, 0);
}

// Empty: the preview draws in the draw-end pass only.
void fsl_Object_obj_ship_preview_sandbox_Draw_0(CInstance*, CInstance*)
{
}

void fsl_Object_obj_ship_preview_sandbox_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_ship_preview_sandbox_Draw_73");
    if (Access_Equals(Access_Var(self, iv::unlocked), 1)) {
        frame.SetLine(1);
        if (IsSelected(self, other)) Access_SetReal(self, iv::index, kSelected);
        frame.SetLine(2);
        DrawScaled(self, Spr::spr_ship_preview_selected, Access_Real(self, iv::index));
        DrawScaled(self, Game_RealToInt32(Access_Builtin(self, bv::sprite_index)), ShipNumber(self));
        frame.SetLine(4);
        if (Menu_IsLevelShip(self, other, ShipNumber(self))) DrawScaled(self, Spr::spr_ship_sandbox_excluded, 0);
        return;
    }
    // Locked: the frame, a padlock in the middle and the overlay; never the ship.
    frame.SetLine(6);
    DrawScaled(self, Spr::spr_ship_preview_selected, kNormal);
    Menu_Sprite(Spr::spr_lock, 0, Access_Builtin(self, bv::x) + 128, Access_Builtin(self, bv::y) + 128, 1, 1, 0,
                kColourWhite, 1);
    DrawScaled(self, Spr::spr_ship_sandbox_excluded, 0);
}
