/*
 * Puts up the touch controls of a ship and turns fingers into thruster commands.
 * Touch_PutUpControls finds the ship's object index in one of two tables, makes each control
 * through MakeControl and then writes its place into it: a rectangle for the overlay buttons,
 * drawx and drawy for the anchored controls. Touch_PlaceAnchor turns such an anchor into a room
 * position from the current view and zoom, after giving the layout file a chance to change it.
 * Touch_ButtonStep follows one finger per button and writes the button's throttle into the global
 * thrust array at index tid. The remembered text of a damaged layout file is the one state kept
 * here between calls.
 */
#include "game/Touch_Common.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "code/Game_LinkRecord.h"
#include "data/IniFile.h"
#include "data/Ini_Main.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"

namespace {

constexpr double kLeftButton = 1;
constexpr double kOsWindows = 0;

// An edge of a touch zone: a layout number, or one of the shared strip edges.
constexpr double kUiLeft = -1, kUiTop = -2, kUiTop2 = -3;

// The named edges are negative markers compared exactly, so a zone can't use -1, -2 or -3 as a
// real coordinate. The global is read at the moment of the call: a button keeps the edge it was
// given when made, even if ui_left or ui_top changes later.
double Edge(double edge)
{
    if (edge == kUiLeft) return Access_GlobalReal(gv::ui_left);
    if (edge == kUiTop) return Access_GlobalReal(gv::ui_top);
    if (edge == kUiTop2) return Access_GlobalReal(gv::ui_top2);
    return edge;
}

// The overlay layouts: one zone per thruster, in the order they are made.
struct Zone {
    // The fields run left, right, top, bottom, while Touch_In and Touch_ButtonStep take left, top,
    // right, bottom. Copying a row straight into such a call would swap right and top.
    int32_t thruster;
    double left, right, top, bottom;
};
constexpr double L = kUiLeft, T = kUiTop, T2 = kUiTop2;
// Read as thruster, left, right, top, bottom: {0, 0, 1280, T, 1440} gives thruster 0 the left half
// of a 2560 wide layout, from ui_top down to 1440.
constexpr Zone kZones1[] = {{0, 0, 1280, T, 1440}, {1, 1280, 2560, T, 1440}};
constexpr Zone kZones2[] = {{0, 0, 2560, T, 1440}};
constexpr Zone kZones3[] = {{0, L, 2560, T2, 1024}, {1, L, 2560, 1024, 1440}, {2, 0, 416, T, 1440}, {3, 416, L, T, 1440}};
constexpr Zone kZones4[] = {{0, 0, 416, T, 1440}, {1, L, 2560, T2, 1440}, {2, 416, L, T, 1440}};
constexpr Zone kZones5[] = {{2, 0, 830, T, 1440}, {0, 830, 1730, T, 1440}, {1, 1730, 2560, T, 1440}};
constexpr Zone kZones6[] = {{1, L, 2560, T2, 1024}, {3, L, 2560, 1024, 1440}, {0, 0, 416, T, 1440}, {2, 416, L, T, 1440}};
constexpr Zone kZones7[] = {{1, L, 2560, T2, 1024}, {3, L, 2560, 1024, 1440}, {2, 0, 416, T, 1440}, {0, 416, L, T, 1440}};
constexpr Zone kZones15[] = {{1, L, 2560, T2, 1024}, {2, L, 2560, 1024, 1440}, {0, 0, 416, T, 1440}, {3, 416, L, T, 1440}};
constexpr Zone kZones16[] = {{2, 0, 830, T, 1440}, {1, 830, 1730, T, 1440}, {0, 1730, 2560, T, 1440}};
constexpr Zone kZones21[] = {{1, 0, 416, T, 1440}, {0, 416, L, T, 1440}, {2, L, 2560, T2, 1440}};

// Pairs a model with its zones. The span only points at the array, so the zone arrays must have
// static storage, as the constexpr ones above do.
struct OverlayLayout {
    int32_t model;
    std::span<const Zone> zones;
};
const OverlayLayout kOverlayLayouts[] = {
    {Obj::obj_ship1, kZones1},   {Obj::obj_ship2, kZones2},   {Obj::obj_ship3, kZones3},
    {Obj::obj_ship4, kZones4},   {Obj::obj_ship5, kZones5},   {Obj::obj_ship6, kZones6},
    {Obj::obj_ship7, kZones7},   {Obj::obj_ship15, kZones15}, {Obj::obj_ship16, kZones16},
    {Obj::obj_ship21, kZones21},
};

// The control-type layouts: anchored controls, one set per controls_type.
struct Anchored {
    int32_t object;
    int32_t thruster;
    // Handed to sliderProp unchanged, so it has to agree with the object of the row: in the tables
    // below the combined sliders have 2, the buttons and plain sliders 1.
    int32_t ways;  // sliderProp's second argument: 2 for a two-way control
    // Layout units before zoom: drawx counts from the left edge of the view, drawy upwards from
    // its bottom edge.
    double drawx, drawy;
};
constexpr int32_t kButton = Obj::obj_digital_button, kSlider = Obj::obj_slider_hor,
                  kTwoWayHor = Obj::obj_slider_combined_hor, kTwoWayVert = Obj::obj_slider_combined_vert;
constexpr Anchored kButtons8[] = {{kButton, 0, 1, 2432, 32}, {kButton, 1, 1, 128, 32}, {kButton, 2, 1, 1568, 32},
                                  {kButton, 3, 1, 992, 32}};
// Two controls cover this model here: the rows name thrusters 3 and 0 only, each with a two-way
// control, where the button and slider sets have one control for each of the four thrusters.
constexpr Anchored kTwoWay8[] = {{kTwoWayHor, 3, 2, 1984, 32}, {kTwoWayVert, 0, 2, 32, 640}};
constexpr Anchored kSliders8[] = {{kSlider, 1, 1, 64, 32}, {kSlider, 0, 1, 704, 32}, {kSlider, 2, 1, 1344, 32},
                                  {kSlider, 3, 1, 1984, 32}};
constexpr Anchored kButtons9[] = {{kButton, 1, 1, 896, 32}, {kButton, 0, 1, 1472, 260}, {kButton, 2, 1, 1088, 260},
                                  {kButton, 3, 1, 1664, 32}};
constexpr Anchored kTwoWay9[] = {{kTwoWayHor, 3, 2, 1984, 64}, {kTwoWayHor, 0, 2, 576, 64}};
constexpr Anchored kSliders9[] = {{kSlider, 2, 1, 64, 32}, {kSlider, 3, 1, 704, 32}, {kSlider, 0, 1, 1344, 32},
                                  {kSlider, 1, 1, 1984, 32}};
constexpr Anchored kButtons12[] = {{kButton, 0, 1, 704, 32}, {kButton, 1, 1, 1856, 32}, {kButton, 3, 1, 2432, 32},
                                   {kButton, 2, 1, 128, 32}};
// A mixed set: thrusters 0 and 2 keep one-way sliders and only thruster 1 gets a two-way one, so
// thruster 3 has no row of its own.
constexpr Anchored kTwoWay12[] = {{kSlider, 0, 1, 64, 32}, {kTwoWayHor, 1, 2, 1984, 32}, {kSlider, 2, 1, 704, 32}};
constexpr Anchored kSliders12[] = {{kSlider, 0, 1, 64, 0}, {kSlider, 1, 1, 704, 0}, {kSlider, 3, 1, 1344, 0},
                                   {kSlider, 2, 1, 1984, 0}};
// obj_ship13 has thrusters 0 and 1 only, each pushing one way: one-way
// sliders for both, at the places obj_ship8's sets give its sliders.
constexpr Anchored kButtons13[] = {{kButton, 0, 1, 2432, 32}, {kButton, 1, 1, 128, 32}};
constexpr Anchored kTwoWay13[] = {{kSlider, 1, 1, 64, 32}, {kSlider, 0, 1, 1984, 32}};
constexpr Anchored kSliders13[] = {{kSlider, 1, 1, 64, 32}, {kSlider, 0, 1, 704, 32}};

struct TypedLayout {
    int32_t model;
    // The position in the array is the controls_type value itself, so reordering the sets changes
    // which controls a player's saved setting brings up.
    std::span<const Anchored> sets[3];  // by controls_type 0, 1, 2
};
const TypedLayout kTypedLayouts[] = {
    {Obj::obj_ship8, {kButtons8, kTwoWay8, kSliders8}},
    {Obj::obj_ship9, {kButtons9, kTwoWay9, kSliders9}},
    {Obj::obj_ship12, {kButtons12, kTwoWay12, kSliders12}},
    {Obj::obj_ship13, {kButtons13, kTwoWay13, kSliders13}},
};

// A control made at (0, 0) and bound to thruster t of the ship with
// sliderProp(t, ways), run with the control as self and the ship as other.
CInstance* MakeControl(CInstance* ship, int32_t object, int32_t thruster, int32_t ways)
{
    // Creation can fail, and then nothing is bound and null goes back; callers skip that control
    // and go on with the next.
    CInstance* control = Ship_Create(0, 0, object);
    if (control == nullptr) return nullptr;
    RValue t, n, ignored;
    RValue_SetReal(&t, thruster);
    RValue_SetReal(&n, ways);
    // The result slot must hold a valid value before the script writes to it, and is released
    // afterwards because the script may leave something in it that owns memory. The two arguments
    // are plain reals and need no release.
    RValue_SetUndefined(&ignored);
    RValue* args[] = {&t, &n};
    fsl_Script_sliderProp(control, ship, &ignored, 2, args);
    RValue_Release(&ignored);
    return control;
}

// A number as the layout file holds one: optional spaces and quotes around a
// finite decimal.
bool LayoutNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '"')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '"')) text.remove_suffix(1);
    if (text.empty() || text.size() > 64) return false;
    // A string_view has no terminating zero, which strtod needs to know where to stop, hence the
    // copy; the length limit above keeps it small.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The whole text must be consumed, so "12.5" passes and "12abc" fails because strtod stops at
    // the a. Words such as "inf" and "nan" are consumed whole, and isfinite turns them away.
    return end == copy.c_str() + copy.size() && std::isfinite(value);
}

