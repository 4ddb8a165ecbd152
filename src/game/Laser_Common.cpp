/*
 * Runs the laser mounts, fixed and spinning, on fields kept in the mount itself. Laser_RoomStart
 * works out the beam's source and how far it reaches, and sets up the sparks. After that
 * Laser_InView sets view, Laser_Cycle switches fire on and off by counting fire_count down, and
 * Laser_ShipOnBeam restarts the off phase when the ship has left the beam. Laser_Sparks and
 * Laser_Draw read view, fire and display to decide whether to show anything. The fields dx and dy
 * are scratch space that several of these overwrite.
 */
#include "game/Laser_Common.h"

#include <cmath>

#include "code/Function_Math.h"
#include "code/Function_Table.h"
#include "code/Game_LinkRecord.h"
#include "draw/Draw_State.h"
#include "draw/Graphics_Builtins.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "gpu/GR_StateCache.h"
#include "world/Object_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

constexpr uint32_t kRed = 255;
constexpr int32_t kBlendNormal = 0, kBlendAdd = 1;

// The sparks need the particle builtins; until they have routines the mounts
// make no particles rather than report a missing builtin every step.
bool ParticlesBuilt()
{
    // One builtin answers for the whole particle group. SetUpSparks and Laser_Sparks both ask
    // here, so no sparks are made from a system that was never created.
    return !Function_IsNotImplemented(Game_Builtin(bf::part_emitter_burst)->id);
}

bool IsNumber(const RValue* value)
{
    // Booleans count as numbers; a string or an undefined value does not.
    const uint32_t kind = RValue_Kind(value);
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// What a level gave the mount that the code cannot use as it stands: said
// once, at room start, on the debug console.
void CheckLevelValues(CInstance* self, bool spinning)
{
    const char* name = Object_GetName(spinning ? Obj::obj_laser_mount_spin : Obj::obj_laser_mount_top);
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    const int32_t needed[] = {iv::angle, iv::count_on, iv::count_off, iv::fire, iv::rotate_speed};
    const char* names[] = {"angle", "count_on", "count_off", "fire", "rotate_speed"};
    // rotate_speed stands last because only the spinning mount has to have it; a fixed one stops
    // after four. The two arrays are read by the same index and must stay in the same order.
    for (int32_t k = 0; k < (spinning ? 5 : 4); ++k)
        if (!IsNumber(Access_Var(self, needed[k])))
            DebugConsoleOutput("%s at (%g, %g): %s is not a number\n", name, x, y, names[k]);
    const double angle = Access_Real(self, iv::angle);
    // Both 0 and 360 are accepted. Nothing is corrected here: the mount goes on with the value it
    // was given.
    if (angle < 0 || angle > 360)
        DebugConsoleOutput("%s at (%g, %g): angle %g lies outside 0 to 360\n", name, x, y, angle);
    if (Access_Equals(Access_Var(self, iv::count_on), 0))
        DebugConsoleOutput("%s at (%g, %g): count_on 0 is an on phase of no length; the beam keeps its "
                           "first state for good\n", name, x, y);
    if (spinning && Access_Equals(Access_Var(self, iv::rotate_speed), 0))
        DebugConsoleOutput("%s at (%g, %g): rotate_speed 0 makes no turn; the beam stands still\n", name, x, y);
}

double RoomDiagonal()
{
    // The longest straight line that fits in the room, 5000 for a room of 3000 by 4000; 0 when no
    // room is running.
    return Run_Room != nullptr ? std::hypot(double(Run_Room->m_Width), double(Run_Room->m_Height)) : 0.0;
}

bool Finds(CInstance* self, CInstance* other, double px, double py, int32_t object)
{
    // The last two arguments ask for a precise test and leave the calling mount out. A result of
    // kNoone means that nothing was hit.
    return Game_RealToInt32(Access_Call(self, other, bf::collision_point, {px, py, double(object), 1, 1})) != kNoone;
}

void SetUpSparks(CInstance* self, CInstance* other)
{
    if (!ParticlesBuilt()) return;
    Game_SetLine(17);
    Access_SetReal(self, iv::PartSystem, Access_Call(self, other, bf::part_system_create, {}));
    Game_SetLine(18);
    Access_SetReal(self, iv::Particle, Access_Call(self, other, bf::part_type_create, {}));
    const double p = Access_Real(self, iv::Particle);
    // The argument lists stay valid as long as the calls array does, because they are written in
    // its own braces. A Call filled from a list made elsewhere could be left pointing at arguments
    // that are gone.
    struct Call {
        int32_t builtin;
        std::initializer_list<double> args;
    };
    const Call calls[] = {
        {bf::part_type_shape, {p, 9}},
        {bf::part_type_size, {p, 0.1, 0.2, 0, 0}},
        {bf::part_type_scale, {p, 1, 1}},
        {bf::part_type_color1, {p, Access_Real(self, iv::cc)}},
        {bf::part_type_alpha3, {p, 1, 1, 0}},
        {bf::part_type_speed, {p, 0.4, 1, -0.01, 0}},
        {bf::part_type_direction, {p, 0, 359, 0, 0}},
        {bf::part_type_gravity, {p, 0, 270}},
        {bf::part_type_orientation, {p, 0, 0, 0, 0, 1}},
        {bf::part_type_blend, {p, 1}},
        {bf::part_type_life, {p, 10, 20}},
    };
    // The eleven entries take statements 19 to 29 in table order and the emitter takes 30, so
    // adding or moving an entry shifts the numbers after it.
    int32_t line = 19;
    for (const Call& call : calls) {
        Game_SetLine(line++);
        Access_Call(self, other, call.builtin, call.args);
    }
    Game_SetLine(line);
    Access_SetReal(self, iv::PartEmitter,
                   Access_Call(self, other, bf::part_emitter_create, {Access_Real(self, iv::PartSystem)}));
}

} // namespace

