// The on-screen controls in the embedded game: every ship model's layout
// flies it exactly as its keys do, the sliders give graded commands, the
// fire controls fire, and the layout the player edits is kept in the save
// area and used in the level, unless the file is damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/Ini_Main.h"
#include "data/Save_Area.h"
#include "data/IniFile.h"
#include "game/Game_Access.h"
#include "game/Touch_Common.h"
#include "game/TouchRun.h"
#include "shell/Window_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

void fsl_Object_obj_ui_editor_id_Mouse_4(CInstance* self, CInstance* other);
void fsl_Object_obj_ui_editor_num_Mouse_4(CInstance* self, CInstance* other);

using namespace touch_run;
using ship_game::All;
using ship_game::First;

namespace {

constexpr double kShipX = 1100, kShipY = 480;

const int32_t kModels[] = {Obj::obj_ship1,  Obj::obj_ship2,  Obj::obj_ship3,  Obj::obj_ship4,  Obj::obj_ship5,
                           Obj::obj_ship6,  Obj::obj_ship7,  Obj::obj_ship8,  Obj::obj_ship9,  Obj::obj_ship12,
                           Obj::obj_ship13, Obj::obj_ship15, Obj::obj_ship16, Obj::obj_ship21};

// What one step of a held command does: the command rows and the speeds the
// ship gained in that step.
struct Reading {
    std::vector<double> rows;
    double vx = 0, vy = 0, spin = 0;
};

Reading Read(CInstance* ship)
{
    Reading r;
    for (int32_t t = 0; t < 4; ++t) r.rows.push_back(Access_ItemReal(Access_Global(gv::thrust), t));
    r.vx = Access_Builtin(ship, bv::phy_speed_x);
    r.vy = Access_Builtin(ship, bv::phy_speed_y);
    r.spin = Access_Builtin(ship, bv::phy_angular_velocity);
    return r;
}

// The room point in the middle of a thrust control: a zone's rectangle or a
// sprite button's box.
void Centre(CInstance* control, double& x, double& y)
{
    if (control->object_index == Obj::obj_android_button) {
        const double z = Access_GlobalReal(gv::zoom);
        x = Access_Builtin(control, bv::view_xview) +
            (Access_Real(control, iv::left) + Access_Real(control, iv::right)) / 2 * z;
        y = Access_Builtin(control, bv::view_yview) +
            (Access_Real(control, iv::top) + Access_Real(control, iv::bottom)) / 2 * z;
        return;
    }
    x = (Access_Builtin(control, bv::bbox_left) + Access_Builtin(control, bv::bbox_right)) / 2;
    y = (Access_Builtin(control, bv::bbox_top) + Access_Builtin(control, bv::bbox_bottom)) / 2;
}

std::vector<CInstance*> ThrustControls()
{
    std::vector<CInstance*> controls = All(Obj::obj_android_button);
    for (CInstance* button : All(Obj::obj_digital_button)) controls.push_back(button);
    return controls;
}

class TouchControls : public TouchRun {};

} // namespace

