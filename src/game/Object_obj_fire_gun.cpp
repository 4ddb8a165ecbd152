// The events of obj_fire_gun, compiled: a fixed gun fires on a tap of the
// view (less a band at its right and bottom edges) once it has reloaded; an
// aimed gun is turned by dragging and fires where the drag ends. It is
// invisible: its drawing shows nothing.
#include <cmath>

#include "builtins/Function_Game.h"
#include "code/Function_Math.h"
#include "code/Game_LinkRecord.h"
#include "draw/Graphics_Builtins.h"
#include "draw/Sprite_Main.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Gun_Common.h"
#include "game/Ship_Common.h"
#include "game/Touch_Common.h"

namespace {

constexpr double kBulletSpeed = 25, kRecoil = 1, kReloadSteps = 45;
// The band at the view's right and bottom edges where the controls sit.
constexpr double kControlBand = 192 + 64;
// A drag turns the gun only once it has moved further than this both ways.
constexpr double kAimSlack = 7;
// The crosshair's height above the control's anchor.
constexpr double kCrosshairRise = 96;

CInstance* FirstGun()
{
    CInstance* found = nullptr;
    Instance_ForEachLive(nullptr, nullptr, Obj::obj_gun, [&](CInstance* gun) {
        found = gun;
        return false;
    });
    return found;
}

// Every gun's shot: a double-ended gun sends two bullets apart and keeps the
// ship's speed, a single gun one bullet and a push back on every ship.
void Shoot(CInstance* self, CInstance* other)
{
    Game_SetLine(30);
    if (Ship_Exists(self, other, Obj::obj_gun2)) {
        Game_With(self, other, Obj::obj_gun2, [&] {
            Gun_Shoot(self, other, kBulletSpeed, 0, 31);
            Gun_Shoot(self, other, -kBulletSpeed, 180, 36);
        });
        return;
    }
    Game_SetLine(42);
    Game_With(self, other, Obj::obj_gun, [&] {
        Gun_Shoot(self, other, kBulletSpeed, 0, 43);
        Gun_Recoil(self, other, Access_Builtin(self, bv::image_angle), kRecoil, 48);
    });
}

} // namespace

void fsl_Object_obj_fire_gun_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_fire_gun_Create_0");
    Touch_FireCreate(self);
    frame.SetLine(4);
    Access_SetReal(self, iv::clicked, 0);
}

void fsl_Object_obj_fire_gun_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_fire_gun_Step_1");
    Touch_FirePlace(self, other);
}

void fsl_Object_obj_fire_gun_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_fire_gun_Step_0");
    CInstance* gun = FirstGun();
    if (gun == nullptr) return;
    const double z = Access_GlobalReal(gv::zoom);
    const double vx = Access_Builtin(self, bv::view_xview), vy = Access_Builtin(self, bv::view_yview);
    const double right = (vx + Access_Builtin(self, bv::view_wview) - kControlBand) * z;
    const double bottom = (vy + Access_Builtin(self, bv::view_hview) - kControlBand) * z;
    auto inArea = [&](int32_t device) { return Touch_In(self, other, device, vx * z, vy * z, right, bottom); };
    frame.SetLine(1);
    if (Access_Equals(Access_Var(gun, iv::fixed), 1)) {
        for (int32_t device = 0; device < kTouchDevices; ++device) {
            frame.SetLine(2);
            // The first shot of a step sets reload, so a second finger in the
            // same step fires nothing.
            if (!Touch_Pressed(self, other, device) || !inArea(device) ||
                !Access_Equals(Access_Var(FirstGun(), iv::reload), 0))
                continue;
            frame.SetLine(3);
            Game_With(self, other, Obj::obj_gun, [&] { Access_SetReal(self, iv::reload, kReloadSteps); });
            Shoot(self, other);
        }
        return;
    }
    frame.SetLine(10);
    if (!Access_Equals(Access_Var(gun, iv::fixed), 0)) return;
    for (int32_t device = 0; device < kTouchDevices; ++device) {
        frame.SetLine(11);
        if (!Touch_Pressed(self, other, device) || !inArea(device)) continue;
        frame.SetLine(12);
        Access_SetReal(self, iv::clicked, 1);
        Access_SetReal(self, iv::mouse_device, device);
        Access_SetReal(self, iv::mousex, Touch_X(self, other, device));
        Access_SetReal(self, iv::mousey, Touch_Y(self, other, device));
    }
    frame.SetLine(17);
    if (!Access_Equals(Access_Var(self, iv::clicked), 1)) return;
    const int32_t device = Game_ToInt32(Access_Var(self, iv::mouse_device));
    frame.SetLine(18);
    if (Touch_Held(self, other, device)) {
        const double mx = Access_Real(self, iv::mousex), my = Access_Real(self, iv::mousey);
        const double px = Touch_X(self, other, device), py = Touch_Y(self, other, device);
        frame.SetLine(19);
        Access_SetReal(self, iv::angle, Math_PointDirection(float(mx), float(my), float(px), float(py)));
        frame.SetLine(20);
        if (std::fabs(mx - px) > kAimSlack && std::fabs(my - py) > kAimSlack) {
            const double angle = Access_Real(self, iv::angle);
            Game_With(self, other, Obj::obj_gun, [&] { Access_SetBuiltin(self, bv::image_angle, angle); });
        }
    }
    frame.SetLine(23);
    if (Touch_Released(self, other, device)) {
        frame.SetLine(24);
        Access_SetReal(self, iv::clicked, 0);
        Shoot(self, other);
    }
}

void fsl_Object_obj_fire_gun_Draw_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_fire_gun_Draw_0");
    Instance_DrawSelf(self);
    frame.SetLine(1);
    Sprite_DrawExt(Spr::spr_crosshair, 0, float(Access_Builtin(self, bv::x)),
                   float(Access_Builtin(self, bv::y) - kCrosshairRise), 1, 1, 0, kColourWhite, 1);
}
