// The ship's guns and their bullets at work in the embedded game's training
// room rm_testing (walls only), flown headless as a level: the reload cycle,
// fixed and aimed guns, the double gun, targets hit by bullets, bullets spent
// on walls, and a gun left without its ship.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "builtins/Function_Game.h"
#include "code/Function_Math.h"
#include "game/PiecesRoom.h"
#include "game/ShipLevel.h"
#include "game/Ship_Common.h"
#include "shell/IO_Main.h"
#include "shell/Window_Main.h"
#include "support/BuiltinCall.h"
#include "world/Event_Passes.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"

using namespace pieces_room;
using namespace ship_game;

namespace {

constexpr int32_t kLeftButton = 1;

// Where the tests hold the ship: open space, with the border wall to the left
// and the laser wall to the right along the same row.
constexpr double kShipX = 1100, kShipY = 300;

// The physics world moves a body at most 2 metres a step; at the room's 0.1
// metres a pixel a bullet sent off faster flies at 20 pixels a step, in the
// direction it was given.
constexpr double kFastest = 20;

std::pair<double, double> AsFlown(double vx, double vy)
{
    const double speed = std::hypot(vx, vy);
    if (speed <= kFastest) return {vx, vy};
    return {vx * kFastest / speed, vy * kFastest / speed};
}

// A press of the left button that the next frame's events see.
void PressLeft()
{
    IO_MouseUp(kLeftButton, 0, 0);
    IO_MouseDown(kLeftButton, 0, 0);
}

CInstance* Make(int32_t object, double x, double y)
{
    return Ship_Create(x, y, object);
}

// A gun as a room's creation code sets one up.
CInstance* MakeGun(int32_t object, double fixed, double angle)
{
    CInstance* gun = Make(object, 0, 0);
    if (gun == nullptr) return nullptr;
    Access_SetReal(gun, iv::fixed, fixed);
    Access_SetBuiltin(gun, bv::image_angle, angle);
    return gun;
}

// A bullet as first seen: the frame it appeared and its speed then.
struct Shot {
    int32_t frame;
    double speedX, speedY;
};

// Every bullet alive now that the map has not seen yet is entered.
void NoteBullets(std::map<int32_t, Shot>& shots, int32_t frame)
{
    for (CInstance* bullet : All(Obj::obj_bullet))
        if (!shots.count(bullet->id))
            shots[bullet->id] = {frame, Access_Builtin(bullet, bv::phy_speed_x), Access_Builtin(bullet, bv::phy_speed_y)};
}

// A target's bar, as its object gives it: a sensor 10 pixels thick along the
// top of its 128-pixel sprite. A target whose object already makes its body
// keeps that.
void GiveTargetItsBar(CInstance* target)
{
    if (target->physics_object != nullptr) return;
    auto call = [&](const char* name, std::vector<double> args) {
        RValue result = CallBuiltinReals(name, target, std::move(args));
        const double real = RValue_Kind(&result) == VALUE_REAL ? result.val : -1;
        RValue_Release(&result);
        return real;
    };
    const double fixture = call("physics_fixture_create", {});
    call("physics_fixture_set_box_shape", {fixture, 61, 5});
    call("physics_fixture_set_sensor", {fixture, 1});
    call("physics_fixture_bind_ext", {fixture, double(target->id), 64, 5});
    call("physics_fixture_delete", {fixture});
}

// The input the event passes read, as the shell gives it with a window: a
// headless run has none, and its passes would see no mouse press at all.
class WindowedInput final : public IEventInput {
public:
    bool KeyHeld(int32_t key) override { return IO_KeyHeld(key); }
    bool KeyPressed(int32_t key) override { return IO_KeyPressed(key); }
    bool KeyReleased(int32_t key) override { return IO_KeyReleased(key); }
    bool WindowVisible() override { return true; }
    bool MouseButtonDown(int32_t button) override { return IO_MouseButtonDown(button, 0); }
    bool MouseButtonPressed(int32_t button) override { return IO_MouseButtonPressed(button, 0); }
    bool MouseButtonReleased(int32_t button) override { return IO_MouseButtonReleased(button, 0); }
    int32_t MouseRoomX() override { return Window_MouseRoomX(0); }
    int32_t MouseRoomY() override { return Window_MouseRoomY(0); }
};

WindowedInput s_windowed;

class Guns : public TrainingRoom {
protected:
    void SetUp() override
    {
        TrainingRoom::SetUp();
        s_beforeRoom = [] { Event_SetInput(&s_windowed); };
        IO_MouseUp(kLeftButton, 0, 0);
    }
    void TearDown() override
    {
        Event_SetInput(nullptr);
        PiecesRoom::TearDown();
    }
};

} // namespace

