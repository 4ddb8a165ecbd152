/*
 * Turns a frame's input and instance state into events: each pass decides which event kinds are
 * due and performs them over the listed objects' instances. Keyboard, joystick and mouse passes
 * ask the installed input object, the alarm pass counts down per instance, and the room and view
 * pass compares shapes with rectangles. Global events go straight to a listed walk, while those
 * that depend on an instance test it in a callback first. The input pointer, mouse position,
 * joystick decisions and marks on the instances outlive a call. Under-cursor tests rely on the
 * position the mouse pass stores beforehand.
 */
#include "world/Event_Passes.h"

#include "foundation/Profiler.h"
#include "foundation/Shell_Services.h"
#include "world/Collision_Main.h"
#include "world/Event_Perform.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

#include <cmath>

int32_t g_EventMouseX = 0, g_EventMouseY = 0;
int32_t g_EventMousePreviousX = 0, g_EventMousePreviousY = 0;

namespace {

IEventInput s_idleInput;
// Never null: it starts at the idle input and Event_SetInput falls back to it, so the passes call
// through it unchecked.
IEventInput* s_input = &s_idleInput;
EventTimeLineStepper s_timeLineStepper = nullptr;

constexpr int32_t kFirstKey = 8;
constexpr int32_t kKeyCount = 256;
constexpr int32_t kKeyNone = 0;
constexpr int32_t kKeyAny = 1;

// Joystick axis values outside these bounds are directions.
constexpr uint32_t kJoystickLow = 20000;
// Both bounds are themselves neutral, as the comparisons are strict: 19999 is a direction, 20000
// is not.
constexpr uint32_t kJoystickHigh = 44000;
constexpr int32_t kJoystickButtons = 8;

enum class JoystickUse { Undecided, Unused, Used };
JoystickUse s_joystickUse = JoystickUse::Undecided;
bool s_joystickPresent[2] = {false, false};

// One walk of a list with its own pass number, each instance its own other.
void PerformListed(int32_t type, int32_t subtype)
{
    Event_PerformListed(type, subtype, PassCounter_Take());
}

// Mouse subtypes of the two legacy joysticks: the four directions, then
// the eight buttons, each group as {first, last}.
constexpr int32_t kJoystickSubtypeRanges[][2] = {{16, 19}, {21, 28}, {31, 34}, {36, 43}};

bool AnyObjectUsesJoysticks()
{
    int32_t total = 0;
    for (const auto& range : kJoystickSubtypeRanges)
        for (int32_t subtype = range[0]; subtype <= range[1]; ++subtype) total += EventObjectList[EVENT_MOUSE][subtype].count;
    return total > 0;
}

void PerformJoystick(int32_t joystick)
{
    uint32_t x = 0, y = 0, buttons = 0;
    if (!s_input->JoystickState(joystick, x, y, buttons)) return;
    // Joystick 1 starts at subtype 16 and joystick 2 at 31. Directions take base to base + 3, base
    // + 4 is left out, and button n is base + 4 + n, so button 3 of joystick 2 performs 31 + 4 + 3
    // = 38. The ranges in kJoystickSubtypeRanges must match this arithmetic, or a joystick in use
    // could be judged unused.
    const int32_t base = joystick == 1 ? 16 : 31;
    if (x < kJoystickLow) Event_MouseGlobal(base);
    if (x > kJoystickHigh) Event_MouseGlobal(base + 1);
    if (y < kJoystickLow) Event_MouseGlobal(base + 2);
    if (y > kJoystickHigh) Event_MouseGlobal(base + 3);
    for (int32_t n = 1; n <= kJoystickButtons; ++n)
        if ((buttons & (1u << (n - 1))) != 0) Event_MouseGlobal(base + 4 + n);
}

bool ButtonHeldOrPressed(int32_t button)
{
    // Pressed counts as held, so a click that is already over when the pass runs still gets its
    // held event.
    return s_input->MouseButtonDown(button) || s_input->MouseButtonPressed(button);
}

void MouseHeldPart()
{
    bool any = false;
    for (int32_t button = 1; button <= 3; ++button) {
        if (!ButtonHeldOrPressed(button)) continue;
        any = true;
        Event_MouseUnderCursor(button - 1);
        Event_MouseGlobal(49 + button);
    }
    // Subtype 3 stands in for the held events under the cursor when none of the three buttons is
    // down or pressed.
    if (!any) Event_MouseUnderCursor(3);
}

// The pressed or released part: per button with that edge this step, its
// subtype under the cursor, then the any-button and the global subtypes.
void MouseEdgePart(bool (IEventInput::*edge)(int32_t), int32_t underCursorBase, int32_t anyButton,
                   int32_t globalBase)
{
    for (int32_t button = 1; button <= 3; ++button) {
        // The member pointer still dispatches virtually, so the installed input's override
        // answers, not the idle default.
        if (!(s_input->*edge)(button)) continue;
        Event_MouseUnderCursor(underCursorBase + button);
        Event_MouseGlobal(anyButton);
        Event_MouseGlobal(globalBase + button);
    }
}

constexpr int32_t kMouseEnter = 10;
constexpr int32_t kMouseLeave = 11;
constexpr int32_t kMouseInside = 1;
constexpr int32_t kMouseOutside = 2;

// Notes inside or outside for every instance listed for enter or leave; the
// stamp marks an instance handled so one listed for both is noted once.
void MouseNoteInside()
{
    // The stamp overwrites create_counter with this number; the enter and leave walks that follow
    // take numbers of their own.
    const int64_t pass = PassCounter_Take();
    for (int32_t subtype : {kMouseEnter, kMouseLeave}) {
        for (int32_t i = 0; i < EventObjectList[EVENT_MOUSE][subtype].count; ++i) {
            CObject* definition = Object_Get(EventObjectList[EVENT_MOUSE][subtype].objects[i]);
            if (definition == nullptr) continue;
            for (auto* node = definition->instances.GetFirst(); node != nullptr; node = node->m_pNext) {
                CInstance* instance = node->m_pValue;
                if (!Instance_IsLive(instance) || instance->create_counter >= pass) continue;
                instance->create_counter = pass;
                const bool inside =
                    Instance_CollisionPoint(instance, float(g_EventMouseX), float(g_EventMouseY), true);
                const int32_t n = inside ? kMouseInside : kMouseOutside;
                // The low two bits hold the side found now, the next two the bits that differ from
                // the previous side. From outside (2) to inside (1) gives (1 ^ 2) * 4 + 1 = 13;
                // staying inside gives (1 ^ 1) * 4 + 1 = 1; going back out gives (2 ^ 1) * 4 + 2 =
                // 14.
                instance->mouse_state = (n ^ (instance->mouse_state & 3)) * 4 + n;
            }
        }
    }
}

void MouseEnterLeave()
{
    // All sides are noted before any handler runs, so a handler that moves an instance does not
    // change who enters or leaves in this pass.
    MouseNoteInside();
    Event_ForEachListed(EVENT_MOUSE, kMouseEnter, PassCounter_Take(), [](CInstance* instance) {
        // Bit 0 says inside now and bit 2 that this is new: 13 passes the mask, 1 does not. The
        // leave walk tests bits 1 and 3 the same way, which 14 passes.
        if ((instance->mouse_state & 0x5) == 0x5) Event_PerformOnInstance(instance, instance, EVENT_MOUSE, kMouseEnter);
    });
    Event_ForEachListed(EVENT_MOUSE, kMouseLeave, PassCounter_Take(), [](CInstance* instance) {
        if ((instance->mouse_state & 0xA) == 0xA) Event_PerformOnInstance(instance, instance, EVENT_MOUSE, kMouseLeave);
    });
}

constexpr int32_t kOtherOutsideRoom = 0;
constexpr int32_t kOtherIntersectBoundary = 1;
constexpr int32_t kOtherOutsideView = 40;
constexpr int32_t kOtherBoundaryView = 50;
constexpr int32_t kViewCount = 8;
constexpr float kViewAngleRotated = 0.0001f;

struct Rect {
    float left, top, right, bottom;
};

// An instance without sprite and mask is a point; any other has a box.
bool HasShape(const CInstance* instance)
{
    return WorldSprite_Exists(instance->sprite_index) || WorldSprite_Exists(instance->mask_index);
}

Rect BoxOf(CInstance* instance)
{
    Instance_RefreshBBox(instance);
    return {float(instance->bbox_left), float(instance->bbox_top), float(instance->bbox_right),
            float(instance->bbox_bottom)};
}

bool PointInside(float x, float y, const Rect& r)
{
    // Edges count as inside, here and in Overlaps: in a room 640 wide a point at x = 640 has not
    // left, and a box that merely touches the room still overlaps it.
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

bool Overlaps(const Rect& a, const Rect& b)
{
    return a.right >= b.left && a.left <= b.right && a.bottom >= b.top && a.top <= b.bottom;
}

bool StrictlyInside(const Rect& a, const Rect& b)
{
    return a.left > b.left && a.right < b.right && a.top > b.top && a.bottom < b.bottom;
}

// A view's rectangle; a rotated view keeps its corners (clockwise on
// screen) so a box can be tested against its edges.
struct ViewArea {
    Rect bounds;
    bool rotated = false;
    float cornerX[4] = {}, cornerY[4] = {};

    // On the inner side of every edge: the cross product of the edge with
    // the point's offset from the edge's start is not negative.
    bool Contains(float x, float y, bool strict) const
    {
        // Reads the corners alone. Without rotation they all stay zero, every cross product is 0
        // and the non-strict test accepts any point, so callers check rotated first. For the edge
        // (0,0) to (10,0) the point (5,3) gives 10 * 3 - 0 * 5 = 30, the inner side.
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            const float cross =
                (cornerX[j] - cornerX[i]) * (y - cornerY[i]) - (cornerY[j] - cornerY[i]) * (x - cornerX[i]);
            if (strict ? cross <= 0.0f : cross < 0.0f) return false;
        }
        return true;
    }
};

ViewArea MakeViewArea(const RoomView& view)
{
    ViewArea area;
    if (std::fabs(view.angle) <= kViewAngleRotated) {
        // The far edges round the sum, not the size: viewX 0.4 with viewW 100.3 spans 0 to 101.
        area.bounds = {std::round(view.viewX), std::round(view.viewY), std::round(view.viewX + view.viewW),
                       std::round(view.viewY + view.viewH)};
        return area;
    }
    area.rotated = true;
    const float cx = view.viewX + view.viewW / 2.0f, cy = view.viewY + view.viewH / 2.0f;
    const float radians = view.angle * float(M_PI) / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    // Top left, top right, bottom right, bottom left before rotation. Contains needs this winding
    // for its sign, and OutsideView needs corners 0 and 2 to be opposite.
    const float dx[4] = {-view.viewW / 2, view.viewW / 2, view.viewW / 2, -view.viewW / 2};
    const float dy[4] = {-view.viewH / 2, -view.viewH / 2, view.viewH / 2, view.viewH / 2};
    // Starts at the centre, which lies within the corners, and grows to hold each one. A 200 by
    // 100 view at the origin turned by 90 degrees has its centre at (100,50) and bounds of about
    // 50 to 150 across and -50 to 150 down.
    area.bounds = {cx, cy, cx, cy};
    for (int i = 0; i < 4; ++i) {
        area.cornerX[i] = cx + dx[i] * c - dy[i] * s;
        area.cornerY[i] = cy + dx[i] * s + dy[i] * c;
        area.bounds.left = std::fmin(area.bounds.left, area.cornerX[i]);
        area.bounds.right = std::fmax(area.bounds.right, area.cornerX[i]);
        area.bounds.top = std::fmin(area.bounds.top, area.cornerY[i]);
        area.bounds.bottom = std::fmax(area.bounds.bottom, area.cornerY[i]);
    }
    return area;
}

// How many corners of the box lie inside the view (strictly or not).
int CornersInside(const ViewArea& area, const Rect& box, bool strict)
{
    int inside = 0;
    for (float x : {box.left, box.right})
        for (float y : {box.top, box.bottom}) inside += area.Contains(x, y, strict) ? 1 : 0;
    return inside;
}

// A rotated view: a box is outside when it misses the view's bounding
// rectangle or none of its corners lies in the view while the view's centre
// is not in the box; it is on the boundary when it is not outside and not
// all four corners lie strictly inside.
bool OutsideView(const ViewArea& area, CInstance* instance)
{
    if (!HasShape(instance)) {
        if (area.rotated) return !area.Contains(instance->x, instance->y, false);
        return !PointInside(instance->x, instance->y, area.bounds);
    }
    const Rect box = BoxOf(instance);
    if (!Overlaps(box, area.bounds)) return true;
    if (!area.rotated) return false;
    // The midpoint of opposite corners is the view's centre. A box that swallows the whole view
    // has no corner in it, and only this centre test keeps it from counting as outside.
    const float cx = (area.cornerX[0] + area.cornerX[2]) / 2, cy = (area.cornerY[0] + area.cornerY[2]) / 2;
    return CornersInside(area, box, false) == 0 && !PointInside(cx, cy, box);
}

bool OnViewBoundary(const ViewArea& area, CInstance* instance)
{
    if (OutsideView(area, instance)) return false;
    const Rect box = BoxOf(instance);
    // Boxes outside the view have already returned, so what fails here crosses or touches an edge.
    if (!area.rotated) return !StrictlyInside(box, area.bounds);
    return CornersInside(area, box, true) < 4;
}

void OtherOutsideRoom(const Rect& room)
{
    Event_ForEachListed(EVENT_OTHER, kOtherOutsideRoom, PassCounter_Take(), [&room](CInstance* instance) {
        const bool inside =
            HasShape(instance) ? Overlaps(BoxOf(instance), room) : PointInside(instance->x, instance->y, room);
        if (inside) {
            instance->outside_room = 0;
            return;
        }
        // outside_room remembers the last result: the event is performed on the change from 0, and
        // coming back inside rearms it.
        if (instance->outside_room == 0)
            Event_PerformOnInstance(instance, instance, EVENT_OTHER, kOtherOutsideRoom);
        instance->outside_room = 1;
    });
}

void OtherIntersectBoundary(const Rect& room)
{
    Event_ForEachListed(EVENT_OTHER, kOtherIntersectBoundary, PassCounter_Take(), [&room](CInstance* instance) {
        bool inside;
        if (HasShape(instance)) {
            const Rect box = BoxOf(instance);
            // No flag is kept, so the event repeats in every pass while the box is not wholly
            // within the room, including when it lies entirely outside. In a 640 wide room a left
            // edge of -1 triggers it; a box from 0 to 640 does not.
            inside = box.left >= room.left && box.right <= room.right && box.top >= room.top &&
                     box.bottom <= room.bottom;
        } else {
            inside = PointInside(instance->x, instance->y, room);
        }
        if (!inside) Event_PerformOnInstance(instance, instance, EVENT_OTHER, kOtherIntersectBoundary);
    });
}

void OtherViews(CRoom* room)
{
    // The newer model reads views through cameras, which this runner does
    // not have: no view has a rectangle then.
    if (!room->m_ViewsEnabled || g_NewerRuntimeModel) return;
    ViewArea areas[kViewCount];
    bool visible[kViewCount] = {};
    // Rectangles and visibility are copied before any handler runs, so a handler that moves or
    // hides a view has no effect on the rest of this pass.
    for (int32_t v = 0; v < kViewCount; ++v) {
        visible[v] = room->m_Views[v].visible;
        if (visible[v]) areas[v] = MakeViewArea(room->m_Views[v]);
    }
    // One number serves all eight views, so an instance made by a handler for view 0 is left out
    // for the later views too. The boundary walks take a fresh number after every outside event is
    // done.
    const int64_t outsidePass = PassCounter_Take();
    for (int32_t v = 0; v < kViewCount; ++v) {
        if (!visible[v]) continue;
        Event_ForEachListed(EVENT_OTHER, kOtherOutsideView + v, outsidePass, [&areas, v](CInstance* instance) {
            if (OutsideView(areas[v], instance))
                Event_PerformOnInstance(instance, instance, EVENT_OTHER, kOtherOutsideView + v);
        });
    }
    const int64_t boundaryPass = PassCounter_Take();
    for (int32_t v = 0; v < kViewCount; ++v) {
        if (!visible[v]) continue;
        Event_ForEachListed(EVENT_OTHER, kOtherBoundaryView + v, boundaryPass, [&areas, v](CInstance* instance) {
            // Instances without a shape are turned away first; a point has no box to lie across an
            // edge.
            if (HasShape(instance) && OnViewBoundary(areas[v], instance))
                Event_PerformOnInstance(instance, instance, EVENT_OTHER, kOtherBoundaryView + v);
        });
    }
}

} // namespace

