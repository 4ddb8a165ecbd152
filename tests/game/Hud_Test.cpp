// The level's display in the embedded game, headless: the arrows at the
// view's edge towards targets outside it (placed, turned, and drawn only for
// what the view does not show), the switch to the docking-zone arrow once the
// objectives are done, the objective text, the time-trial clock, the
// keycaps' direction markers with their mirroring, and the panels inside the
// view of the level benchmark's default flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/DrawnQuads.h"
#include "game/Game_Code.h"
#include "game/HudRun.h"
#include "game/Time_Clock.h"
#include "support/ErrorCapture.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"

using namespace ship_game;
using hud_run::CurrentView;
using hud_run::View;

namespace {

using drawn_quads::ClearDraws;
using drawn_quads::EachQuad;
using drawn_quads::Vert;

// Whether some quad drawn since the draws were cleared is centred on (x, y).
bool QuadCentredAt(double x, double y)
{
    bool found = false;
    EachQuad([&](GRTexture, const Vert* quad) {
        double cx = 0, cy = 0;
        for (size_t k = 0; k < 6; ++k) {
            cx += quad[k].x / 6.0;
            cy += quad[k].y / 6.0;
        }
        found = found || (std::fabs(cx - x) < 1 && std::fabs(cy - y) < 1);
    });
    return found;
}

CInstance* Place(int32_t object, double x, double y)
{
    CInstance* instance = Instance_CreateWithEvents(object, float(x), float(y));
    Access_SetBuiltin(instance, bv::image_speed, 0);
    Access_SetBuiltin(instance, bv::image_index, 0);
    return instance;
}

void SetObjectives(double targets, double hit, double balls, double delivered, double batteries, double charged)
{
    Access_SetGlobalReal(gv::target_count, targets);
    Access_SetGlobalReal(gv::targets_hit, hit);
    Access_SetGlobalReal(gv::ball_count, balls);
    Access_SetGlobalReal(gv::balls_collected, delivered);
    Access_SetGlobalReal(gv::battery_count, batteries);
    Access_SetGlobalReal(gv::batteries_charged, charged);
}

class Hud : public testing::Test {
protected:
    void Run(std::function<bool(int32_t)> hook, const char* mode = "Normal", double zone = 1)
    {
        clock.SetStep(1000);
        ASSERT_EQ(hud_run::Run(folder, std::move(hook), mode, zone), 0) << errors.Take();
        EXPECT_TRUE(errors.Empty()) << errors.Take();
    }

    ManualClock clock;
    ErrorCapture errors;
    TempFolder folder{"hud"};
};

} // namespace