// Every model with its on-screen layout (the control-type models with their
// buttons): each thruster has one control, and holding it, by the mouse or by
// a touch, gives the same command rows and the same push in a step as
// holding the thruster's key.
TEST_F(TouchControls, EachModelsLayoutFliesItAsItsKeysDo)
{
    // A model takes 3 frames to put up its controls, then 12 a control:
    // the key held for 3 steps and let go, then the control the same way.
    constexpr int32_t kSetup = 3, kBlock = 12;
    struct Seen {
        std::string name;
        std::vector<double> tids;
        double lastThruster = 0;
        std::map<double, Reading> byKey, byTouch;
        size_t overlays = 0;
    };
    std::map<int32_t, Seen> seen;
    size_t model = 0;
    int32_t start = 2;
    std::vector<CInstance*> controls;
    CInstance* ship = nullptr;
    auto watch = [&](int32_t frame) {
        if (frame < start) return true;
        if (model >= std::size(kModels)) return false;
        const int32_t object = kModels[model];
        Seen& s = seen[object];
        const int32_t at = frame - start;
        if (at == 0) {
            ship = ReplaceShip(object, kShipX, kShipY);
            if (ship == nullptr) return false;
        }
        if (at == kSetup) {
            controls = ThrustControls();
            for (CInstance* c : controls) s.tids.push_back(Access_Real(c, iv::tid));
            s.name = Object_GetName(object);
            s.lastThruster = Access_Real(ship, iv::thrusterCount);
            s.overlays = All(Obj::obj_android_overlay).size();
        }
        if (at >= kSetup) {
            const int32_t c = (at - kSetup) / kBlock, b = (at - kSetup) % kBlock;
            if (c >= int32_t(controls.size())) {
                ++model;
                start = frame + 1;
                HoldStill(ship, kShipX, kShipY);
                return true;
            }
            CInstance* control = controls[size_t(c)];
            const double tid = Access_Real(control, iv::tid);
            const int32_t device = c % 8;
            const int32_t key = Game_ToText(Access_Cell(Access_Var(ship, iv::thrustProp), int32_t(tid), 0))[0];
            if (b == 0) IO_KeyDown(key, 0, false);
            if (b == 3) {
                s.byKey[tid] = Read(ship);
                IO_KeyUp(key, 0);
            }
            if (b == 6) {
                double x = 0, y = 0;
                Centre(control, x, y);
                Press(device, x, y);
            }
            if (b == 9) {
                s.byTouch[tid] = Read(ship);
                Release(device);
            }
        }
        HoldStill(ship, kShipX, kShipY);
        return true;
    };
    ASSERT_EQ(Run(nullptr, watch, 2000), 0) << errors.Take();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    ASSERT_EQ(seen.size(), std::size(kModels));
    for (const auto& [object, s] : seen) {
        const std::string& name = s.name;
        const bool typed = object == Obj::obj_ship8 || object == Obj::obj_ship9 || object == Obj::obj_ship12 ||
                           object == Obj::obj_ship13;
        EXPECT_EQ(s.overlays, typed ? 0u : 1u) << name;
        std::vector<double> tids = s.tids, every;
        std::sort(tids.begin(), tids.end());
        for (int32_t t = 0; t <= int32_t(s.lastThruster); ++t) every.push_back(t);
        EXPECT_EQ(tids, every) << name << ": one control per thruster";
        for (const auto& [tid, key] : s.byKey) {
            const std::string at = name + " thruster " + std::to_string(int32_t(tid));
            ASSERT_TRUE(s.byTouch.count(tid)) << at;
            const Reading& touch = s.byTouch.at(tid);
            std::vector<double> alone(4, 0);
            alone[size_t(tid)] = 1;
            EXPECT_EQ(key.rows, alone) << at << ": the key drives its thruster alone";
            EXPECT_EQ(touch.rows, key.rows) << at;
            EXPECT_NEAR(touch.vx, key.vx, 1e-9) << at;
            EXPECT_NEAR(touch.vy, key.vy, 1e-9) << at;
            EXPECT_NEAR(touch.spin, key.spin, 1e-9) << at;
            EXPECT_GT(std::fabs(key.vx) + std::fabs(key.vy) + std::fabs(key.spin), 0) << at << ": it pushes";
        }
    }
}

// A button held by one touch stays held while a second touch comes and goes
// elsewhere, follows the touch that took it last, and is let go only by that
// touch's release, wherever it happens; a button never held leaves the
// command the keyboard wrote.
TEST_F(TouchControls, AButtonFollowsTheTouchThatHoldsIt)
{
    std::vector<std::string> log;
    CInstance* ship = nullptr;
    CInstance* left = nullptr;
    auto command = [](int32_t t) { return Access_ItemReal(Access_Global(gv::thrust), t); };
    auto watch = [&](int32_t frame) {
        switch (frame) {
        case 2:
            ship = ReplaceShip(Obj::obj_ship1, kShipX, kShipY);
            break;
        case 5: {
            for (CInstance* zone : All(Obj::obj_android_button))
                if (Access_Real(zone, iv::tid) == 0) left = zone;
            if (left == nullptr) return false;
            double x = 0, y = 0;
            Centre(left, x, y);
            Press(1, x, y);
            break;
        }
        case 7: {
            double x = 0, y = 0;
            Centre(left, x, y);
            Press(2, x + 40, y);  // device 2 takes it over
            break;
        }
        case 9:
            log.push_back("held by " + std::to_string(int32_t(Access_Real(left, iv::mouse_device))));
            Release(1);  // no longer the holder: nothing happens
            break;
        case 11:
            log.push_back("after device 1 let go: " + std::to_string(command(0)));
            Point(2, kShipX, 100);  // the holder moves off the button and lets go there
            break;
        case 12:
            Release(2);
            break;
        case 14:
            log.push_back("after device 2 let go: " + std::to_string(command(0)));
            IO_KeyDown('D', 0, false);  // thruster 1's key, its zone never held
            break;
        case 16:
            log.push_back("key on the untouched zone: " + std::to_string(command(1)));
            IO_KeyUp('D', 0);
            return false;
        }
        if (ship != nullptr) HoldStill(ship, kShipX, kShipY);
        return true;
    };
    ASSERT_EQ(Run(nullptr, watch, 100), 0) << errors.Take();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    const std::vector<std::string> expected = {"held by 2", "after device 1 let go: 1.000000",
                                               "after device 2 let go: 0.000000",
                                               "key on the untouched zone: 1.000000"};
    EXPECT_EQ(log, expected);
}