void Event_OtherPass()
{
    ProfilerScope measured(kSectionHandleOther);
    if (Run_Room == nullptr) return;
    const Rect room = {0.0f, 0.0f, float(Run_Room->m_Width), float(Run_Room->m_Height)};
    OtherOutsideRoom(room);
    OtherIntersectBoundary(room);
    OtherViews(Run_Room);
}

void Event_SetInput(IEventInput* input)
{
    // The pointer is kept, not owned: the input must outlive its use here or be replaced, with
    // null if need be, before it is destroyed.
    s_input = input != nullptr ? input : &s_idleInput;
}

IEventInput& Event_Input()
{
    return *s_input;
}

void Event_StepPass(int32_t subtype)
{
    ProfilerScope measured(kSectionHandleStep);
    PerformListed(EVENT_STEP, subtype);
}

void Event_SetTimeLineStepper(EventTimeLineStepper stepper)
{
    s_timeLineStepper = stepper;
}

void Event_TimeLinePass()
{
    if (s_timeLineStepper != nullptr) s_timeLineStepper();
}

void Event_AlarmPass()
{
    ProfilerScope measured(kSectionHandleAlarm);
    const int64_t pass = PassCounter_Take();
    for (int32_t n = 0; n < kInstanceAlarmCount; ++n) {
        Event_ForEachListed(EVENT_ALARM, n, pass, [n](CInstance* instance) {
            // Counting comes before firing, so an alarm of 1 drops to 0 and fires in this pass,
            // then drops to -1 and rests. A value the handler sets anew is first reduced in the
            // next pass. An alarm with a higher number set by this handler is still counted in
            // this one.
            if (instance->alarm[n] >= 0) --instance->alarm[n];
            if (instance->alarm[n] == 0) Event_PerformOnInstance(instance, instance, EVENT_ALARM, n);
        });
    }
}