double Laser_DirX(double length, double angle)
{
    return Math_LengthdirX(float(length), float(angle));
}

double Laser_DirY(double length, double angle)
{
    // Angles run anticlockwise while y grows downwards, so a length of 10 at 90 degrees gives -10.
    return Math_LengthdirY(float(length), float(angle));
}

void Laser_SetMount(CInstance* self, double angle, double countOn, double countOff, double fire)
{
    // Laser_RoomStart takes the source and the beam's reach from this angle, so an angle set after
    // it leaves both as they were for the old one.
    Access_SetReal(self, iv::angle, angle);
    Game_SetLine(1);
    Access_SetReal(self, iv::count_on, countOn);
    Game_SetLine(2);
    Access_SetReal(self, iv::count_off, countOff);
    Game_SetLine(3);
    Access_SetReal(self, iv::fire, fire);
}

void Laser_RoomStart(CInstance* self, CInstance* other, bool spinning)
{
    CheckLevelValues(self, spinning);
    const double angle = Access_Real(self, iv::angle);
    const double offset = spinning ? kLaserSpinOffset : kLaserFixedOffset;
    // The beam starts this far out from the mount's origin, along its angle.
    Access_SetReal(self, iv::ox, Laser_DirX(offset, angle));
    Game_SetLine(1);
    Access_SetReal(self, iv::oy, Laser_DirY(offset, angle));
    const double x = Access_Builtin(self, bv::x), y = Access_Builtin(self, bv::y);
    const double ox = Access_Real(self, iv::ox), oy = Access_Real(self, iv::oy);
    // Only a fixed mount stores its source as a place in the room; a spinning one has just the
    // offsets ox and oy.
    if (!spinning) {
        Game_SetLine(2);
        Access_SetReal(self, iv::sourceX, x + ox);
        Game_SetLine(3);
        Access_SetReal(self, iv::sourceY, y + oy);
    }
    int32_t line = 4;
    // Eight fields cleared as statements 4 to 11. With fire_count at 0 the first Laser_Cycle
    // switches at once, so a mount with a count_on above 0 that is given fire 0 begins with its on
    // phase.
    for (int32_t slot : std::initializer_list<int32_t>{iv::draw_dist, iv::col_dist, iv::max_dist, iv::display, iv::ship, iv::fire_count,
                         iv::col_ship, iv::col_obstacle}) {
        Game_SetLine(line++);
        Access_SetReal(self, slot, 0);
    }
    if (spinning) Access_SetReal(self, iv::delay, 2);

    // The scan, a pixel at a time to the first wall; the point at distance 1
    // is probed twice, as the level's beams were measured that way. A beam
    // that meets no wall ends where it has crossed the whole room.
    Game_SetLine(12);
    double dx = Laser_DirX(1, angle), dy = Laser_DirY(1, angle);
    double maxDist = 0, drawDist = 0, colDist = 0;
    bool ship = false, obstacle = false;
    const double limit = RoomDiagonal() + offset;
    // With the first wall at distance 5 the probes fall at 1, 1, 2, 3, 4 and 5, and maxDist ends
    // at 5. A wall at distance 1 stops the scan before its first pass and leaves all three
    // distances at 0.
    while (!Finds(self, other, x + ox + dx, y + oy + dy, Obj::obj_wall)) {
        // Bounds the loop, which would otherwise never end for a beam that leaves the room.
        if (maxDist > limit) {
            DebugConsoleOutput("%s at (%g, %g): no wall along its beam at angle %g; the beam ends at %g pixels\n",
                               Object_GetName(spinning ? Obj::obj_laser_mount_spin : Obj::obj_laser_mount_top), x,
                               y, angle, maxDist);
            break;
        }
        // Once the ship is met the flag stays set, so clear points beyond it no longer lengthen
        // drawDist: a ship first met at distance 3 leaves it at 3. The obstacle and colDist work
        // the same way.
        if (!ship && !Finds(self, other, x + ox + dx, y + oy + dy, Obj::obj_ship)) drawDist += 1;
        else ship = true;
        if (!obstacle && !Finds(self, other, x + ox + dx, y + oy + dy, Obj::obj_obstacle)) colDist += 1;
        else obstacle = true;
        maxDist += 1;
        dx = Laser_DirX(maxDist, angle);
        dy = Laser_DirY(maxDist, angle);
    }
    Access_SetReal(self, iv::dx, dx);
    Access_SetReal(self, iv::dy, dy);
    Access_SetReal(self, iv::max_dist, maxDist);
    Access_SetReal(self, iv::draw_dist, drawDist);
    Access_SetReal(self, iv::col_dist, colDist);
    Access_SetReal(self, iv::col_ship, ship ? 1 : 0);
    Access_SetReal(self, iv::col_obstacle, obstacle ? 1 : 0);
    // The spinning mount keeps the scan's drawDist less one, but its max_dist becomes a fixed 750,
    // since a distance measured at one angle does not hold once the beam turns.
    if (spinning) {
        Game_SetLine(14);
        Access_SetReal(self, iv::draw_dist, drawDist - 1);
        Game_SetLine(15);
        Access_SetReal(self, iv::max_dist, 750);
    }
    Game_SetLine(16);
    // Set before SetUpSparks, which reads cc for the particle colour.
    Access_SetReal(self, iv::cc, kRed);
    SetUpSparks(self, other);
}