// Why the layout file's text cannot be used ("" when it can): every line
// blank, a comment, a closed section or a key, and every place a number.
std::string LayoutDamage(std::string_view rest)
{
    int32_t line = 0;
    while (!rest.empty()) {
        // Counted before blank and comment lines are skipped, so the number in the message is the
        // one a text editor shows.
        ++line;
        const size_t end = rest.find('\n');
        std::string_view whole = rest.substr(0, end);
        // A last line without a newline takes all that remains; otherwise the newline is removed
        // too, so the text gets shorter on each pass and the loop ends.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        while (!whole.empty() && (whole.back() == '\r' || whole.back() == ' ' || whole.back() == '\t'))
            whole.remove_suffix(1);
        while (!whole.empty() && (whole.front() == ' ' || whole.front() == '\t')) whole.remove_prefix(1);
        if (whole.empty() || whole.front() == ';' || whole.front() == '#') continue;
        if (whole.front() == '[') {
            // Trailing blanks and the carriage return are already gone, so "[3]" followed by
            // spaces passes, while "[3" or "[3] x" is damage.
            if (whole.back() != ']') return "line " + std::to_string(line) + " opens a section it does not close";
            continue;
        }
        const size_t equals = whole.find('=');
        if (equals == std::string_view::npos) return "line " + std::to_string(line) + " is neither a section nor a key";
        std::string_view key = whole.substr(0, equals);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
        // Only the keys spelled exactly x and y are checked, and the first equals sign ends the
        // key. The line x = "640" gives the key x and the number 640; a different key may hold
        // whatever it likes.
        if ((key == "x" || key == "y") && !LayoutNumber(whole.substr(equals + 1)))
            return "line " + std::to_string(line) + " gives a place that is not a number";
    }
    return "";
}