void Event_KeyboardKey(int32_t key)
{
    PerformListed(EVENT_KEYBOARD, key);
}

void Event_KeyPressKey(int32_t key)
{
    PerformListed(EVENT_KEYPRESS, key);
}

void Event_KeyReleaseKey(int32_t key)
{
    PerformListed(EVENT_KEYRELEASE, key);
}

void Event_KeyboardPass()
{
    bool anyHeld = false, anyPressed = false, anyReleased = false;
    for (int32_t key = kFirstKey; key < kKeyCount; ++key) {
        const bool pressed = s_input->KeyPressed(key);
        // A key pressed and let go between two passes is no longer held, yet still gets its
        // keyboard event through the pressed flag.
        if (s_input->KeyHeld(key) || pressed) {
            Event_KeyboardKey(key);
            anyHeld = true;
        }
        if (pressed) {
            Event_KeyPressKey(key);
            anyPressed = true;
        }
        if (s_input->KeyReleased(key)) {
            Event_KeyReleaseKey(key);
            anyReleased = true;
        }
    }
    // Each kind closes with exactly one summary event. With key 65 held since an earlier frame and
    // nothing else happening, the pass performs keyboard 65, keyboard 1, key press 0 and key
    // release 0.
    Event_KeyboardKey(anyHeld ? kKeyAny : kKeyNone);
    Event_KeyPressKey(anyPressed ? kKeyAny : kKeyNone);
    Event_KeyReleaseKey(anyReleased ? kKeyAny : kKeyNone);
}