bool Laser_InView(CInstance* self, CInstance* other)
{
    // Cleared first and then set if either end of the beam, the source or the point max_dist along
    // the angle, lies in the view.
    Access_SetReal(self, iv::view, 0);
    const double left = Access_Builtin(self, bv::view_xview), top = Access_Builtin(self, bv::view_yview);
    const double right = left + Access_Builtin(self, bv::view_wview);
    const double bottom = top + Access_Builtin(self, bv::view_hview);
    const double sx = Access_Builtin(self, bv::x) + Access_Real(self, iv::ox);
    const double sy = Access_Builtin(self, bv::y) + Access_Real(self, iv::oy);
    Game_SetLine(1);
    if (Access_Call(self, other, bf::point_in_rectangle, {sx, sy, left, top, right, bottom}) > 0.5)
        Access_SetReal(self, iv::view, 1);
    const double angle = Access_Real(self, iv::angle), maxDist = Access_Real(self, iv::max_dist);
    Game_SetLine(2);
    // Worked out anew on each call, so an angle changed since the last one is followed.
    Access_SetReal(self, iv::dx, Laser_DirX(maxDist, angle));
    Access_SetReal(self, iv::dy, Laser_DirY(maxDist, angle));
    Game_SetLine(3);
    if (Access_Call(self, other, bf::point_in_rectangle,
                    {sx + Access_Real(self, iv::dx), sy + Access_Real(self, iv::dy), left, top, right, bottom}) > 0.5)
        Access_SetReal(self, iv::view, 1);
    return Access_Equals(Access_Var(self, iv::view), 1);
}

