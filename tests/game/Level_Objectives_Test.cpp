// The level's objectives at work in the pieces test room rm_pieces, run whole
// from the embedded game (headless): targets and batteries numbering
// themselves, the finish area that opens once they are done, the energizer
// charging a battery with its bolt, the tractor beam carrying a ball into the
// ship, the edge arrow, and what these do when an instance they expect is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/RefArray.h"
#include "game/LevelRun.h"
#include "game/ShipLevel.h"
#include "gpu/null/GR_NullDevice.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "world/Event_Passes.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"

using namespace ship_game;

RValue* fsl_Script_Arrow(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);

namespace {

constexpr int32_t kFrameLimit = 400;
constexpr int32_t kGlobalLeftPressed = 53;
// The finish area's frames.
constexpr double kOpen = 0, kLocked = 2;
// The placed batteries: one walled left and right, so open above; one walled
// on its left only, so open to the right.
constexpr double kLowBatteryX = 200, kLowBatteryY = 1340;
constexpr double kMidBatteryX = 560, kMidBatteryY = 1000;

std::function<bool(int32_t frame)> s_watch;  // from the room's first frame; false ends the run

CNullDevice& Device()
{
    return dynamic_cast<CNullDevice&>(*GR_Device());
}

// Each frame's draws are the watcher's to read, then let go.
bool WatchThenLetGo(int32_t frame)
{
    const bool goOn = s_watch(frame);
    Device().draws.clear();
    Device().drawBytes = 0;
    return goOn;
}

double Get(CInstance* instance, int32_t variable)
{
    return Access_Builtin(instance, variable);
}

CInstance* BatteryAt(double x, double y)
{
    for (CInstance* battery : All(Obj::obj_battery))
        if (battery->xstart == x && battery->ystart == y) return battery;
    return nullptr;
}

// What a bullet does to a target it touches: frame 1 and one more hit, once.
void Hit(CInstance* target)
{
    if (Get(target, bv::image_index) != 0) return;
    Access_SetBuiltin(target, bv::image_index, 1);
    Game_AddInPlace(Access_Global(gv::targets_hit), 1);
}

// A vertex as the draws give it: a place and a colour first, whether or not
// texture coordinates follow.
struct Vertex {
    float x, y, z;
    uint32_t colour;
};

// The bolt colour's vertices of the frame (red 255, green 255, blue 172).
std::vector<Vertex> BoltVertices()
{
    std::vector<Vertex> bolt;
    for (const CNullDevice::DrawRecord& draw : Device().draws) {
        if (draw.vertexCount <= 0) continue;
        const size_t stride = draw.vertices.size() / size_t(draw.vertexCount);
        if (stride < sizeof(Vertex)) continue;
        for (int32_t k = 0; k < draw.vertexCount; ++k) {
            Vertex v;
            std::memcpy(&v, draw.vertices.data() + size_t(k) * stride, sizeof v);
            if ((v.colour & 0xFFFFFF) == 0xFFFFAC) bolt.push_back(v);
        }
    }
    return bolt;
}

class LevelObjectives : public testing::Test {
protected:
    void TearDown() override { s_watch = nullptr; }
    int Run()
    {
        clock.SetStep(1000);
        return level_run::Run(folder, {"3", "rm_pieces", kFrameLimit, nullptr, WatchThenLetGo, false, ORBIT_PIECES_GAME});
    }

    ManualClock clock;
    ErrorCapture errors;
    TempFolder folder{"level_objectives"};
};

} // namespace