void Event_JoystickPass()
{
    // Decided once: lists changed later do not switch the joysticks on.
    if (s_joystickUse == JoystickUse::Undecided)
        s_joystickUse = AnyObjectUsesJoysticks() ? JoystickUse::Used : JoystickUse::Unused;
    if (s_joystickUse == JoystickUse::Unused) return;
    // Presence changes only on a requested rescan, so until the first one both joysticks count as
    // absent and perform nothing.
    if (s_input->JoystickRescanRequested()) {
        s_input->ClearJoystickRescan();
        for (int32_t joystick = 1; joystick <= 2; ++joystick)
            s_joystickPresent[joystick - 1] = s_input->JoystickAnswers(joystick);
    }
    for (int32_t joystick = 1; joystick <= 2; ++joystick)
        if (s_joystickPresent[joystick - 1]) PerformJoystick(joystick);
}

void Event_ResetJoysticks()
{
    s_joystickUse = JoystickUse::Undecided;
    // Presence is forgotten as well, so events resume only after another rescan request.
    s_joystickPresent[0] = s_joystickPresent[1] = false;
}

void Event_MouseGlobal(int32_t subtype)
{
    PerformListed(EVENT_MOUSE, subtype);
}

void Event_MouseUnderCursor(int32_t subtype)
{
    Event_ForEachListed(EVENT_MOUSE, subtype, PassCounter_Take(), [subtype](CInstance* instance) {
        if (Instance_CollisionPoint(instance, float(g_EventMouseX), float(g_EventMouseY), true))
            Event_PerformOnInstance(instance, instance, EVENT_MOUSE, subtype);
    });
}