// The sliders of obj_ship8: a one-way slider turns its knob's deflection past
// the dead zone into a graded command, snaps to full at the end stop, and
// springs back to 0 on release; a two-way slider drives its thruster both
// ways.
TEST_F(TouchControls, SlidersSetGradedThrust)
{
    struct Case {
        double controlsType;
        int32_t object;  // the slider to drag
        double tid;
        double drag;     // room pixels along the slider from its anchor
    };
    const Case cases[] = {
        {2, Obj::obj_slider_hor, 0, 250},  {2, Obj::obj_slider_hor, 0, 500},
        {2, Obj::obj_slider_hor, 0, 20},   {1, Obj::obj_slider_combined_hor, 3, -300},
        {1, Obj::obj_slider_combined_vert, 0, 200},
    };
    for (const Case& c : cases) {
        const std::string at = "slider " + std::to_string(c.object) + " drag " + std::to_string(int32_t(c.drag));
        double held = -9, expected = -9, released = -9;
        CInstance* ship = nullptr;
        CInstance* slider = nullptr;
        const int32_t device = c.drag == 500 ? 0 : 3;
        auto watch = [&](int32_t frame) {
            if (frame == 2) ship = ReplaceShip(Obj::obj_ship8, kShipX, kShipY);
            if (frame == 5) {
                for (CInstance* s : All(c.object))
                    if (s->object_index == c.object && Access_Real(s, iv::tid) == c.tid) slider = s;
                if (slider == nullptr) return false;
                // Grabbed a little inside the anchor's end of the track.
                const bool across = Game_ToText(Access_Var(slider, iv::dir))[0] == 'x';
                const double x = Access_Builtin(slider, bv::x), y = Access_Builtin(slider, bv::y);
                Press(device, across ? x + 8 : x + 40, across ? y - 40 : y - 8);
            }
            if (frame == 7) {
                const bool across = Game_ToText(Access_Var(slider, iv::dir))[0] == 'x';
                const double x = Access_Builtin(slider, bv::x), y = Access_Builtin(slider, bv::y);
                Point(device, across ? x + c.drag : x + 40, across ? y - 40 : y - c.drag);
            }
            if (frame == 10) {
                held = Access_ItemReal(Access_Global(gv::thrust), int32_t(c.tid));
                // What the knob's place gives, from where the device really is.
                const bool across = Game_ToText(Access_Var(slider, iv::dir))[0] == 'x';
                const double d = across ? Window_MouseRoomX(device) - Access_Builtin(slider, bv::x)
                                        : -(Window_MouseRoomY(device) - Access_Builtin(slider, bv::y));
                const double sign = d < 0 ? -1 : 1;
                expected = std::fabs(d) <= 30 ? 0 : std::fabs(d) > 482 ? sign : sign * (std::fabs(d) - 30) / 452;
                Release(device);
            }
            if (frame == 12) {
                released = Access_ItemReal(Access_Global(gv::thrust), int32_t(c.tid));
                return false;
            }
            if (ship != nullptr) HoldStill(ship, kShipX, kShipY);
            return true;
        };
        ASSERT_EQ(Run([&] { Access_SetGlobalReal(gv::controls_type, c.controlsType); }, watch, 100), 0)
            << at << errors.Take();
        EXPECT_TRUE(errors.Empty()) << at << errors.Take();
        EXPECT_NEAR(held, expected, 1e-9) << at;
        if (c.drag == 250 || c.drag == -300 || c.drag == 200) {
            EXPECT_GT(std::fabs(held), 0.3) << at << ": graded";
            EXPECT_LT(std::fabs(held), 0.7) << at << ": graded";
        }
        if (c.drag < 0) {
            EXPECT_LT(held, 0) << at << ": the other way";
        }
        if (c.drag == 500) {
            EXPECT_EQ(held, 1) << at << ": the end stop";
        }
        if (c.drag == 20) {
            EXPECT_EQ(held, 0) << at << ": the dead zone";
        }
        EXPECT_EQ(released, 0) << at << ": springs back";
    }
}