// At room start every target and battery takes the next number of its kind
// and its row of the controller's table; the rest of the table stays free.
// One made later is not counted, and its create sets its kind's count to 0.
TEST_F(LevelObjectives, ObjectivesNumberThemselvesAtRoomStart)
{
    struct Objective {
        double id, oid;
    };
    std::vector<Objective> kinds[2];  // targets, batteries
    std::vector<double> table;
    double counts[5] = {};
    double countAfterLateTarget = -1;
    bool lateTargetInTable = true;
    s_watch = [&](int32_t frame) {
        CInstance* control = First(Obj::obj_control);
        if (control == nullptr) return frame < 5;
        RValue* state = Access_Var(control, iv::objectiveState);
        if (frame == 0) {
            for (int32_t k = 0; k < 2; ++k)
                for (CInstance* objective : All(k == 0 ? Obj::obj_target : Obj::obj_battery))
                    kinds[k].push_back({double(objective->id), Access_Real(objective, iv::oid)});
            const int32_t slots[] = {gv::target_count, gv::targets_hit, gv::battery_count, gv::batteries_charged,
                                     gv::ball_count};
            for (int32_t k = 0; k < 5; ++k) counts[k] = Access_GlobalReal(slots[k]);
            for (int32_t row = 0; row < 15; ++row)
                for (int32_t column = 0; column < 2; ++column) table.push_back(Access_CellReal(state, row, column));
            CInstance* late = Instance_FindById(Instance_Create(700, 1200, Obj::obj_target));
            if (late == nullptr) return false;
            countAfterLateTarget = Access_GlobalReal(gv::target_count);
            lateTargetInTable = false;
            for (int32_t row = 0; row < 15; ++row)
                lateTargetInTable = lateTargetInTable || Access_CellReal(state, row, 0) == late->id;
        }
        return frame < 2;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    ASSERT_GE(kinds[0].size(), 4u);
    ASSERT_GE(kinds[1].size(), 2u);
    EXPECT_EQ(counts[0], double(kinds[0].size()));
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], double(kinds[1].size()));
    EXPECT_EQ(counts[3], 0);
    EXPECT_GE(counts[4], 1) << "the balls placed in the room";
    // Each kind numbers from 0; a row holds whichever of the two objectives
    // with its number started later, with its state (0 for both kinds here).
    for (const std::vector<Objective>& kind : kinds) {
        std::set<double> oids;
        for (const Objective& objective : kind) {
            oids.insert(objective.oid);
            ASSERT_GE(objective.oid, 0);
            ASSERT_LT(objective.oid, 15);
            const size_t row = size_t(objective.oid);
            bool owner = false;
            for (const std::vector<Objective>& any : kinds)
                for (const Objective& o : any) owner = owner || (o.id == table[row * 2] && o.oid == objective.oid);
            EXPECT_TRUE(owner) << "row " << row;
            EXPECT_EQ(table[row * 2 + 1], 0) << "row " << row;
        }
        EXPECT_EQ(oids.size(), kind.size());
        EXPECT_EQ(*oids.rbegin(), double(kind.size()) - 1);
    }
    const size_t used = std::max(kinds[0].size(), kinds[1].size());
    for (size_t row = used; row < 15; ++row) {
        EXPECT_EQ(table[row * 2], -1) << "row " << row;
        EXPECT_EQ(table[row * 2 + 1], -1) << "row " << row;
    }
    EXPECT_EQ(countAfterLateTarget, 0);
    EXPECT_FALSE(lateTargetInTable);
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The finish area stays locked while any objective is open. With the
// batteries and balls done, it opens in the step after the last target is hit.
TEST_F(LevelObjectives, TheLastTargetHitOpensTheFinish)
{
    std::vector<double> frames;  // the finish's frame after each hit
    double hits = -1;
    size_t count = 0;
    s_watch = [&](int32_t frame) {
        CInstance* finish = First(Obj::obj_physics_sensor);
        if (finish == nullptr) return frame < 5;
        std::vector<CInstance*> targets = All(Obj::obj_target);
        count = targets.size();
        if (frame == 1) {
            Access_Assign(Access_Global(gv::batteries_charged), Access_Global(gv::battery_count));
            Access_Assign(Access_Global(gv::balls_collected), Access_Global(gv::ball_count));
        }
        if (frame >= 2) frames.push_back(Get(finish, bv::image_index));
        const size_t next = size_t(frame - 2);
        if (frame >= 2 && next < targets.size()) {
            Hit(targets[next]);
            if (next + 1 == targets.size()) Hit(targets[0]);  // a target hit twice counts once
        }
        hits = Access_GlobalReal(gv::targets_hit);
        return frame < int32_t(targets.size()) + 3;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    ASSERT_GE(count, 4u);
    ASSERT_EQ(frames.size(), count + 2);
    EXPECT_EQ(hits, double(count));
    for (size_t k = 0; k < frames.size(); ++k)
        EXPECT_EQ(frames[k], k < count ? kLocked : kOpen) << "after " << k << " hits";
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// Fired with the ship on a battery's open side and in reach, the energizer
// locks on to it and charges it a unit a frame up to full, counts it once and
// stops; its bolt runs from the ship over its bend to that battery, not the
// other. From a walled side the lock holds but nothing charges; out of reach
// the firing stops in the frame it starts.
TEST_F(LevelObjectives, TheEnergizerChargesTheBatteryItFacesAndDrawsItsBolt)
{
    struct Case {
        const char* name;
        double batteryX, batteryY;  // the battery aimed at
        double shipX, shipY;
        double charge;  // its charge after the run
        double charged;
        bool firingAtEnd;
    };
    const Case cases[] = {
        {"above the open side", kLowBatteryX, kLowBatteryY, kLowBatteryX, kLowBatteryY - 90, 100, 1, false},
        {"beside the walled side", kMidBatteryX, kMidBatteryY, kMidBatteryX - 135, kMidBatteryY, 0, 0, true},
        {"out of reach", kLowBatteryX, kLowBatteryY, kLowBatteryX, kLowBatteryY - 260, 0, 0, false},
    };
    for (const Case& c : cases) {
        double charge = -1, charged = -1, otherCharge = -1, lockedAt = -1, firing = -1;
        int32_t chargedFrames = 0, boltFrames = 0, pressFrame = 5;
        bool boltEnds = true, bendInRange = true;
        s_watch = [&](int32_t frame) {
            CInstance* ship = First(Obj::obj_ship);
            CInstance* energizer = First(Obj::obj_energizer);
            CInstance* aimed = BatteryAt(c.batteryX, c.batteryY);
            CInstance* spare = BatteryAt(c.batteryX == kLowBatteryX ? kMidBatteryX : kLowBatteryX,
                                       c.batteryX == kLowBatteryX ? kMidBatteryY : kLowBatteryY);
            if (ship == nullptr || energizer == nullptr || aimed == nullptr || spare == nullptr) return frame < 5;
            HoldShip(ship, c.shipX, c.shipY);
            if (frame == pressFrame) Event_MouseGlobal(kGlobalLeftPressed);
            const double before = charge;
            charge = Access_Real(aimed, iv::charge);
            if (frame > pressFrame && charge > before) ++chargedFrames;
            if (Access_Real(energizer, iv::instance) == aimed->id) lockedAt = frame;
            const std::vector<Vertex> bolt = BoltVertices();
            if (!bolt.empty()) {
                ++boltFrames;
                // The bolt's ends: the ship, where the energizer sits, and the battery.
                auto near = [&](double x, double y) {
                    for (const Vertex& v : bolt)
                        if (std::hypot(v.x - x, v.y - y) < 4) return true;
                    return false;
                };
                boltEnds = boltEnds && near(c.shipX, c.shipY) && near(c.batteryX, c.batteryY);
                const double ex = Get(energizer, bv::x), ey = Get(energizer, bv::y);
                const double len = std::hypot(c.batteryX - ex, c.batteryY - ey);
                const double lt = std::hypot(Access_Real(energizer, iv::x1) - ex, Access_Real(energizer, iv::y1) - ey);
                bendInRange = bendInRange && lt >= 5 - 0.5 && lt <= len - 5 + 0.5;
            }
            charged = Access_GlobalReal(gv::batteries_charged);
            otherCharge = Access_Real(spare, iv::charge);
            firing = Access_Real(energizer, iv::fire);
            return frame < pressFrame + 120;
        };
        ASSERT_EQ(Run(), 0) << c.name << ": " << errors.Take();
        EXPECT_EQ(charge, c.charge) << c.name;
        EXPECT_EQ(charged, c.charged) << c.name;
        EXPECT_EQ(otherCharge, 0) << c.name;
        EXPECT_EQ(firing, c.firingAtEnd ? 1 : 0) << c.name;
        EXPECT_EQ(chargedFrames, int32_t(c.charge)) << c.name << ": a unit a frame";
        EXPECT_EQ(boltFrames, int32_t(c.charge)) << c.name << ": a bolt with every unit";
        EXPECT_TRUE(boltEnds) << c.name;
        EXPECT_TRUE(bendInRange) << c.name;
        if (c.firingAtEnd) {
            EXPECT_GT(lockedAt, pressFrame + 100) << c.name << ": the lock holds";
        }
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The battery's bar stands on the point 29 pixels below its centre, its
// height in proportion to the charge; a full battery shows the whole bar.
TEST_F(LevelObjectives, TheBatteryBarRisesWithTheCharge)
{
    const double charges[] = {50, 100, 25};
    std::vector<double> heights;
    s_watch = [&](int32_t frame) {
        CInstance* battery = BatteryAt(kMidBatteryX, kMidBatteryY);
        if (battery == nullptr) return frame < 5;
        if (frame < 2) return true;
        const size_t k = size_t(frame - 2);
        if (k > 0) {
            // The bar is one pixel wider than the cell: 63 across from 31
            // left of the centre, with its bottom on the standing point.
            double height = -1;
            for (const CNullDevice::DrawRecord& draw : Device().draws) {
                if (draw.vertexCount <= 0) continue;
                const size_t stride = draw.vertices.size() / size_t(draw.vertexCount);
                const int32_t corners = draw.primitive == kGR_TriangleList ? 6 : 4;
                for (int32_t q = 0; q + corners <= draw.vertexCount; q += corners) {
                    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
                    for (int32_t c = 0; c < corners; ++c) {
                        Vertex v;
                        std::memcpy(&v, draw.vertices.data() + size_t(q + c) * stride, sizeof v);
                        left = std::min(left, v.x), right = std::max(right, v.x);
                        top = std::min(top, v.y), bottom = std::max(bottom, v.y);
                    }
                    if (left == kMidBatteryX - 31 && right == kMidBatteryX + 32 && bottom == kMidBatteryY + 29)
                        height = bottom - top;
                }
            }
            heights.push_back(height);
        }
        if (k < std::size(charges)) Access_SetReal(battery, iv::charge, charges[k]);
        return k < std::size(charges);
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    ASSERT_EQ(heights.size(), std::size(charges));
    for (size_t k = 0; k < heights.size(); ++k)
        EXPECT_NEAR(heights[k], 63 * charges[k] / 100, 0.01) << "charge " << charges[k];
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The tractor beam hangs 143 pixels below the ship: a ball within it turns
// into its held form, rises into the ship and is collected; one just past
// the beam's reach stays free. A held ball the ship moves away from is let go
// and becomes a free ball again. An empty beam removes itself 15 steps on.
TEST_F(LevelObjectives, TheTractorBeamCarriesABallInAndLetsGo)
{
    struct Case {
        const char* name;
        double below;       // the ball's place under the ship at the press
        double moveAway;    // the ship's sideways move once the ball is held
        bool held, collected;
    };
    const Case cases[] = {
        {"within the beam", 100, 0, true, true},
        {"past its reach", 170, 0, false, false},
        {"left behind", 100, 200, true, false},
    };
    constexpr double kShipX = 850, kShipY = 780;
    for (const Case& c : cases) {
        bool held = false, freeAgain = false, beamCreated = false;
        double collected = -1;
        int32_t pressFrame = 5, timerStart = -1, beamGoneAt = -1, heldAt = -1;
        s_watch = [&](int32_t frame) {
            CInstance* ship = First(Obj::obj_ship);
            if (ship == nullptr) return frame < 5;
            if (frame == 2 && Instance_Create(0, 0, Obj::obj_trac) < 0) return false;
            double shipX = kShipX;
            if (heldAt >= 0 && frame > heldAt + 3) shipX += c.moveAway;
            HoldShip(ship, shipX, kShipY);
            CInstance* ball = First(Obj::obj_tractorable);
            if (frame == 3 && ball != nullptr) {
                Access_SetBuiltin(ball, bv::phy_position_x, kShipX);
                Access_SetBuiltin(ball, bv::phy_position_y, kShipY + c.below);
                Access_SetBuiltin(ball, bv::phy_speed_x, 0);
                Access_SetBuiltin(ball, bv::phy_speed_y, 0);
            }
            if (frame == pressFrame) Event_MouseGlobal(kGlobalLeftPressed);
            if (ball != nullptr && ball->object_index == Obj::obj_ball_in && heldAt < 0) {
                held = true;
                heldAt = frame;
            }
            if (held && ball != nullptr && ball->object_index == Obj::obj_ball) freeAgain = true;
            CInstance* beam = First(Obj::obj_beam);
            beamCreated = beamCreated || beam != nullptr;
            // The removal timer starts in the first step the beam is empty.
            const bool timing = beam != nullptr && Access_Equals(Access_Var(beam, iv::destroy), -1);
            if (timing && timerStart < 0) timerStart = frame;
            if (beam != nullptr && !timing) timerStart = -1;
            if (beamCreated && beam == nullptr && beamGoneAt < 0) beamGoneAt = frame;
            collected = Access_GlobalReal(gv::balls_collected);
            return beamGoneAt < 0 && frame < 300;
        };
        ASSERT_EQ(Run(), 0) << c.name << ": " << errors.Take();
        EXPECT_TRUE(beamCreated) << c.name;
        EXPECT_EQ(held, c.held) << c.name;
        EXPECT_EQ(collected, c.collected ? 1 : 0) << c.name;
        EXPECT_EQ(freeAgain, c.held && !c.collected) << c.name;
        ASSERT_GE(beamGoneAt, 0) << c.name;
        EXPECT_EQ(beamGoneAt - timerStart, 15) << c.name << ": removed 15 steps after it was last empty";
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// The edge arrow sits at the view's edge nearest to what lies outside it,
// turned towards it, with the HUD's margin; inside the view along an edge it
// sits 64 (across) or 6 (down) pixels in from where the instance is.
TEST_F(LevelObjectives, TheEdgeArrowSitsAtTheNearestEdgeOfTheView)
{
    struct Case {
        double x, y;
        double dx, dy, angle;
    };
    // View 0 of the room: 2816 by 1536 from the origin; the margin is 60.
    const Case cases[] = {
        {-200, 700, 60, 706, 90},     {3000, 1700, 2756, 1476, -135}, {-100, -100, 60, 60, 45},
        {1000, 1700, 1064, 1476, 180}, {1000, -50, 1064, 60, 0},      {3000, 700, 2756, 706, -90},
        {-300, 1600, 60, 1476, 135},   {3000, -1, 2756, 60, -45},
    };
    std::vector<std::vector<double>> seen;
    s_watch = [&](int32_t frame) {
        CInstance* control = First(Obj::obj_control);
        CInstance* battery = BatteryAt(kMidBatteryX, kMidBatteryY);
        if (control == nullptr || battery == nullptr) return frame < 5;
        Access_SetReal(control, iv::width, 60);
        Access_SetReal(control, iv::scale, 0.9);
        // The display's camera moves and zooms the view with the ship; the
        // cases stand against the room's own view.
        Access_SetBuiltin(battery, bv::view_xview, 0);
        Access_SetBuiltin(battery, bv::view_yview, 0);
        Access_SetBuiltin(battery, bv::view_wview, 2816);
        Access_SetBuiltin(battery, bv::view_hview, 1536);
        for (const Case& c : cases) {
            Access_SetBuiltin(battery, bv::x, c.x);
            Access_SetBuiltin(battery, bv::y, c.y);
            RValue sprite, result;
            RValue_SetReal(&sprite, Spr::spr_charge_arrow);
            RValue_SetUndefined(&result);
            RValue* args[] = {&sprite};
            fsl_Script_Arrow(battery, control, &result, 1, args);
            RValue_Release(&result);
            seen.push_back({Access_Real(battery, iv::dx), Access_Real(battery, iv::dy), Access_Real(battery, iv::angle),
                            Access_Real(battery, iv::scale)});
        }
        return false;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t k = 0; k < seen.size(); ++k) {
        const Case& c = cases[k];
        const std::string at = std::to_string(int(c.x)) + "," + std::to_string(int(c.y));
        EXPECT_EQ(seen[k][0], c.dx) << at;
        EXPECT_EQ(seen[k][1], c.dy) << at;
        EXPECT_EQ(seen[k][2], c.angle) << at;
        EXPECT_EQ(seen[k][3], 0.9) << at;
    }
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// What the family expects may be gone: the battery the energizer is locked
// on to, every battery, a ball's held form, the ship itself. The game goes
// on without an error; the energizer stops firing, the beam and the device
// stay where they are.
TEST_F(LevelObjectives, TheGameGoesOnWhenWhatTheyExpectIsGone)
{
    int32_t lastFrame = -1;
    double fireAfterLockLost = -1, fireWithoutBatteries = -1, ballObject = -1;
    s_watch = [&](int32_t frame) {
        CInstance* ship = First(Obj::obj_ship);
        CInstance* energizer = First(Obj::obj_energizer);
        if (frame < 15) {
            if (ship == nullptr || energizer == nullptr) return frame < 5;
            HoldShip(ship, kLowBatteryX, kLowBatteryY - 90);
        }
        if (frame == 2 && Instance_Create(0, 0, Obj::obj_trac) < 0) return false;
        if (frame == 5) Event_MouseGlobal(kGlobalLeftPressed);
        if (frame == 8) {
            // The locked battery is taken away.
            if (CInstance* locked = Instance_FindById(Game_RealToInt32(Access_Real(energizer, iv::instance))))
                Instance_DestroyInstances(locked, locked, locked->id, true);
        }
        if (frame == 10) {
            fireAfterLockLost = Access_Real(energizer, iv::fire);
            // A ball in the beam whose held form names no object.
            if (CInstance* ball = Instance_FindById(Instance_Create(float(kLowBatteryX), float(kLowBatteryY - 30),
                                                                    Obj::obj_ball)))
                RValue_SetString(Access_Var(ball, iv::in), "none");
            Event_MouseGlobal(kGlobalLeftPressed);
        }
        if (frame == 15 && ship != nullptr) Instance_DestroyInstances(ship, ship, Obj::obj_ship, true);
        if (frame == 20) Event_MouseGlobal(kGlobalLeftPressed);
        if (frame == 25) {
            for (CInstance* battery : All(Obj::obj_battery))
                Instance_DestroyInstances(battery, battery, battery->id, true);
            Event_MouseGlobal(kGlobalLeftPressed);
        }
        if (frame == 27 && energizer != nullptr) fireWithoutBatteries = Access_Real(energizer, iv::fire);
        for (CInstance* ball : All(Obj::obj_tractorable))
            if (ball->xstart == kLowBatteryX) ballObject = ball->object_index;
        lastFrame = frame;
        return frame < 45;
    };
    ASSERT_EQ(Run(), 0) << errors.Take();
    EXPECT_EQ(lastFrame, 45);
    EXPECT_EQ(fireAfterLockLost, 0);
    EXPECT_EQ(fireWithoutBatteries, 0);
    EXPECT_EQ(ballObject, Obj::obj_ball) << "a form that names no object is not taken";
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}