bool Laser_ShipOnBeam(CInstance* self, CInstance* other, double length)
{
    const double angle = Access_Real(self, iv::angle);
    Access_SetReal(self, iv::dx, Laser_DirX(length, angle));
    Access_SetReal(self, iv::dy, Laser_DirY(length, angle));
    const double sx = Access_Builtin(self, bv::x) + Access_Real(self, iv::ox);
    const double sy = Access_Builtin(self, bv::y) + Access_Real(self, iv::oy);
    const double found = Access_Call(self, other, bf::collision_line,
                                     {sx, sy, sx + Access_Real(self, iv::dx), sy + Access_Real(self, iv::dy),
                                      double(Obj::obj_ship), 1, 1});
    // While the ship is on the beam nothing but dx and dy changes.
    if (Game_RealToInt32(found) != kNoone) return true;
    // The ship was marked as caught and is now off the beam: the mount goes dark and waits a full
    // off phase before firing again. Clearing ship also lets Laser_Cycle count once more.
    if (Access_Equals(Access_Var(self, iv::ship), 1)) {
        RValue_Assign(Access_Var(self, iv::fire_count), Access_Var(self, iv::count_off));
        Access_SetReal(self, iv::fire, 0);
        Access_SetReal(self, iv::ship, 0);
    }
    return false;
}

void Laser_Cycle(CInstance* self)
{
    // A count_on of -1 or less means a beam that is always on; fire_count is left alone.
    if (!Access_Above(Access_Real(self, iv::count_on), -1)) {
        Access_SetReal(self, iv::fire, 1);
        return;
    }
    // The phase that starts gets its length before fire is flipped: leaving 0 loads count_on,
    // leaving 1 loads count_off. With count_on 30 the switching step already counts down to 29, so
    // the beam is on for exactly 30 steps.
    if (Access_Equals(Access_Var(self, iv::fire_count), 0)) {
        RValue* fire = Access_Var(self, iv::fire);
        if (Access_Equals(fire, 0)) RValue_Assign(Access_Var(self, iv::fire_count), Access_Var(self, iv::count_on));
        else if (Access_Equals(fire, 1))
            RValue_Assign(Access_Var(self, iv::fire_count), Access_Var(self, iv::count_off));
        if (IsNumber(fire)) {
            const int32_t whole = Game_RealToInt32(Game_ToReal(fire));
            // Any other number stays as it is, as 1 - whole would turn a 2 into -1.
            if (whole == 0 || whole == 1) Access_SetReal(self, iv::fire, 1 - whole);
        }
    }
    // The count stands still while ship is not 0, which holds the current phase.
    if (Access_Equals(Access_Var(self, iv::ship), 0)) Game_AddInPlace(Access_Var(self, iv::fire_count), -1);
}