// The fire controls a gun and an energizer put up: a tap on the play area
// fires the energizer and the fixed gun, a tap on the bottom strip fires
// neither, a fixed gun tapped again before it has reloaded does not fire,
// and an aimed gun fires when its drag ends.
TEST_F(TouchControls, FireControlsFire)
{
    std::vector<std::string> log;
    CInstance* ship = nullptr;
    CInstance* gun = nullptr;
    CInstance* energizer = nullptr;
    // The energizer's bolt lasts while a battery is in reach; a shot of it
    // shows as its reshaping alarm, set to 3 steps.
    auto state = [&](const char* what) {
        log.push_back(std::string(what) + ": bullets " + std::to_string(All(Obj::obj_bullet).size()) +
                      ", energizer alarm " + std::to_string(Instance_GetAlarm(energizer, 0)));
    };
    auto viewPoint = [&](double lx, double ly, double& x, double& y) {
        const double z = Access_GlobalReal(gv::zoom);
        x = Access_Builtin(ship, bv::view_xview) + lx * z;
        y = Access_Builtin(ship, bv::view_yview) + ly * z;
    };
    double x = 0, y = 0;
    auto watch = [&](int32_t frame) {
        switch (frame) {
        case 2:
            ship = ReplaceShip(Obj::obj_ship3, kShipX, kShipY);
            break;
        case 3:
            gun = Ship_Create(kShipX, kShipY, Obj::obj_gun);
            energizer = Ship_Create(kShipX, kShipY, Obj::obj_energizer);
            if (gun == nullptr || energizer == nullptr) return false;
            Access_SetReal(gun, iv::fixed, 1);
            log.push_back("controls " + std::to_string(All(Obj::obj_fire_gun).size()) + " " +
                          std::to_string(All(Obj::obj_fire_energizer).size()));
            break;
        case 5:
            viewPoint(600, 1300, x, y);  // the bottom strip
            Press(2, x, y);
            break;
        case 6:
            state("strip");
            Release(2);
            break;
        case 8:
            viewPoint(600, 500, x, y);
            Press(4, x, y);
            break;
        case 9:
            state("play area");
            Release(4);
            break;
        case 11:
            Press(4, x, y);
            break;
        case 12:
            state("again before reloading");
            Release(4);
            Access_SetReal(gun, iv::fixed, 0);
            break;
        case 14:
            Press(5, x, y);
            break;
        case 16:
            Point(5, x + 100, y + 60);
            break;
        case 18:
            state("aimed, dragging");
            Release(5);
            break;
        case 19:
            state("aimed, let go");
            return false;
        }
        if (ship != nullptr) HoldStill(ship, kShipX, kShipY);
        return true;
    };
    ASSERT_EQ(Run(nullptr, watch, 100), 0) << errors.Take();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    const std::vector<std::string> expected = {"controls 1 1",
                                               "strip: bullets 0, energizer alarm -1",
                                               "play area: bullets 1, energizer alarm 3",
                                               "again before reloading: bullets 1, energizer alarm 3",
                                               "aimed, dragging: bullets 1, energizer alarm 0",
                                               "aimed, let go: bullets 2, energizer alarm -1"};
    EXPECT_EQ(log, expected);
}

namespace {

constexpr int32_t kBackspace = 8, kEnter = 13, kPlus = 107, kMinus = 109;

// The layout editor's instances.
CInstance* IdButton(double num)
{
    for (CInstance* button : All(Obj::obj_ui_editor_id))
        if (Access_Real(button, iv::num) == num) return button;
    return nullptr;
}

CInstance* NumberField(const char* axis)
{
    for (CInstance* field : All(Obj::obj_ui_editor_num))
        if (std::string(Game_ToText(Access_Var(field, iv::axis))) == axis) return field;
    return nullptr;
}

// What the layout file holds for a control's axis; "none" when the key is missing.
std::string Stored(int32_t control, const char* axis)
{
    Ini_Open(kTouchLayoutFile);
    const IniKey* key = Ini_Current()->FindKey(std::to_string(control).c_str(), axis);
    std::string value = key != nullptr ? std::to_string(Ini_ReadReal(std::to_string(control).c_str(), axis, 0)) : "none";
    Ini_Close();
    return value;
}

// One entry typed into a field of the editor: the control selected by its id
// button, a press on the field, the keys one a frame, then Enter.
struct Entry {
    int32_t control;
    const char* axis;
    std::vector<int32_t> keys;
};

} // namespace