void Event_MousePass()
{
    ProfilerScope measured(kSectionHandleMouse);
    // Returning here leaves both stored positions as they were, so the previous position is that
    // of the last pass that saw the window.
    if (!s_input->WindowVisible()) return;
    if (g_NewerRuntimeModel) s_input->UpdateGestures();
    // Saved before the new position is read; the other order would make both positions equal.
    g_EventMousePreviousX = g_EventMouseX;
    g_EventMousePreviousY = g_EventMouseY;
    g_EventMouseX = s_input->MouseRoomX();
    g_EventMouseY = s_input->MouseRoomY();

    // Held events come before pressed ones in the older model and after them in the newer one;
    // just one of the two calls runs.
    if (!g_NewerRuntimeModel) MouseHeldPart();
    // The bases are one below the first subtype, as buttons count from 1: pressing button 1
    // performs 4 under the cursor, then 12, then 53. Releasing it performs 7, 13 and 56.
    MouseEdgePart(&IEventInput::MouseButtonPressed, 3, 12, 52);
    if (g_NewerRuntimeModel) MouseHeldPart();
    MouseEdgePart(&IEventInput::MouseButtonReleased, 6, 13, 55);
    MouseEnterLeave();
    if (s_input->MouseWheelUp()) Event_MouseGlobal(60);
    if (s_input->MouseWheelDown()) Event_MouseGlobal(61);
}