// A press fires one bullet and starts a reload of 45 steps: presses 30 and 44
// steps later are lost, one 45 steps later fires again. The fixed gun fires
// along its own angle (left) wherever the mouse is, rides on the ship, sends
// the bullet off at 25 pixels a step (which the world flies at its fastest)
// and pushes the ship back by 1. Bullets pass through the ship without a
// crash.
TEST_F(Guns, AFixedGunFiresOnItsReloadCycleAndPushesTheShipBack)
{
    const int32_t first = 10;
    std::map<int32_t, Shot> shots;
    std::vector<double> recoil;
    double gunX = 0, gunY = 0, stars = -1;
    bool crashed = false;
    s_watch = [&](int32_t frame) {
        CInstance* ship = First(Obj::obj_ship);
        if (ship == nullptr) return frame < 5;
        if (frame == 2) IO_MouseMove(1200, 600);  // to the right and below: a fixed gun ignores it
        if (frame == 3) MakeGun(Obj::obj_gun, 1, 180);
        NoteBullets(shots, frame);
        if (!shots.empty() && shots.rbegin()->second.frame == frame) recoil.push_back(Get(ship, bv::phy_speed_x));
        crashed = crashed || First(Obj::obj_ship_crashed) != nullptr;
        HoldShip(ship, kShipX, kShipY);
        for (int32_t press : {first, first + 30, first + 44, first + 45})
            if (frame + 1 == press) PressLeft();
        if (frame == first + 50) {
            CInstance* gun = First(Obj::obj_gun);
            gunX = Get(gun, bv::x);
            gunY = Get(gun, bv::y);
            stars = Access_Real(ship, iv::stars);
            return false;
        }
        return true;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    std::vector<int32_t> fired;
    for (const auto& [id, shot] : shots) {
        fired.push_back(shot.frame);
        EXPECT_NEAR(shot.speedX, AsFlown(-25, 0).first, 1e-3) << "frame " << shot.frame;
        EXPECT_NEAR(shot.speedY, 0, 1e-3) << "frame " << shot.frame;
    }
    EXPECT_EQ(fired, (std::vector<int32_t>{first, first + 45}));
    ASSERT_EQ(recoil.size(), 2u);
    for (double speed : recoil) EXPECT_NEAR(speed, 1, 0.05) << "the push back against the shot";
    EXPECT_EQ(gunX, kShipX);
    EXPECT_EQ(gunY, kShipY);
    EXPECT_FALSE(crashed);
    EXPECT_EQ(stars, 3);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// A gun that is not fixed turns to the mouse at every step and fires where it
// points, the ship's own speed added to the bullet's.
TEST_F(Guns, AnAimedGunTurnsToTheMouseAndAddsTheShipsSpeed)
{
    struct Aim {
        int32_t mouseX, mouseY;
        double angle = -1, shotX = 0, shotY = 0, mouseRoomX = 0, mouseRoomY = 0;
    };
    std::vector<Aim> aims = {{100, 100}, {1200, 100}, {640, 700}};
    std::map<int32_t, Shot> shots;
    const double shipSpeedX = 3, shipSpeedY = -2;
    s_watch = [&](int32_t frame) {
        CInstance* ship = First(Obj::obj_ship);
        if (ship == nullptr) return frame < 5;
        if (frame == 3) MakeGun(Obj::obj_gun, 0, 0);
        HoldShip(ship, kShipX, kShipY);
        // The ship moves when the gun fires; the gun turns from where it rode.
        Access_SetBuiltin(ship, bv::phy_speed_x, shipSpeedX);
        Access_SetBuiltin(ship, bv::phy_speed_y, shipSpeedY);
        const int32_t k = (frame - 5) / 60, at = (frame - 5) % 60;
        if (frame < 5) return true;
        if (k >= int32_t(aims.size())) return false;
        Aim& aim = aims[size_t(k)];
        if (at == 0) IO_MouseMove(aim.mouseX, aim.mouseY);
        if (at == 3) PressLeft();
        if (at == 4) {
            CInstance* gun = First(Obj::obj_gun);
            aim.angle = Get(gun, bv::image_angle);
            aim.mouseRoomX = Get(gun, bv::mouse_x);
            aim.mouseRoomY = Get(gun, bv::mouse_y);
            for (CInstance* bullet : All(Obj::obj_bullet))
                if (!shots.count(bullet->id)) {
                    aim.shotX = Get(bullet, bv::phy_speed_x);
                    aim.shotY = Get(bullet, bv::phy_speed_y);
                }
            NoteBullets(shots, frame);
        }
        return true;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    for (const Aim& aim : aims) {
        const double toMouse = Math_PointDirection(float(kShipX), float(kShipY), float(aim.mouseRoomX),
                                                   float(aim.mouseRoomY));
        EXPECT_NEAR(aim.angle, toMouse, 1e-3) << aim.mouseX << "," << aim.mouseY;
        const auto [flownX, flownY] = AsFlown(shipSpeedX + 25 * std::cos(toMouse * M_PI / 180),
                                              shipSpeedY - 25 * std::sin(toMouse * M_PI / 180));
        EXPECT_NEAR(aim.shotX, flownX, 1e-3) << aim.mouseX;
        EXPECT_NEAR(aim.shotY, flownY, 1e-3) << aim.mouseX;
    }
    EXPECT_GT(std::fabs(aims[0].angle - aims[1].angle), 30) << "the gun followed the mouse";
    EXPECT_EQ(shots.size(), aims.size());
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The double gun fires two bullets at 10 pixels a step, one along its angle
// and one the other way, and the ship keeps its speed.
TEST_F(Guns, TheDoubleGunFiresBothWaysWithoutRecoil)
{
    std::map<int32_t, Shot> shots;
    double shipSpeedX = -1, shipSpeedY = -1;
    s_watch = [&](int32_t frame) {
        CInstance* ship = First(Obj::obj_ship);
        if (ship == nullptr) return frame < 5;
        if (frame == 3) MakeGun(Obj::obj_gun2, 1, 90);
        NoteBullets(shots, frame);
        if (!shots.empty()) {
            shipSpeedX = Get(ship, bv::phy_speed_x);
            shipSpeedY = Get(ship, bv::phy_speed_y);
            return false;
        }
        HoldShip(ship, kShipX, 600);
        if (frame == 9) PressLeft();
        return frame < 20;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    ASSERT_EQ(shots.size(), 2u);
    std::vector<std::pair<double, double>> speeds;
    for (const auto& [id, shot] : shots) speeds.push_back({shot.speedX, shot.speedY});
    EXPECT_NEAR(speeds[0].first, 0, 1e-3);
    EXPECT_NEAR(speeds[0].second, -10, 1e-3) << "up, along the gun";
    EXPECT_NEAR(speeds[1].first, 0, 1e-3);
    EXPECT_NEAR(speeds[1].second, 10, 1e-3) << "down, the other way";
    EXPECT_NEAR(shipSpeedX, 0, 1e-3);
    EXPECT_NEAR(shipSpeedY, 0, 0.05);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// A bullet that crosses two targets in a row marks both hit and counts each
// once; a second bullet through them changes nothing. A bullet that touches a
// wall is invisible from that step on and gone two steps later.
TEST_F(Guns, ABulletMarksTheTargetsItCrossesAndIsSpentOnAWall)
{
    std::vector<CInstance*> targets;
    std::vector<double> hitsAfterShot;
    std::vector<std::vector<double>> frames;
    int32_t firstId = -1, hiddenAt = -1, goneAt = -1;
    s_watch = [&](int32_t frame) {
        CInstance* ship = First(Obj::obj_ship);
        if (ship == nullptr) return frame < 5;
        HoldShip(ship, kShipX, kShipY);
        if (frame == 3) {
            Access_SetGlobalReal(gv::targets_hit, 0);
            MakeGun(Obj::obj_gun, 1, 180);
            // Two bars across the bullet's row, to the left of the ship.
            for (double x : {600.0, 850.0}) {
                CInstance* target = Make(Obj::obj_target, x, kShipY - 5);
                if (target == nullptr) return false;
                Access_SetBuiltin(target, bv::image_speed, 0);
                GiveTargetItsBar(target);
                targets.push_back(target);
            }
        }
        if (frame == 9 || frame == 69) PressLeft();
        if (frame == 10) firstId = First(Obj::obj_bullet) != nullptr ? First(Obj::obj_bullet)->id : -1;
        if (frame == 68 || frame == 130) {
            hitsAfterShot.push_back(Access_GlobalReal(gv::targets_hit));
            std::vector<double> shown;
            for (CInstance* target : targets) shown.push_back(Get(target, bv::image_index));
            frames.push_back(shown);
        }
        if (firstId >= 0 && frame > 10 && goneAt < 0) {
            CInstance* bullet = Instance_FindById(firstId);
            if (bullet == nullptr)
                goneAt = frame;
            else if (hiddenAt < 0 && Get(bullet, bv::visible) == 0)
                hiddenAt = frame;
        }
        return frame < 130;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(hitsAfterShot, (std::vector<double>{2, 2}));
    EXPECT_EQ(frames, (std::vector<std::vector<double>>{{1, 1}, {1, 1}}));
    ASSERT_GT(hiddenAt, 10) << "the bullet reached the wall";
    EXPECT_EQ(goneAt - hiddenAt, 2);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// Whether a gun stays and brings the on-screen fire control: in the training
// zone only while gun testing is on, and never a control there; elsewhere the
// control only when the touch controls are forced on the desktop.
TEST_F(Guns, TheZoneAndTheControlsDecideWhetherAGunStaysWithAFireControl)
{
    struct Case {
        double zone, gunTesting, androidDebug;
        bool gun, control;
    };
    const Case cases[] = {
        {0, 0, 0, false, false},
        {0, 1, 1, true, false},
        {1, 0, 0, true, false},
        {1, 0, 1, true, true},
    };
    std::vector<std::pair<bool, bool>> seen;
    s_watch = [&](int32_t frame) {
        if (frame < 3) return true;
        for (const Case& c : cases) {
            Access_SetGlobalReal(gv::zone, c.zone);
            Access_SetGlobalReal(gv::gun_testing, c.gunTesting);
            Access_SetGlobalReal(gv::androidDebug, c.androidDebug);
            const int32_t id = Instance_Create(0, 0, Obj::obj_gun);
            CInstance* gun = Instance_FindById(id);
            const bool alive = gun != nullptr && !gun->marked;
            seen.push_back({alive, First(Obj::obj_fire_gun) != nullptr});
            if (alive) Ship_Destroy(gun, gun, id);
            if (CInstance* control = First(Obj::obj_fire_gun)) Ship_Destroy(control, control, control->id);
        }
        Access_SetGlobalReal(gv::zone, 1);
        Access_SetGlobalReal(gv::androidDebug, 0);
        return false;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, cases[i].gun) << "case " << i;
        EXPECT_EQ(seen[i].second, cases[i].control) << "case " << i;
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// With the ship gone the gun stays where it was, draws nothing and a press
// fires nothing; the game runs on without an error.
TEST_F(Guns, WithoutItsShipAGunWaitsAndAPressFiresNothing)
{
    int32_t bullets = 0, framesWithoutShip = 0;
    double gunX = -1, gunY = -1, reload = -1;
    s_watch = [&](int32_t frame) {
        CInstance* ship = First(Obj::obj_ship);
        if (frame == 3) MakeGun(Obj::obj_gun, 0, 0);
        if (frame == 5 && ship != nullptr) {
            HoldShip(ship, kShipX, kShipY);
        }
        if (frame == 8 && ship != nullptr) Ship_Destroy(ship, ship, ship->id);
        if (frame > 8) {
            if (First(Obj::obj_ship) == nullptr) ++framesWithoutShip;
            bullets += int32_t(All(Obj::obj_bullet).size());
        }
        if (frame == 12) PressLeft();
        if (frame == 20) {
            CInstance* gun = First(Obj::obj_gun);
            if (gun != nullptr) {
                gunX = Get(gun, bv::x);
                gunY = Get(gun, bv::y);
                reload = Access_Real(gun, iv::reload);
            }
            return false;
        }
        return true;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    EXPECT_EQ(framesWithoutShip, 12);
    EXPECT_EQ(bullets, 0);
    EXPECT_NEAR(gunX, kShipX, 1);
    EXPECT_NEAR(gunY, kShipY, 1);
    EXPECT_EQ(reload, 0) << "a press without a ship does not start a reload";
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}