// The layout editor: an id button selects a control and shows its stored
// place; a field takes top-row digits with a left-to-right plus and minus on
// the numpad and writes the result for that control at Enter. Run again (a
// restart), the level puts the edited control where the player put it, and
// the others where the model puts them.
TEST_F(TouchControls, AnEditedLayoutIsKeptAndUsedInTheLevel)
{
    const Entry entries[] = {
        {3, "x", {'4', '0'}},                              // 40; no y written
        {1, "x", {'1', '0', '0', kPlus, '2', '0'}},        // 120
        {4, "x", {'1', '0', '0', kMinus, '3', '0', kMinus, '2', '0'}},  // 50
        {5, "x", {kMinus, '3', '0'}},                      // -30
        {6, "x", {'5', '0', kBackspace}},                  // 5
        {7, "y", {'1', '0', '0', kMinus, '3', '0', kBackspace}},  // 70: the pending minus first
        {8, "x", {}},                                      // 0
        {2, "x", {'7', '0', '0'}},
        {2, "y", {'3', '0', '0'}},
    };
    std::vector<std::string> log;
    size_t entry = 0;
    int32_t key = -1;  // the entry's key being typed, -1 before the field is pressed
    bool down = false;
    auto editor = [&](int32_t frame) {
        if (frame == 1) {
            log.push_back("buttons " + std::to_string(All(Obj::obj_ui_editor_id).size()) + ", fields " +
                          std::to_string(All(Obj::obj_ui_editor_num).size()));
        }
        if (frame < 2) return true;
        if (entry >= std::size(entries)) {
            CInstance* button = IdButton(2);
            fsl_Object_obj_ui_editor_id_Mouse_4(button, button);
            log.push_back("control 2 shows " + std::to_string(Access_GlobalReal(gv::gx)) + ", " +
                          std::to_string(Access_GlobalReal(gv::gy)));
            return false;
        }
        const Entry& e = entries[entry];
        const int32_t count = int32_t(e.keys.size());
        if (down) {
            IO_KeyUp(key < count ? e.keys[size_t(key)] : kEnter, 0);
            down = false;
            if (key == count) {
                log.push_back(std::to_string(e.control) + e.axis + " " + Stored(e.control, e.axis));
                if (e.control == 3) log.push_back("3y " + Stored(3, "y"));
                ++entry;
                key = -1;
            } else {
                ++key;
            }
            return true;
        }
        if (key < 0) {
            CInstance* button = IdButton(e.control);
            CInstance* field = NumberField(e.axis);
            if (button == nullptr || field == nullptr) return false;
            fsl_Object_obj_ui_editor_id_Mouse_4(button, button);
            if (e.control == 3) {
                log.push_back("control 3 shows " + std::to_string(Access_GlobalReal(gv::gx)) + ", " +
                              std::to_string(Access_GlobalReal(gv::gy)));
            }
            fsl_Object_obj_ui_editor_num_Mouse_4(field, field);
            key = 0;
            return true;
        }
        IO_KeyDown(key < count ? e.keys[size_t(key)] : kEnter, 0, false);
        down = true;
        return true;
    };
    ASSERT_EQ(Run(nullptr, editor, 400, "rm_ui_editor"), 0) << errors.Take();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    const std::vector<std::string> expected = {
        "buttons 10, fields 2", "control 3 shows 0.000000, 0.000000", "3x 40.000000", "3y none",
        "1x 120.000000",        "4x 50.000000",  "5x -30.000000",  "6x 5.000000", "7y 70.000000",
        "8x 0.000000",          "2x 700.000000", "2y 300.000000", "control 2 shows 700.000000, 300.000000"};
    EXPECT_EQ(log, expected);

    // The restart: obj_ship8's buttons with the player's layout on.
    std::map<double, std::pair<double, double>> places;
    double pressed = -1;
    CInstance* ship = nullptr;
    auto level = [&](int32_t frame) {
        if (frame == 2) ship = ReplaceShip(Obj::obj_ship8, kShipX, kShipY);
        if (frame == 5) {
            for (CInstance* button : All(Obj::obj_digital_button))
                places[Access_Real(button, iv::tid)] = {Access_Real(button, iv::drawx), Access_Real(button, iv::drawy)};
            for (CInstance* button : All(Obj::obj_digital_button))
                if (Access_Real(button, iv::tid) == 2) {
                    double x = 0, y = 0;
                    Centre(button, x, y);
                    Press(6, x, y);
                }
        }
        if (frame == 7) {
            pressed = Access_ItemReal(Access_Global(gv::thrust), 2);
            return false;
        }
        if (ship != nullptr) HoldStill(ship, kShipX, kShipY);
        return true;
    };
    ASSERT_EQ(Run([] { Access_SetGlobalReal(gv::UIeditorslider, 1); }, level, 100), 0) << errors.Take();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    using Place = std::pair<double, double>;
    EXPECT_EQ(places[2], Place(700, 300)) << "the edited control";
    EXPECT_EQ(places[0], Place(2432, 32)) << "a control the player never placed";
    EXPECT_EQ(places[3], Place(40, 0)) << "a control placed in x only";
    EXPECT_EQ(pressed, 1) << "the button works where the player put it";
}