// Targets around the view, given as offsets from its corner in view widths
// and heights: each gets its arrow 60 pixels in from the edge nearest to it,
// turned towards it; one the view partly shows and one already hit get none.
TEST_F(Hud, ArrowsPointFromTheViewEdgeAtTargetsOutsideIt)
{
    struct Case {
        const char* what;
        double fx, fy;      // the target's place: view corner + (fx × w, fy × h)
        double ox, oy;      // ... plus these pixels
        bool hit;
        // Expected arrow: dx, dy as "m" (margin), "M" (size − margin) or the
        // target's offset plus the inside shift; the angle; whether drawn.
        char ax, ay;
        double angle;
        bool drawn;
    } cases[] = {
        {"far left, level with the middle", 0, 0.5, -500, 0, false, 'm', 'i', 90, true},
        {"beyond the top-right corner", 1, 0, 300, -300, false, 'M', 'm', -45, true},
        {"above, within the view's width", 0.4, 0, 0, -400, false, 'i', 'm', 0, true},
        {"beyond the bottom-left corner", 0, 1, -300, 300, false, 'm', 'M', 135, true},
        {"right, level with a third", 1, 0.33, 300, 0, false, 'M', 'i', -90, true},
        {"below, within the view's width", 0.3, 1, 0, 400, false, 'i', 'M', 180, true},
        {"beyond the bottom-right corner", 1, 1, 300, 300, false, 'M', 'M', -135, true},
        {"partly inside the left edge", 0, 0.25, -10, 0, false, 'm', 'i', 90, false},
        {"far left but already hit", 0, 0.5, -900, 0, true, '-', '-', 0, false},
    };
    std::vector<CInstance*> targets;
    View view{};
    bool checked = false;
    Run([&](int32_t frame) {
        if (frame == 2) {
            view = CurrentView();
            for (const Case& c : cases) {
                CInstance* target = Place(Obj::obj_target, view.x + c.fx * view.w + c.ox, view.y + c.fy * view.h + c.oy);
                Access_SetBuiltin(target, bv::image_index, c.hit ? 1 : 0);
                Access_SetReal(target, iv::dx, -1);
                Access_SetReal(target, iv::dy, -1);
                targets.push_back(target);
            }
            SetObjectives(double(targets.size()), 1, 0, 0, 0, 0);
            ClearDraws();
            return true;
        }
        if (frame < 3) return true;
        view = CurrentView();
        for (size_t i = 0; i < targets.size(); ++i) {
            const Case& c = cases[i];
            CInstance* target = targets[i];
            const double tx = Access_Builtin(target, bv::x), ty = Access_Builtin(target, bv::y);
            auto expect = [&](char kind, double size, double offset) {
                return kind == 'm' ? 60 : kind == 'M' ? size - 60 : offset;
            };
            const double dx = Access_Real(target, iv::dx), dy = Access_Real(target, iv::dy);
            if (c.ax == '-') {
                EXPECT_EQ(dx, -1) << c.what << ": no placement for a hit target";
            } else {
                EXPECT_DOUBLE_EQ(dx, expect(c.ax, view.w, tx - view.x + 64)) << c.what;
                EXPECT_DOUBLE_EQ(dy, expect(c.ay, view.h, ty - view.y + 6)) << c.what;
                EXPECT_DOUBLE_EQ(Access_Real(target, iv::angle), c.angle) << c.what;
                EXPECT_DOUBLE_EQ(Access_Real(target, iv::width), 60) << c.what;
                EXPECT_DOUBLE_EQ(Access_Real(target, iv::scale), 0.9) << c.what;
            }
            EXPECT_EQ(QuadCentredAt(view.x + dx, view.y + dy), c.drawn) << c.what;
        }
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

// Once the last objective is done the target arrows go in the same frame and
// the docking zone, far to the right of the start, gets its arrow; the
// objective text follows. A wrecked ship shows no arrows and asks for a key.
TEST_F(Hud, TheDockingArrowTakesOverWhenTheObjectivesAreDone)
{
    CInstance* target = nullptr;
    struct Seen {
        bool targetArrow = false, dockingArrow = false;
        std::string objective;
    } open, done, wrecked;
    double sensorWidth = 0;
    auto look = [&](Seen& seen) {
        const View view = CurrentView();
        seen.targetArrow = QuadCentredAt(view.x + Access_Real(target, iv::dx), view.y + Access_Real(target, iv::dy));
        CInstance* sensor = First(Obj::obj_physics_sensor);
        seen.dockingArrow = QuadCentredAt(view.x + Access_Real(sensor, iv::dx), view.y + Access_Real(sensor, iv::dy));
        seen.objective = Game_ToText(Access_Var(First(Obj::obj_gui), iv::objective));
        ClearDraws();
    };
    Run([&](int32_t frame) {
        switch (frame) {
        case 2: {
            const View view = CurrentView();
            target = Place(Obj::obj_target, view.x - 400, view.y + 300);
            SetObjectives(2, 1, 0, 0, 0, 0);
            ClearDraws();
            return true;
        }
        case 3:
            look(open);
            SetObjectives(2, 2, 0, 0, 0, 0);
            return true;
        case 4:
            look(done);
            sensorWidth = Access_Real(First(Obj::obj_physics_sensor), iv::width);
            Instance_CreateWithEvents(Obj::obj_ship_crashed, 0, 0);
            return true;
        case 5:
            look(wrecked);
            return false;
        default:
            return true;
        }
    });
    EXPECT_TRUE(open.targetArrow);
    EXPECT_FALSE(open.dockingArrow);
    EXPECT_EQ(open.objective, "Fire at and Hit Targets: 1/2");
    EXPECT_FALSE(done.targetArrow);
    EXPECT_TRUE(done.dockingArrow);
    EXPECT_EQ(done.objective, "Navigate to Docking Zone");
    EXPECT_DOUBLE_EQ(sensorWidth, 60);
    EXPECT_FALSE(wrecked.targetArrow);
    EXPECT_FALSE(wrecked.dockingArrow);
    EXPECT_EQ(wrecked.objective, "Press any key to continue");
}

// The objective text by what the level still asks for; a level that asks for
// none of the three keeps the text it had.
TEST_F(Hud, TheObjectiveNamesTheFirstOpenKindWithItsCount)
{
    struct Case {
        double zone;
        double objectives[6];  // targets, hit, balls, delivered, batteries, charged
        const char* text;
    } cases[] = {
        {1, {3, 1, 2, 0, 0, 0}, "Fire at and Hit Targets: 1/3"},
        {1, {0, 0, 2, 1, 4, 0}, "Collect Packeges: 1/2"},
        {1, {0, 0, 0, 0, 4, 3}, "Charge Batteries: 3/4"},
        {1, {0, 1, 0, 0, 0, 0}, "Charge Batteries: 3/4"},  // open, but of no counted kind
        {0, {3, 1, 0, 0, 0, 0}, "Fly Aimlessly"},
    };
    std::vector<std::string> seen;
    Run([&](int32_t frame) {
        if (frame >= 2) {
            if (frame > 2) seen.push_back(Game_ToText(Access_Var(First(Obj::obj_gui), iv::objective)));
            if (seen.size() == std::size(cases)) return false;
            const Case& c = cases[seen.size()];
            Access_SetGlobalReal(gv::zone, c.zone);
            SetObjectives(c.objectives[0], c.objectives[1], c.objectives[2], c.objectives[3], c.objectives[4],
                          c.objectives[5]);
        }
        return true;
    });
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].text) << "case " << i;
}

// The time-trial clock: seconds up to 59, minutes and seconds above (as the
// time scripts write times), hundredths cut; the display shows it in its panel.
TEST_F(Hud, TheClockShowsMinutesPastAMinuteAndCutsHundredths)
{
    struct Case {
        double t;
        const char* text;
    } cases[] = {{5.678, "05.67"}, {59, "59.00"}, {59.5, "0:59.50"}, {60, "1:00.00"}, {605.678, "10:05.67"}, {3725.5, "62:05.50"}};
    std::vector<std::string> seen;
    std::string shown;
    Run(
        [&](int32_t frame) {
            CInstance* gui = First(Obj::obj_gui);
            if (frame == 2) {
                for (const Case& c : cases) {
                    Time_ClockText(gui, gui, c.t);
                    seen.push_back(Game_ToText(Access_Var(gui, iv::time)));
                }
                Access_SetGlobalReal(gv::timer, 75.25);
            }
            if (frame == 3) shown = Game_ToText(Access_Var(gui, iv::time));
            return frame < 3;
        },
        "Time Trial");
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(seen.at(i), cases[i].text) << cases[i].t;
    // The level clock runs on from 75.25 only while the ship moves; held, it stays.
    EXPECT_EQ(shown.substr(0, 4), "1:15");
}

// The keycaps: six of them at the ship's layout places, showing their letters
// for 80 steps; then each cap whose letter drives a thruster has a direction
// marker over it, turned with the ship.
TEST_F(Hud, KeycapsGiveWayToDirectionMarkersThatTurnWithTheShip)
{
    int32_t capsAtStart = -1, lettersAtStart = 0, lettersLater = 0, markers = -1, vectorCaps = 0;
    double markerAngle = 0, markerDirection = 0;
    Run([&](int32_t frame) {
        auto lettersShown = [] {
            int32_t shown = 0;
            for (CInstance* cap : All(Obj::obj_key_grid)) shown += Access_Real(cap, iv::letters) == 1;
            return shown;
        };
        if (frame == 1) {
            capsAtStart = int32_t(All(Obj::obj_key_grid).size());
            lettersAtStart = lettersShown();
            for (CInstance* cap : All(Obj::obj_key_grid)) vectorCaps += Access_Real(cap, iv::vector) == 1;
        }
        if (frame < 90) return true;
        lettersLater = lettersShown();
        markers = int32_t(All(Obj::obj_vector_indicator).size());
        if (CInstance* marker = First(Obj::obj_vector_indicator)) {
            markerDirection = Access_Real(marker, iv::angle);
            markerAngle = Access_Builtin(marker, bv::image_angle);
        }
        return false;
    });
    EXPECT_EQ(capsAtStart, 6);
    EXPECT_EQ(lettersAtStart, 6);
    EXPECT_EQ(lettersLater, 0);
    EXPECT_GT(vectorCaps, 0);
    EXPECT_EQ(markers, vectorCaps);
    // The ship is held at rotation 0, so the marker shows its thruster's push.
    EXPECT_DOUBLE_EQ(markerAngle, markerDirection);
}

// With the layout mirrored, a marker takes its direction mirrored left to
// right one step after it is made, and says so on the debug console.
TEST_F(Hud, AMirroredLayoutMirrorsTheMarkersDirection)
{
    struct Case {
        double angle, mirrored;
    } cases[] = {{0, 180},  {45, 135},  {135, 45}, {180, 0}, {225, 315},
                 {315, 225}, {90, 90}, {270, 270}, {-1, -1}, {360, 360}};
    std::vector<CInstance*> markers;
    std::vector<double> angles;
    std::string said;
    Run([&](int32_t frame) {
        if (frame == 2) {
            Access_SetGlobalReal(gv::control_mirror, 1);
            for (const Case& c : cases) {
                CInstance* marker = Instance_CreateWithEvents(Obj::obj_vector_indicator, 0, 0);
                Access_SetReal(marker, iv::angle, c.angle);
                Access_SetReal(marker, iv::rot, 0);
                Access_SetReal(marker, iv::drawx, 200);
                Access_SetReal(marker, iv::drawy, 200);
                markers.push_back(marker);
            }
        }
        if (frame < 4) return true;
        for (CInstance* marker : markers) angles.push_back(Access_Real(marker, iv::angle));
        said = errors.Take();
        return false;
    });
    ASSERT_EQ(angles.size(), std::size(cases));
    for (size_t i = 0; i < angles.size(); ++i) EXPECT_DOUBLE_EQ(angles[i], cases[i].mirrored) << cases[i].angle;
    EXPECT_NE(said.find("Original: 45\nNew: 135\n"), std::string::npos) << said;
}

namespace {

// Where the quads drawn from a sprite lie: the corners of all of them, drawn
// since the null device's draws were cleared; empty when none.
struct Extent {
    bool found = false;
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
};

Extent DrawnExtent(int32_t sprite)
{
    Extent extent;
    for (const drawn_quads::Rect& quad : drawn_quads::SpriteQuads(sprite)) {
        extent.found = true;
        extent.left = std::min(extent.left, quad.left);
        extent.right = std::max(extent.right, quad.right);
        extent.top = std::min(extent.top, quad.top);
        extent.bottom = std::max(extent.bottom, quad.bottom);
    }
    return extent;
}

int32_t s_flightFrame = 0;
View s_flightView{};
std::vector<std::pair<const char*, Extent>> s_flightExtents;

// The level benchmark's default flight, entered as it enters it after the
// game's first frame; the display's panels are looked at in the fourth frame
// of the level.
void BenchmarkFlightFrame(bool present)
{
    GR_D3D_EndFrame(present);
    ++s_flightFrame;
    if (s_flightFrame > 600) g_PendingRoomChange = kRoomChangeEndGame;
    if (s_flightFrame == 1) {
        StartDefaultFlight("3");
    } else if (First(Obj::obj_gui) != nullptr && First(Obj::obj_ship) != nullptr && s_flightExtents.empty() &&
               s_flightFrame > 4) {
        s_flightView = CurrentView();
        s_flightExtents = {{"objective panel", DrawnExtent(Spr::spr_objective)},
                           {"star grid", DrawnExtent(Spr::spr_star_grid)},
                           {"stars", DrawnExtent(Spr::spr_star_hollow)}};
        g_PendingRoomChange = kRoomChangeEndGame;
    }
    ClearDraws();
}

} // namespace

// `bench_ship_level --fly 3` flies a room whose view the display is laid out
// for: the objective panel and the stars lie inside the view.
TEST_F(Hud, TheBenchmarksDefaultFlightShowsTheDisplayInsideTheView)
{
    clock.SetStep(1000);
    s_flightFrame = 0;
    s_flightExtents.clear();
    ASSERT_EQ(RunEmbedded(BenchmarkFlightFrame, folder), 0) << errors.Take();
    ASSERT_FALSE(s_flightExtents.empty()) << "the flight never showed its display";
    const View& view = s_flightView;
    for (const auto& [what, extent] : s_flightExtents) {
        ASSERT_TRUE(extent.found) << what << " not drawn";
        EXPECT_GE(extent.left, view.x - 0.5) << what;
        EXPECT_GE(extent.top, view.y - 0.5) << what;
        EXPECT_LE(extent.right, view.x + view.w + 0.5) << what << " runs past the view's right edge";
        EXPECT_LE(extent.bottom, view.y + view.h + 0.5) << what;
    }
}