void Laser_Sparks(CInstance* self, CInstance* other, double dx, double dy)
{
    const bool live = Access_Equals(Access_Var(self, iv::view), 1) && Access_Equals(Access_Var(self, iv::fire), 1);
    // A display above 0 keeps the sparks going even when the beam is off or out of view.
    if (!live && !Access_Above(Access_Real(self, iv::display), 0)) return;
    Access_SetReal(self, iv::dx, dx);
    Access_SetReal(self, iv::dy, dy);
    if (!ParticlesBuilt()) return;
    const double system = Access_Real(self, iv::PartSystem), particle = Access_Real(self, iv::Particle);
    // dx and dy are measured from the mount's origin, so the caller has to include the source
    // offset in them.
    const double px = Access_Builtin(self, bv::x) + dx, py = Access_Builtin(self, bv::y) + dy;
    Access_Call(self, other, bf::part_type_color1, {particle, double(kRed)});
    // Left equals right and top equals bottom, so the region is a single point and the one
    // particle of each burst starts exactly there.
    Access_Call(self, other, bf::part_emitter_region,
                {system, Access_Real(self, iv::PartEmitter), px, px, py, py, 0, 0});
    Access_Call(self, other, bf::part_emitter_burst, {system, Access_Real(self, iv::PartEmitter), particle, 1});
}

void Laser_Draw(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    Draw_SetColour(kRed);
    // Stricter than the test in Laser_Sparks: a mount whose ship field is set draws its beam only
    // while display is above 0.
    const bool live = Access_Equals(Access_Var(self, iv::fire), 1) && Access_Equals(Access_Var(self, iv::ship), 0) &&
                      Access_Equals(Access_Var(self, iv::view), 1);
    Game_SetLine(1);
    if (live || Access_Above(Access_Real(self, iv::display), 0)) {
        Game_SetLine(2);
        Access_SetReal(self, iv::ww, 2);
        const double ww = 2;
        // Wide faint layers, then a bright core added on top and a white centre.
        struct Layer {
            double alpha, width;
        };
        // With ww at 2 the widths run 16, 14, 12, 8, 6, 4, 3, 2 and 1, each laid over the one
        // before.
        const Layer layers[] = {{0.05, ww * 8}, {0.05, ww * 7}, {0.05, ww * 6}, {0.1, ww * 4}, {0.1, ww * 3},
                                {0.2, ww * 2},  {0.3, ww * 1.5}, {0.6, ww},    {0.2, ww / 2}};
        Game_SetLine(7);
        Draw_SetColour(kRed);
        int32_t line = 8;
        for (size_t k = 0; k < std::size(layers); ++k) {
            // Indexes 7 and 8 are the core and the white centre of the table above, so a layer
            // added before them means changing these two tests. The added blending stays on for
            // the centre as well.
            if (k == 7) GR_SetBlendMode(kBlendAdd);
            if (k == 8) Draw_SetColour(kColourWhite);
            Game_SetLine(line++);
            Draw_SetAlpha(float(layers[k].alpha));
            Access_Call(self, other, bf::draw_line_width, {x1, y1, x2, y2, layers[k].width});
        }
        Game_SetLine(line++);
        // Alpha and blend mode are put back, or the mount's own sprite and whatever is drawn next
        // would take on the beam's settings.
        Draw_SetAlpha(1);
        GR_SetBlendMode(kBlendNormal);
        Game_SetLine(line);
        // Counts draws: a display of 5 shows the beam for five of them and then stops at 0.
        if (Access_Above(Access_Real(self, iv::display), 0)) Game_AddInPlace(Access_Var(self, iv::display), -1);
    }
    Game_SetLine(30);
    // Drawn last and in every case, so the mount covers the beam where they overlap.
    Instance_DrawSelf(self);
}