// The text of the layout file last found damaged: it is reported once, not
// at every begin step of every control.
std::string s_reportedDamage;

} // namespace

// The builtin answers with a real, so above 0.5 counts as true; the next two queries and Touch_In
// read theirs the same way. This one holds for a new press, Touch_Held for as long as the finger
// is down, Touch_Released for its lifting.
bool Touch_Pressed(CInstance* self, CInstance* other, int32_t device)
{
    return Access_Call(self, other, bf::device_mouse_check_button_pressed, {double(device), kLeftButton}) > 0.5;
}

bool Touch_Held(CInstance* self, CInstance* other, int32_t device)
{
    return Access_Call(self, other, bf::device_mouse_check_button, {double(device), kLeftButton}) > 0.5;
}

bool Touch_Released(CInstance* self, CInstance* other, int32_t device)
{
    return Access_Call(self, other, bf::device_mouse_check_button_released, {double(device), kLeftButton}) > 0.5;
}

double Touch_X(CInstance* self, CInstance* other, int32_t device)
{
    return Access_Call(self, other, bf::device_mouse_x, {double(device)});
}

double Touch_Y(CInstance* self, CInstance* other, int32_t device)
{
    return Access_Call(self, other, bf::device_mouse_y, {double(device)});
}

// Tests the finger's current position only, whether or not it is down; callers combine it with a
// press test, as Touch_ButtonStep does. The edges must be in the same coordinates that
// device_mouse_x and device_mouse_y give.
bool Touch_In(CInstance* self, CInstance* other, int32_t device, double left, double top, double right, double bottom)
{
    return Access_Call(self, other, bf::point_in_rectangle,
                       {Touch_X(self, other, device), Touch_Y(self, other, device), left, top, right, bottom}) > 0.5;
}