// A layout file that is not one (a line of noise, a place that is no number)
// leaves every control where its model puts it, and says so once on the
// debug console, however many steps the controls reread it.
TEST_F(TouchControls, ADamagedLayoutFileLeavesTheModelsLayout)
{
    const char* damaged[] = {"[2]\r\nx=700\r\n\x01\x02garbage\r\n", "[2]\r\nx=seven\r\ny=3\r\n", "[2\r\nx=1\r\n"};
    for (const char* text : damaged) {
        std::map<double, std::pair<double, double>> places;
        CInstance* ship = nullptr;
        auto level = [&](int32_t frame) {
            if (frame == 2) ship = ReplaceShip(Obj::obj_ship8, kShipX, kShipY);
            if (frame == 20) {
                for (CInstance* button : All(Obj::obj_digital_button))
                    places[Access_Real(button, iv::tid)] = {Access_Real(button, iv::drawx),
                                                            Access_Real(button, iv::drawy)};
                return false;
            }
            if (ship != nullptr) HoldStill(ship, kShipX, kShipY);
            return true;
        };
        auto before = [text] {
            Access_SetGlobalReal(gv::UIeditorslider, 1);
            std::string path;
            ASSERT_TRUE(SaveArea_ResolveWrite(kTouchLayoutFile, &path));
            std::ofstream(path, std::ios::binary) << text;
        };
        const size_t start = debug.Text().size();
        ASSERT_EQ(Run(before, level, 100), 0) << errors.Take();
        EXPECT_TRUE(errors.Empty()) << errors.Take();
        using Place = std::pair<double, double>;
        EXPECT_EQ(places[2], Place(1568, 32)) << text;
        EXPECT_EQ(places[0], Place(2432, 32)) << text;
        const std::string said = debug.Text().substr(start);
        size_t lines = 0;
        for (size_t at = said.find("Control layout file"); at != std::string::npos;
             at = said.find("Control layout file", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << text << "\n" << said;
    }
}

// A mirrored layout turns the zones left to right: obj_ship1's zone of
// thruster 0 (0 to 1280) lies at 1280 to 2560, its marker at 1920, and the
// overlay's picture is flipped.
TEST_F(TouchControls, AMirroredLayoutTurnsTheZones)
{
    double left = -1, right = -1, marker = -1, overlay = 0;
    auto watch = [&](int32_t frame) {
        if (frame == 2) ReplaceShip(Obj::obj_ship1, kShipX, kShipY);
        if (frame < 5) return true;
        for (CInstance* zone : All(Obj::obj_android_button))
            if (Access_Real(zone, iv::tid) == 0) {
                left = Access_Real(zone, iv::left);
                right = Access_Real(zone, iv::right);
            }
        for (CInstance* indicator : All(Obj::obj_vector_indicator))
            if (Access_Real(indicator, iv::drawx) > 1280) marker = Access_Real(indicator, iv::drawx);
        if (CInstance* picture = First(Obj::obj_android_overlay)) overlay = Access_Real(picture, iv::mirror);
        return false;
    };
    // The markers report their mirrored angles as debug messages, which the
    // error capture collects too: the run's exit code is what tells here.
    ASSERT_EQ(Run([] { Access_SetGlobalReal(gv::control_mirror, 1); }, watch, 100), 0) << errors.Take();
    EXPECT_EQ(left, 1280);
    EXPECT_EQ(right, 2560);
    EXPECT_EQ(marker, 1920);
    EXPECT_EQ(overlay, -1);
}