// Grows the instance's own bounding box by margin on all four sides, so a box from 100 to 200 with
// margin 20 takes touches from 80 to 220. A negative margin shrinks it. The box is read on each
// call and so follows an instance that moves or is scaled.
bool Touch_InBox(CInstance* self, CInstance* other, int32_t device, double margin)
{
    return Touch_In(self, other, device, Access_Builtin(self, bv::bbox_left) - margin,
                    Access_Builtin(self, bv::bbox_top) - margin, Access_Builtin(self, bv::bbox_right) + margin,
                    Access_Builtin(self, bv::bbox_bottom) + margin);
}

void Touch_Pulse(CInstance* self, CInstance* other, double length, double kind)
{
    Access_Call(self, other, bf::extension_stubfunc_real, {length, kind});
}

bool Touch_VibrationOn()
{
    return Access_Above(Access_GlobalReal(gv::controls_vibration), 0.5);
}

// Lets the layout file replace the control's place, in three gates: the UIeditorslider global must
// be 1, the whole file must pass LayoutDamage, and it must have a section named after this
// control's tid. If one of them fails, drawx and drawy stay as they were.
void Touch_ReloadLayout(CInstance* self, CInstance* other)
{
    if (!Access_Equals(Access_Global(gv::UIeditorslider), 1)) return;
    size_t size = 0;
    const LoadSaveBlock text = LoadSave_ReadFound(kTouchLayoutFile, &size);
    if (text == nullptr) return;
    const std::string_view view(reinterpret_cast<const char*>(text.get()), size);
    const std::string why = LayoutDamage(view);
    if (!why.empty()) {
        // The comparison is with the whole text, so an unchanged bad file stays quiet on later
        // calls while one that is edited but still bad is reported again.
        if (s_reportedDamage != view) {
            s_reportedDamage = view;
            g_pDebugConsole->Output("Control layout file '%s' not used, the ship's own layout stays: %s.\n",
                                    kTouchLayoutFile, why.c_str());
        }
        return;
    }
    // A good file forgets the last complaint, so if the same damage comes back later it is
    // reported once more.
    s_reportedDamage.clear();
    // A control the player never placed keeps the model's place.
    const std::string section = Access_String(self, other, Access_Var(self, iv::tid));
    Ini_Open(kTouchLayoutFile);
    // Both tests belong between open and close, because they look into the ini that is open at the
    // moment; only the answer is kept for use after it is closed.
    const bool placed = Ini_Current() != nullptr && Ini_Current()->FindSection(section.c_str()) != nullptr;
    Ini_Close();
    if (placed) Ship_RunScript(self, other, fsl_Script_UIEditorSlider);
}

// Recomputed from drawx and drawy on each call, so the control stays in its place on the screen
// while the view moves and zooms. The layout reload comes first because it may change those two
// values.
void Touch_PlaceAnchor(CInstance* self, CInstance* other)
{
    Touch_ReloadLayout(self, other);
    Game_SetLine(1);
    const double zoom = Access_GlobalReal(gv::zoom);
    Access_SetBuiltin(self, bv::image_xscale, zoom);
    Access_SetBuiltin(self, bv::image_yscale, zoom);
    Game_SetLine(2);
    Access_SetBuiltin(self, bv::x,
                      Access_Builtin(self, bv::view_xview) +
                          Access_Call(self, other, bf::round, {Access_Real(self, iv::drawx) * zoom}));
    Game_SetLine(3);
    // drawy is measured up from the bottom of the view. With a view 1440 high, zoom 1 and drawy 32
    // the control lands 1408 below the view's top edge. The view's height is not multiplied by
    // zoom here, only the offset is.
    Access_SetBuiltin(self, bv::y,
                      Access_Builtin(self, bv::view_yview) +
                          Access_Call(self, other, bf::round,
                                      {Access_Builtin(self, bv::view_hview) - Access_Real(self, iv::drawy) * zoom}));
}

// Starts the button released: mouse_device -1 stands for no finger, the same state
// Touch_ButtonStep returns to on release.
void Touch_ButtonCreate(CInstance* self, CInstance*)
{
    Access_SetReal(self, iv::clicked, 0);
    Game_SetLine(1);
    Access_SetReal(self, iv::mouse_device, -1);
    Game_SetLine(2);
    Ship_SetAlarm(self, 0, 1);
    Game_SetLine(3);
    Access_SetReal(self, iv::throttle, 0);
}

void Touch_ButtonStep(CInstance* self, CInstance* other, double left, double top, double right, double bottom)
{
    // There is no early exit: when two fingers press inside the zone in the same step, the higher
    // device number is the one remembered. A new press on a button already held takes it over, and
    // from then on lifting the first finger no longer releases it.
    for (int32_t device = 0; device < kTouchDevices; ++device) {
        Game_SetLine(1);
        if (!Touch_Pressed(self, other, device) || !Touch_In(self, other, device, left, top, right, bottom)) continue;
        Game_SetLine(2);
        Access_SetReal(self, iv::clicked, 1);
        Access_SetReal(self, iv::mouse_device, device);
        Access_SetReal(self, iv::throttle, 1);
        Game_SetLine(5);
        if (Touch_VibrationOn()) Touch_Pulse(self, other, 50, 2);
    }
    Game_SetLine(8);
    // An idle button leaves before touching thrust, so it does not overwrite a command that
    // something else has put there.
    if (!Access_Equals(Access_Var(self, iv::clicked), 1)) return;
    RValue* thrust = Access_Global(gv::thrust);
    const int32_t tid = Game_ToInt32(Access_Var(self, iv::tid));
    Game_SetLine(9);
    // Only the lifting of the remembered finger ends the press, wherever that finger is by then. A
    // finger that slides out of the zone therefore keeps the thruster on.
    if (Touch_Released(self, other, Game_ToInt32(Access_Var(self, iv::mouse_device)))) {
        Game_SetLine(10);
        Access_SetReal(self, iv::clicked, 0);
        Access_SetReal(self, iv::mouse_device, -1);
        Access_SetReal(self, iv::throttle, 0);
        Access_SetItemReal(thrust, tid, 0);
        Game_SetLine(14);
        if (Touch_VibrationOn()) Touch_Pulse(self, other, 50, 1);
    }
    Game_SetLine(16);
    // Written on every step the button is held, and also on the step of release, where throttle is
    // already 0 and the command stays 0.
    Access_SetItemReal(thrust, tid, Access_Real(self, iv::throttle));
}

void Touch_FireCreate(CInstance* self)
{
    Access_SetReal(self, iv::mouse_device, 0);
    Game_SetLine(1);
    const RValue* ship = Access_Global(gv::ship);
    // On a 2560 wide layout 1280 is the middle and 128 is close to the left edge.
    Access_SetReal(self, iv::drawx, Access_Equals(ship, 5) || Access_Equals(ship, 16) ? 128 : 1280);
    Game_SetLine(2);
    Access_SetReal(self, iv::drawy, 32);
    Game_SetLine(3);
    Access_SetReal(self, iv::mousex, 0);
    Access_SetReal(self, iv::mousey, 0);
}

void Touch_FirePlace(CInstance* self, CInstance* other)
{
    const double zoom = Access_GlobalReal(gv::zoom);
    Access_SetBuiltin(self, bv::image_xscale, zoom);
    Access_SetBuiltin(self, bv::image_yscale, zoom);
    Game_SetLine(1);
    Access_SetBuiltin(self, bv::x,
                      Access_Builtin(self, bv::view_xview) +
                          Access_Call(self, other, bf::round, {Access_Real(self, iv::drawx) * zoom}));
    Game_SetLine(2);
    const RValue* ship = Access_Global(gv::ship);
    // The kind is tested before the text is read, so a ship value held as a number is not raised,
    // not even the number 2.
    const bool raised = Access_Equals(Access_Global(gv::controls_type), 2) && RValue_Kind(ship) == VALUE_STRING &&
                        (std::string_view(Game_ToText(ship)) == "2" || std::string_view(Game_ToText(ship)) == "A");
    const double base = raised ? 1280 : kTouchLayoutHeight;
    // The base height is scaled as well, so at zoom 0.5 a raised control with drawy 32 sits (1280
    // - 32) * 0.5 = 624 below the view's top. Unlike x, this is not rounded.
    Access_SetBuiltin(self, bv::y,
                      Access_Builtin(self, bv::view_yview) + (base - Access_Real(self, iv::drawy)) * zoom);
}

void Touch_AddIndicator(double drawx, double drawy, const RValue* angle, const RValue* rot)
{
    CInstance* indicator = Ship_Create(0, 0, Obj::obj_vector_indicator);
    if (indicator == nullptr) return;
    // The fields can only be written once the instance exists, so these values replace whatever
    // its creation put into them.
    Access_SetReal(indicator, iv::drawx, drawx);
    Access_SetReal(indicator, iv::drawy, drawy);
    Access_Assign(Access_Var(indicator, iv::angle), angle);
    Access_Assign(Access_Var(indicator, iv::rot), rot);
}

// Makes the controls for one ship, which becomes the other instance of each binding. It does not
// look for controls that already exist, so a second call makes a second set.
void Touch_PutUpControls(CInstance* ship, CInstance*, int32_t objectIndex)
{
    // On Windows the controls appear only when androidDebug is 1; on other systems that global is
    // not consulted.
    if (Access_Builtin(ship, bv::os_type) == kOsWindows && !Access_Equals(Access_Global(gv::androidDebug), 1)) return;
    for (const OverlayLayout& layout : kOverlayLayouts) {
        if (layout.model != objectIndex) continue;
        // The overlay is made once for each layout and before its buttons. The typed layouts below
        // have none.
        Ship_Create(0, kTouchLayoutHeight, Obj::obj_android_overlay);
        for (const Zone& zone : layout.zones) {
            CInstance* button = MakeControl(ship, Obj::obj_android_button, zone.thruster, 1);
            if (button == nullptr) continue;
            // The rectangle goes in after the binding, in the order left, right, top, bottom of
            // the zone row, with named edges resolved to their current values.
            Access_SetReal(button, iv::left, Edge(zone.left));
            Access_SetReal(button, iv::right, Edge(zone.right));
            Access_SetReal(button, iv::top, Edge(zone.top));
            Access_SetReal(button, iv::bottom, Edge(zone.bottom));
        }
        return;
    }
    for (const TypedLayout& layout : kTypedLayouts) {
        if (layout.model != objectIndex) continue;
        // Each value is tested on its own; any other value puts up nothing.
        for (int32_t type = 0; type < int32_t(std::size(layout.sets)); ++type) {
            // With controls_type 1 only the second set is made; a value such as 3 or 0.5 matches
            // no pass and leaves the ship without controls.
            if (!Access_Equals(Access_Global(gv::controls_type), type)) continue;
            for (const Anchored& control : layout.sets[type]) {
                CInstance* made = MakeControl(ship, control.object, control.thruster, control.ways);
                if (made == nullptr) continue;
                Access_SetReal(made, iv::drawx, control.drawx);
                Access_SetReal(made, iv::drawy, control.drawy);
            }
        }
        // The model was found, so the search ends even if no set matched. An object index in
        // neither table falls out of both loops with nothing made.
        return;
    }
}
