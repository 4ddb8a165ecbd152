// level_autopilot: flies a level of the embedded game headless from its map's
// route and writes the keys that won it as a replay.
//
//   level_autopilot MAP ZONE LEVEL REPLAY [FRAME_LIMIT [window]]
//
// "window" flies in a window of its own, where the mouse pass runs: the
// flights that shoot need it.
// MAP is tools/levels/maps/<room>.txt: the route's waypoints (cells, taken at
// their top-left pixel as the pieces are) and then the finish 'F' are flown
// to in order. Each frame the pilot wants a velocity toward the next point,
// slowing so that it can stop there, and picks the set of thruster keys whose
// summed push best gives the acceleration to reach it. The ship's
// acceleration per thruster and the pull of gravity are learnt as it flies.
// A point behind a corner is reached round it, on the shortest way through
// a grid of the map's walls grown by the ship's size. A crashed ship is
// restarted with K, and every thruster key is pressed and let go once (the
// restart clears the keys, not the thrust they started). A ship that turns
// is pointed along the wanted acceleration first (autopilot_turning.cpp) and
// flies the route more slowly.
// Errands come before the route: a battery not full is charged from its
// first open side (the energizer charges only from there) until full; with a
// gimballed gun the ship stops where it sees a target not yet hit and shoots
// until it is; with a fixed gun it flies to the point on the gun's line to a
// target nearest it and fires when lined up. Bound for the finish with
// errands left, it goes for them anywhere. A shot puts the pointer on the
// mark and clicks (the gun and the energizer fire on the global left press).
// A moving block is waited out where its sweep allows, else dodged.
//
// LEVEL_AUTOPILOT_TRACE=1 writes the pilot's state every frame to stderr.
//
// The flight goes through the same runner, clock and keyboard path as the
// replay test, so the written keys win there at the same frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/Game_Access.h"
#include "game/Laser_Common.h"
#include "game/LevelReplay.h"
#include "game/ShipLevel.h"
#include "game/Ship_Models.h"
#include "support/TempFolder.h"
#include "autopilot_turning.h"
#include "world/Instance_Class.h"

namespace {

struct Point {
    double x = 0, y = 0;
};
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double Length(Point a) { return std::sqrt(Dot(a, a)); }

struct Course {
    std::string room;
    std::vector<Point> points;  // the route, then the finish
    double width = 0, height = 0, cell = 0;
    std::vector<std::string> grid;  // the map's rows
};

bool ReadMap(const std::string& path, Course& course)
{
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    int32_t cell = 0, row = -1;
    std::vector<Point> route;
    Point finish{-1, -1};
    std::vector<std::pair<int32_t, int32_t>> cells;
    while (std::getline(in, line)) {
        if (row >= 0) {
            course.grid.push_back(line);
            const size_t f = line.find('F');
            if (f != std::string::npos) finish = {double(f) * cell, double(row) * cell};
            ++row;
            continue;
        }
        if (line.rfind("---", 0) == 0) {
            row = 0;
            continue;
        }
        const std::string text = line.substr(0, line.find('#'));
        std::istringstream words(text);
        std::string key;
        words >> key;
        if (key == "room:") words >> course.room;
        if (key == "cell:") words >> cell;
        if (key == "size:") words >> course.width >> course.height;
        if (key == "route:") {
            std::string point;
            while (words >> point) {
                int32_t c = 0, r = 0;
                if (std::sscanf(point.c_str(), "%d,%d", &c, &r) == 2) cells.push_back({c, r});
            }
        }
    }
    course.cell = cell;
    for (const auto& [c, r] : cells) course.points.push_back({double(c) * cell, double(r) * cell});
    if (finish.x < 0 || course.room.empty()) return false;
    course.points.push_back(finish);
    return true;
}

// The push of each thruster in the room's frame, for a ship that keeps its angle 0.
std::vector<Point> ThrusterPushes(const ShipModel& model)
{
    std::vector<Point> pushes(model.thrusters.size());
    for (const ShipPush& push : model.pushes) {
        if (push.thruster < 0 || size_t(push.thruster) >= pushes.size()) continue;
        const double pi = std::acos(-1.0);
        const Point p = push.slanted ? Point{std::cos(push.direction * pi / 180), -std::sin(push.direction * pi / 180)}
                                     : Point{push.sx * push.factor, push.sy * push.factor};
        pushes[size_t(push.thruster)] = pushes[size_t(push.thruster)] + p;
    }
    return pushes;
}

// A moving obstacle: its box now and its velocity over the last frame.
struct Mover {
    double left, top, right, bottom;
    Point velocity;
    // The sweep seen so far of its top-left corner; an axis it has turned
    // back on is known to be bounded by it.
    Point low, high;
    bool turnedX = false, turnedY = false;

    // Its shift after `t` frames at its speed, turning back at the ends of
    // its sweep on an axis it has turned back on before.
    Point ShiftAfter(double t) const
    {
        const auto along = [t](double at, double speed, double lo, double hi, bool turned) {
            double p = at + speed * t;
            if (turned && hi - lo > 1)
                for (int32_t n = 0; n < 8 && (p < lo || p > hi); ++n) p = p < lo ? 2 * lo - p : 2 * hi - p;
            return p - at;
        };
        return {along(left, velocity.x, low.x, high.x, turnedX), along(top, velocity.y, low.y, high.y, turnedY)};
    }
};

// A fixed laser mount's beam: its line, whether it is lit, the frames left in
// its phase and the lengths of its phases.
struct Beam {
    Point from, to;
    bool lit;
    int32_t left_frames, onFrames, offFrames;

    // How far `p` is from the beam's line (a slanted beam's box holds much
    // room that the beam never touches).
    double Distance(Point p) const { return Length(p - Nearest(p)); }

    // The point of the beam's line nearest `p`.
    Point Nearest(Point p) const
    {
        const Point along = to - from;
        const double length = Dot(along, along);
        const double share = length > 0 ? std::clamp(Dot(p - from, along) / length, 0.0, 1.0) : 0.0;
        return from + along * share;
    }

    bool LitAfter(int32_t frames) const
    {
        if (onFrames < 0) return true;
        bool on = lit;
        int32_t count = left_frames;
        for (int32_t t = 0; t < frames; ++t) {
            if (count <= 0) {
                count = on ? offFrames : onFrames;
                on = !on;
            }
            --count;
        }
        return on;
    }
};

// What the ship must not touch on its way: walls and the batteries on them.
constexpr int32_t kSolids[] = {Obj::obj_wall, Obj::obj_battery};

// The room's free space for the ship on a grid, walls grown by the ship's
// half size, and the shortest way through it between two points: a route
// point that lies behind a corner is reached round it.
class Planner {
public:
    // From the map's walls and slopes (the room deactivates the walls out of
    // view, so they cannot be asked) and the batteries, grown by the ship's
    // half size and a clearance.
    void Build(CInstance* ship, const Course& course)
    {
        const double half = std::max({Access_Builtin(ship, bv::sprite_width), Access_Builtin(ship, bv::sprite_height),
                                      Access_Builtin(ship, bv::bbox_right) - Access_Builtin(ship, bv::bbox_left),
                                      Access_Builtin(ship, bv::bbox_bottom) - Access_Builtin(ship, bv::bbox_top)}) /
                            2;
        m_columns = int32_t(course.width / kCell) + 1;
        m_rows = int32_t(course.height / kCell) + 1;
        m_blocked.assign(size_t(m_columns) * size_t(m_rows), false);
        const double grow = half + kClearance;
        m_grow = grow;
        const auto block = [&](double left, double top, double right, double bottom) {
            const int32_t c0 = std::max(0, int32_t((left - grow) / kCell)), r0 = std::max(0, int32_t((top - grow) / kCell));
            const int32_t c1 = std::min(m_columns - 1, int32_t((right + grow) / kCell));
            const int32_t r1 = std::min(m_rows - 1, int32_t((bottom + grow) / kCell));
            for (int32_t r = r0; r <= r1; ++r)
                for (int32_t c = c0; c <= c1; ++c) m_blocked[Index(c, r)] = true;
        };
        for (size_t r = 0; r < course.grid.size(); ++r)
            for (size_t c = 0; c < course.grid[r].size(); ++c)
                if (std::string("#7913").find(course.grid[r][c]) != std::string::npos)
                    block(double(c) * course.cell, double(r) * course.cell, double(c + 1) * course.cell,
                          double(r + 1) * course.cell);
        for (CInstance* battery : ship_game::All(Obj::obj_battery))
            block(Access_Builtin(battery, bv::bbox_left), Access_Builtin(battery, bv::bbox_top),
                  Access_Builtin(battery, bv::bbox_right), Access_Builtin(battery, bv::bbox_bottom));
    }

    // No blocked cell on the straight way from `a` to `b`.
    bool Straight(Point a, Point b) const
    {
        const double length = Length(b - a);
        const int32_t steps = int32_t(length / (kCell / 4)) + 1;
        for (int32_t k = 0; k <= steps; ++k)
            if (Blocked(a + (b - a) * (double(k) / steps))) return false;
        return true;
    }

    bool Built() const { return !m_blocked.empty(); }

    // How far the walls are grown: the ship's half size and the clearance.
    double Grow() const { return m_grow; }

    // The cell centres of the shortest way from `from` to `to`, `to` last;
    // empty when there is none.
    std::vector<Point> Way(Point from, Point to) const
    {
        const int32_t start = Cell(from), goal = Cell(to);
        if (start < 0 || goal < 0) return {};
        std::vector<int32_t> came(m_blocked.size(), -1);
        std::vector<int32_t> queue{start};
        came[size_t(start)] = start;
        for (size_t head = 0; head < queue.size() && came[size_t(goal)] < 0; ++head) {
            const int32_t at = queue[head], c = at % m_columns, r = at / m_columns;
            for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                const int32_t nc = c + dc, nr = r + dr;
                if (nc < 0 || nr < 0 || nc >= m_columns || nr >= m_rows) continue;
                const int32_t next = int32_t(Index(nc, nr));
                if (came[size_t(next)] >= 0 || (m_blocked[size_t(next)] && next != goal)) continue;
                came[size_t(next)] = at;
                queue.push_back(next);
            }
        }
        if (came[size_t(goal)] < 0) return {};
        std::vector<Point> way{to};
        for (int32_t at = came[size_t(goal)]; at != start; at = came[size_t(at)])
            way.insert(way.begin(), Point{(at % m_columns + 0.5) * kCell, (at / m_columns + 0.5) * kCell});
        return way;
    }

    bool Blocked(Point p) const
    {
        const int32_t cell = Cell(p);
        return cell < 0 || m_blocked[size_t(cell)];
    }

private:
    size_t Index(int32_t c, int32_t r) const { return size_t(r) * size_t(m_columns) + size_t(c); }
    int32_t Cell(Point p) const
    {
        const int32_t c = int32_t(p.x / kCell), r = int32_t(p.y / kCell);
        if (c < 0 || r < 0 || c >= m_columns || r >= m_rows) return -1;
        return int32_t(Index(c, r));
    }

    static constexpr double kCell = 32;       // pixels a side of a grid cell
    static constexpr double kClearance = 24;  // pixels kept from a wall beyond the ship's half size
    int32_t m_columns = 0, m_rows = 0;
    double m_grow = 0;
    std::vector<bool> m_blocked;
};

class Pilot {
public:
    explicit Pilot(Course course) : m_course(std::move(course)) {}

    std::vector<level_replay::KeyChange> Frame(int32_t frame)
    {
        std::set<char> want;
        CInstance* ship = ship_game::First(Obj::obj_ship);
        if (ship_game::First(Obj::obj_ship_crashed) != nullptr) {
            // Restart: K down for a few frames.
            if (m_havePosition)
                std::fprintf(stderr, "level_autopilot: crashed near (%.0f, %.0f) at %.1f px/frame in frame %d\n",
                             m_position.x, m_position.y, Length(m_velocity), frame);
            if (frame % 8 < 4) want.insert('K');
            m_havePosition = false;
            m_restarted = true;
        } else if (ship != nullptr) {
            Steer(ship, frame, want);
        }
        std::vector<level_replay::KeyChange> changes;
        // A press while crashed restarts the ship, which clears the keys the
        // pilot believes down: only a flying ship shoots.
        if (ship != nullptr && ship_game::First(Obj::obj_ship_crashed) == nullptr) Aim(ship, changes);
        for (char key : m_down)
            if (want.count(key) == 0) changes.push_back({key, false});
        for (char key : want)
            if (m_down.count(key) == 0) changes.push_back({key, true});
        m_down = want;
        return changes;
    }

private:
    // The pointer on the nearest mark in sight, and a click every other
    // frame while there is one (the weapon fires when it has reloaded).
    void Aim(CInstance* ship, std::vector<level_replay::KeyChange>& changes)
    {
        const Point from{Access_Builtin(ship, bv::x), Access_Builtin(ship, bv::y)};
        CInstance* best = nullptr;
        Point bestAt;
        for (const int32_t object : {int32_t(Obj::obj_target), int32_t(Obj::obj_battery)})
            for (CInstance* mark : ship_game::All(object)) {
                if (object == Obj::obj_target && (Access_Builtin(mark, bv::image_index) >= 1 || FixedGun() != nullptr))
                    continue;
                if (object == Obj::obj_battery && Access_Real(mark, iv::charge) >= Access_Real(mark, iv::cmax)) continue;
                const Point at{(Access_Builtin(mark, bv::bbox_left) + Access_Builtin(mark, bv::bbox_right)) / 2,
                               (Access_Builtin(mark, bv::bbox_top) + Access_Builtin(mark, bv::bbox_bottom)) / 2};
                if (Length(at - from) > kShotReach || (best && Length(at - from) >= Length(bestAt - from))) continue;
                const double wall =
                    Access_Call(ship, ship, bf::collision_line, {from.x, from.y, at.x, at.y, double(Obj::obj_wall), 1, 1});
                if (Game_RealToInt32(wall) != kNoone) continue;
                best = mark;
                bestAt = at;
            }
        if (m_clickDown) {
            changes.push_back({level_replay::kLeftClick, false});
            m_clickDown = false;
            return;
        }
        ++m_sinceClick;
        if (FixedGunLinedUp(ship, from)) {
            m_sinceClick = 0;
            changes.push_back({level_replay::kLeftClick, true});
            m_clickDown = true;
            return;
        }
        if (best == nullptr) return;
        changes.push_back({level_replay::kPointer, false, int32_t(std::lround(bestAt.x)), int32_t(std::lround(bestAt.y))});
        changes.push_back({level_replay::kLeftClick, true});
        m_sinceClick = 0;
        m_clickDown = true;
    }

    void Steer(CInstance* ship, int32_t frame, std::set<char>& want)
    {
        const ShipModel* model = Ship_ModelOf(ship->object_index);
        if (model == nullptr) return;
        if (m_pushes.empty()) m_pushes = ThrusterPushes(*model);
        const Point position{Access_Builtin(ship, bv::x), Access_Builtin(ship, bv::y)};
        if (m_havePosition && Length(position - m_position) > kJump) {
            // Put back without a crash seen (a press restarted it): the keys
            // were cleared, so every wanted key goes down again.
            m_down.clear();
            m_havePosition = m_haveVelocity = false;
            m_restarted = true;
        }
        if (m_restarted) m_turning.Restarted();
        Point velocity;
        if (m_havePosition) velocity = position - m_position;
        if (m_havePosition && m_haveVelocity) Learn(velocity - m_velocity);
        m_haveVelocity = m_havePosition;
        m_havePosition = true;
        m_position = position;
        m_velocity = velocity;
        if (m_restarted && m_resync < 2) {
            // The restart cleared the keys but not the thrusters they had
            // started, and a thruster stops only on its key's release: every
            // key goes down for a frame and comes up.
            if (m_resync++ == 0)
                for (const auto& thruster : model->thrusters)
                    if (thruster.key != nullptr && thruster.key[0] != '\0') want.insert(thruster.key[0]);
            m_havePosition = m_haveVelocity = false;
            m_down.erase('K');
            return;
        }
        m_resync = 0;
        if (m_restarted) {
            // Back at the start or a checkpoint: on from the nearest point of the route.
            m_restarted = false;
            m_next = 0;
            for (size_t i = 1; i < m_course.points.size(); ++i)
                if (Length(m_course.points[i] - position) < Length(m_course.points[m_next] - position)) m_next = i;
        }

        // The next point: passed when near it, the finish held; a battery to
        // charge or a target to line a fixed gun up with comes first.
        if (!m_planner.Built()) m_planner.Build(ship, m_course);
        const bool errand = Errand(ship, position, m_station);
        // A point passed, or one the ship cannot reach (in a wall), is left behind.
        if (!errand)
            while (m_next + 1 < m_course.points.size() &&
                   (Length(m_course.points[m_next] - position) < kPassed || m_planner.Blocked(m_course.points[m_next])))
                ++m_next;
        const Point goal = errand ? m_station : m_course.points[m_next];
        Point target = goal;
        bool last = errand || m_next + 1 == m_course.points.size();
        if (!ClearForShip(ship, position, goal)) {
            // Round the corner: on to the farthest point of the way in sight.
            if (frame % kReplan == 0 || Length(goal - m_wayGoal) > 1) {
                m_way = m_planner.Way(position, goal);
                m_wayGoal = goal;
            }
            bool seen = false;
            for (const Point& p : m_way)
                if (ClearForShip(ship, position, p)) {
                    target = p;
                    last = false;
                    seen = true;
                }
            if (!seen && !m_way.empty()) {
                target = m_way.front();  // the next cell of the way, near enough to reach
                last = false;
            }
        }
        const Point to = target - position;
        const double distance = Length(to);
        // A ship that turns to push brakes and corners later than one that does not.
        const double slower = TurningPilot::Turns(*model) ? kTurningShare : 1.0;
        const double brake = std::max(0.02, 0.4 * m_gain) * slower * (slower < 1 ? m_turning.PushShare() : 1.0);
        TrackMovers();
        const double top = (NearHazard(position) ? kHazardSpeed : kTopSpeed) * slower;
        // A ship that must turn round to brake starts braking that much sooner.
        const double lead = TurningPilot::Turns(*model) ? m_turning.BrakeLead() * Length(velocity) / 2 : 0.0;
        double speed =
            std::min(top, std::sqrt(2 * brake * std::max(0.0, distance - lead)) + (last ? 0.0 : kCornerSpeed * slower));
        // A ship that turns to push comes to a stop gently, or it circles
        // round the point it should hold; and it gains speed toward a point
        // only as it heads for it, or it circles round that point.
        const bool hold = last && slower < 1 && distance < kHoldReach;
        if (last && slower < 1) speed = std::min(speed, distance * kGentle);
        if (hold) speed = std::min(speed, kHoldSpeed);
        if (slower < 1 && distance > 0)
            speed = std::min(speed, std::max(0.0, Dot(velocity, to * (1 / distance))) + kCornerSpeed);
        if (last && distance < 6) speed = 0;
        const Point direction = distance > 0 ? to * (1 / distance) : Point{};
        // Through a moving obstacle's way only when it will not be there:
        // go on, else wait (braking), else get out of its way.
        // A ship that turns to brake keeps farther off and looks further ahead.
        const double half = Access_Builtin(ship, bv::sprite_width) / 2 + kMargin;
        m_lookAhead = int32_t(kLookAhead / slower);
        const Point going = direction * std::max(speed, 3.0);
        const double stopping = std::max(1e-3, brake);
        Point wanted = direction * speed;
        // A turning ship that is to stop at a point it is not heading for
        // stops first, then comes straight on: correcting its way as it goes
        // sets it circling round the point.
        if (last && slower < 1 && Length(velocity) > kStopFirst &&
            Dot(velocity, direction) < std::cos(kOffWay) * Length(velocity))
            wanted = {};
        // Already on the way across a dark beam, or near one that stays dark
        // long enough to cross it at the speed the ship goes: over it at full
        // speed, for turning back takes longer than going on.
        bool crossing = false, waiting = false;
        const Beam* crossed = nullptr;
        for (const Beam& beam : m_beams) {
            const double away = beam.Distance(position);
            if (beam.lit || away > half + kBeamWidth + kCrossReach || Dot(velocity, direction) <= 0) continue;
            const Point toward = away > 0 ? (beam.Nearest(position) - position) * (1 / away) : direction;
            const double across = Dot(direction, toward);
            const double frames = (away + half + kBeamWidth) / std::max(0.5, across) /
                                  std::max(kCrossSpeed, Dot(velocity, direction));
            if (away < half + kBeamWidth || (across > 0.5 && beam.left_frames > kCrossSpare * frames)) {
                crossing = true;
                crossed = &beam;
            }
        }
        // Another beam just past the one crossed may light before the ship
        // is over it too: across slowly enough to stop short of it.
        bool beamBeyond = false;
        for (const Beam& beam : m_beams)
            if (crossing && &beam != crossed && beam.Distance(position) < 2 * kCrossReach + half) beamBeyond = true;
        if (crossing) {
            wanted = direction * (beamBeyond ? kCrossSpeed : kHazardSpeed);
        } else if (Meets(position, going, 0, distance, half)) {
            if (!Meets(position, velocity, stopping, Length(velocity) * Length(velocity) / (2 * stopping), half)) {
                // Waiting: held where the wait began, for a ship that must
                // turn to push drifts off a standstill it only asks for.
                if (!m_waiting) m_waitAt = position;
                waiting = true;
                wanted = (m_waitAt - position) * kHold;
                if (Length(wanted) > top) wanted = wanted * (top / Length(wanted));
            } else {
                wanted = Dodge(ship, position, half);
            }
        }
        m_waiting = waiting;
        // The push to give: the change of velocity over a few frames, less gravity.
        const Point accel = (wanted - velocity) * (1.0 / kSettle) - m_gravity;

        // Every set of thrusters, the best match of its summed push; a ship
        // that turns has its own choice.
        size_t best = 0;
        double bestError = Length(accel);
        const size_t count = TurningPilot::Turns(*model) ? 0 : m_pushes.size();
        for (size_t set = 1; set < (size_t(1) << count); ++set) {
            Point sum;
            for (size_t t = 0; t < count; ++t)
                if (set & (size_t(1) << t)) sum = sum + m_pushes[t];
            const double error = Length(accel - sum * m_gain);
            if (error < bestError - 1e-9) {
                bestError = error;
                best = set;
            }
        }
        m_command = {};
        for (size_t t = 0; t < count; ++t)
            if (best & (size_t(1) << t)) {
                m_command = m_command + m_pushes[t];
                const char* key = model->thrusters[t].key;
                if (key != nullptr && key[0] != '\0') want.insert(key[0]);
            }
        if (TurningPilot::Turns(*model)) {
            const TurningPilot::Vec push =
                m_turning.Choose(ship, *model, {wanted.x - velocity.x, wanted.y - velocity.y}, {m_gravity.x, m_gravity.y},
                                 m_gain, hold, want);
            m_command = {push.x, push.y};
        }
        m_commands.push_back(m_command);
        if (std::getenv("LEVEL_AUTOPILOT_TRACE") != nullptr) {
            std::ostringstream keys;
            for (char key : want) keys << key;
            keys << " thrust";
            for (int32_t t = 0; t < 4; ++t)
                if (RValue* item = Access_Item(Access_Global(gv::thrust), t)) keys << int(RValue_ToReal(item));
            std::fprintf(stderr, "trace: at (%.0f, %.0f) v (%.2f, %.2f) wants (%.2f, %.2f) to point %zu (%.0f, %.0f) goal (%.0f, %.0f) errand %d way %zu keys %s g (%.3f, %.3f) gain %.3f ship %d hit %g charged %g grav %g\n",
                         position.x, position.y, velocity.x, velocity.y, wanted.x, wanted.y, m_next, target.x, target.y, goal.x, goal.y, m_errand, m_way.size(), keys.str().c_str(),
                         m_gravity.x, m_gravity.y, m_gain, ship->id, Access_GlobalReal(gv::targets_hit),
                         Access_GlobalReal(gv::batteries_charged), Access_GlobalReal(gv::grav));
            for (const Beam& beam : m_beams)
                std::fprintf(stderr, "beam: lit %d for %d more frames, %.0f away\n", int(beam.lit), beam.left_frames,
                             beam.Distance(position));
        }
    }

    static CInstance* FixedGun()
    {
        // As the gun reads it: one whose fixed holds no number keeps its angle.
        for (CInstance* gun : ship_game::All(Obj::obj_gun))
            if (!Access_Equals(Access_Var(gun, iv::fixed), 0)) return gun;
        return nullptr;
    }

    // The free points round `mark` (nearest first) from which it is in sight.
    std::vector<Point> InSightOf(CInstance* ship, Point mark)
    {
        if (!m_planner.Built()) m_planner.Build(ship, m_course);
        std::vector<Point> found;
        const double pi = std::acos(-1.0);
        for (double radius = 200; radius <= kShotReach - 100 && found.empty(); radius += 100)
            for (int32_t k = 0; k < 16; ++k) {
                const Point at = mark + Point{std::cos(k * pi / 8), std::sin(k * pi / 8)} * radius;
                if (!m_planner.Blocked(at) && Clear(ship, at, mark)) found.push_back(at);
            }
        return found;
    }

    static Point Centre(CInstance* i)
    {
        return {(Access_Builtin(i, bv::bbox_left) + Access_Builtin(i, bv::bbox_right)) / 2,
                (Access_Builtin(i, bv::bbox_top) + Access_Builtin(i, bv::bbox_bottom)) / 2};
    }

    static bool Clear(CInstance* ship, Point a, Point b)
    {
        for (const int32_t solid : kSolids)
            if (Game_RealToInt32(Access_Call(ship, ship, bf::collision_line, {a.x, a.y, b.x, b.y, double(solid), 1, 1})) !=
                kNoone)
                return false;
        return true;
    }

    // The way from `a` to `b` is clear for the ship's body (the planner's
    // grid, walls grown by the ship's half size); the cell the ship is in
    // may be blocked (it is near a wall), so the way is looked at from the
    // first free point on.
    bool ClearForShip(CInstance* ship, Point a, Point b)
    {
        if (!m_planner.Built()) m_planner.Build(ship, m_course);
        const double length = Length(b - a);
        Point from = a;
        for (double d = 0; d < std::min(length, 96.0) && m_planner.Blocked(from); d += 8) from = a + (b - a) * (d / length);
        return m_planner.Straight(from, b);
    }

    // The direction a fixed gun fires in.
    static Point GunDirection(CInstance* gun)
    {
        const double pi = std::acos(-1.0), angle = Access_Builtin(gun, bv::image_angle) * pi / 180;
        return {std::cos(angle), -std::sin(angle)};
    }

    // A fixed gun's shot from here would pass through a target not yet hit,
    // with no wall between. The shot leaves a frame after the click and
    // carries the ship's velocity across its line.
    bool FixedGunLinedUp(CInstance* ship, Point from) const
    {
        CInstance* gun = FixedGun();
        if (gun == nullptr) return false;
        const Point direction = GunDirection(gun);
        const Point velocity = m_haveVelocity ? m_velocity : Point{};
        const Point across = velocity - direction * Dot(velocity, direction);
        const Point shot = from + velocity * kShotDelay;
        for (CInstance* mark : ship_game::All(Obj::obj_target)) {
            if (Access_Builtin(mark, bv::image_index) >= 1) continue;
            const Point to = Centre(mark) - shot;
            const double ahead = Dot(to, direction);
            const double flight = ahead / std::max(1.0, kBulletSpeed + Dot(velocity, direction));
            const Point miss = to - direction * ahead - across * flight;
            const double aside = Length(miss);
            if (ahead > 0 && ahead < kShotReach && aside < kLinedUp && Clear(ship, from, Centre(mark))) return true;
        }
        return false;
    }

    // The place to fly to for the nearest errand within a detour of here: a
    // battery not full, charged from its open side (the energizer charges
    // only from the first side of left, right, up and down with no wall), or,
    // with a fixed gun, a target, shot from a point on the gun's line to it.
    // An errand not done in its time is given up.
    bool Errand(CInstance* ship, Point position, Point& station)
    {
        // Bound for the finish with errands left, the pilot goes anywhere
        // for them, round corners on the way it finds.
        const bool anywhere = m_next + 1 == m_course.points.size();
        double best = anywhere ? 1e12 : kDetour;
        int32_t bestId = -1;
        const auto consider = [&](CInstance* mark, Point at) {
            if (m_givenUp.count(mark->id) != 0) return;
            const double distance = Length(at - position);
            if (distance >= best || (!anywhere && !ClearForShip(ship, position, at))) return;
            best = distance;
            bestId = mark->id;
            station = at;
        };
        for (CInstance* battery : ship_game::All(Obj::obj_battery)) {
            if (Access_Real(battery, iv::charge) >= Access_Real(battery, iv::cmax)) continue;
            const Point centre{Access_Builtin(battery, bv::x), Access_Builtin(battery, bv::y)};
            for (const Point side : {Point{-1, 0}, Point{1, 0}, Point{0, -1}, Point{0, 1}}) {
                const Point probe = centre + side * kBatteryProbe;
                if (Access_Call(battery, battery, bf::place_meeting, {probe.x, probe.y, double(Obj::obj_wall)}) > 0.5)
                    continue;
                // A large ship stands off far enough to be clear of the battery grown by its size.
                const double halfBattery = (Access_Builtin(battery, bv::bbox_right) - Access_Builtin(battery, bv::bbox_left)) / 2;
                consider(battery, centre + side * std::max(kChargeStand, halfBattery + m_planner.Grow() + kStandOff));
                break;
            }
        }
        // A gimballed gun shoots a target in sight from where the ship stops
        // on seeing it, until it is hit.
        if (ship_game::First(Obj::obj_gun) != nullptr && FixedGun() == nullptr)
            for (CInstance* mark : ship_game::All(Obj::obj_target)) {
                if (Access_Builtin(mark, bv::image_index) >= 1) continue;
                const bool held = mark->id == m_errand;
                if (Length(Centre(mark) - position) < kShotReach && Clear(ship, position, Centre(mark)))
                    consider(mark, held ? m_holdAt : position);
                else if (anywhere)
                    for (const Point& at : InSightOf(ship, Centre(mark))) {
                        consider(mark, at);  // toward a free point that sees it
                        break;
                    }
            }
        if (CInstance* gun = FixedGun()) {
            const Point direction = GunDirection(gun);
            for (CInstance* mark : ship_game::All(Obj::obj_target)) {
                if (Access_Builtin(mark, bv::image_index) >= 1) continue;
                const Point centre = Centre(mark);
                // The firing point on the gun's line to it nearest the ship.
                Point nearest;
                bool found = false;
                for (double back = kShotFrom; back <= kShotReach - 100; back += 50) {
                    const Point at = centre - direction * back;
                    if (!Clear(ship, at, centre)) break;
                    if (ClearForShip(ship, position, at) && (!found || Length(at - position) < Length(nearest - position))) {
                        nearest = at;
                        found = true;
                    }
                }
                if (found) consider(mark, nearest);
            }
        }
        if (bestId < 0) {
            m_errand = -1;
            return false;
        }
        if (bestId != m_errand) {
            m_errand = bestId;
            m_errandFrames = 0;
            m_holdAt = station;
        }
        if (++m_errandFrames > kErrandFrames) {
            m_givenUp.insert(bestId);
            std::fprintf(stderr, "level_autopilot: gave up the errand to instance %d\n", bestId);
        }
        return true;
    }

    void TrackMovers()
    {
        std::map<int32_t, Mover> now;
        for (CInstance* i : ship_game::All(Obj::obj_obstacle)) {
            Mover m{Access_Builtin(i, bv::bbox_left), Access_Builtin(i, bv::bbox_top), Access_Builtin(i, bv::bbox_right),
                    Access_Builtin(i, bv::bbox_bottom), {}, {}, {}};
            const auto before = m_movers.find(i->id);
            m.low = m.high = {m.left, m.top};
            if (before != m_movers.end()) {
                const Mover& was = before->second;
                m.velocity = {m.left - was.left, m.top - was.top};
                m.low = {std::min(was.low.x, m.left), std::min(was.low.y, m.top)};
                m.high = {std::max(was.high.x, m.left), std::max(was.high.y, m.top)};
                m.turnedX = was.turnedX || m.velocity.x * was.velocity.x < 0;
                m.turnedY = was.turnedY || m.velocity.y * was.velocity.y < 0;
            }
            now[i->id] = m;
        }
        m_movers = std::move(now);
        m_beams.clear();
        for (CInstance* i : ship_game::All(Obj::obj_laser_mount_top)) {
            const double angle = Access_Real(i, iv::angle), length = Access_Real(i, iv::max_dist);
            const double x0 = Access_Builtin(i, bv::x) + Laser_DirX(kLaserFixedOffset, angle);
            const double y0 = Access_Builtin(i, bv::y) + Laser_DirY(kLaserFixedOffset, angle);
            const double x1 = x0 + Laser_DirX(length, angle), y1 = y0 + Laser_DirY(length, angle);
            m_beams.push_back({{x0, y0}, {x1, y1},
                               Access_Real(i, iv::fire) == 1, int32_t(Access_Real(i, iv::fire_count)),
                               int32_t(Access_Real(i, iv::count_on)), int32_t(Access_Real(i, iv::count_off))});
        }
    }

    bool NearHazard(Point p) const
    {
        const auto near = [p](double left, double top, double right, double bottom) {
            return p.x > left - kHazardReach && p.x < right + kHazardReach && p.y > top - kHazardReach &&
                   p.y < bottom + kHazardReach;
        };
        for (const auto& [id, m] : m_movers)
            if (Length(m.velocity) >= 0.05 && near(m.left, m.top, m.right, m.bottom)) return true;
        for (const Beam& beam : m_beams)
            if (beam.Distance(p) < kHazardReach) return true;
        return false;
    }

    // Out of a moving obstacle's way: across its motion, to the side where
    // the ship is and there is room, else with it.
    Point Dodge(CInstance* ship, Point position, double half)
    {
        const Mover* nearest = nullptr;
        double nearestDistance = 0;
        for (const auto& [id, m] : m_movers) {
            if (Length(m.velocity) < 0.05) continue;
            const Point centre{(m.left + m.right) / 2, (m.top + m.bottom) / 2};
            if (nearest == nullptr || Length(centre - position) < nearestDistance) {
                nearest = &m;
                nearestDistance = Length(centre - position);
            }
        }
        // A beam nearer than every mover is the one to get away from.
        for (const Beam& beam : m_beams)
            if (nearest != nullptr && beam.Distance(position) < nearestDistance) nearest = nullptr;
        if (nearest == nullptr) return AwayFromBeam(ship, position, half);
        const Point centre{(nearest->left + nearest->right) / 2, (nearest->top + nearest->bottom) / 2};
        const Point along = nearest->velocity * (1 / Length(nearest->velocity));
        Point across{-along.y, along.x};
        if (Dot(across, position - centre) < 0) across = across * -1;
        for (const Point& way : {across, across * -1, along})
            if (ClearForShip(ship, position, position + way * (2 * half + kMargin))) return way * kHazardSpeed;
        return {};
    }

    // Straight away from the nearest beam's line, where there is room.
    Point AwayFromBeam(CInstance* ship, Point position, double half)
    {
        const Beam* nearest = nullptr;
        for (const Beam& beam : m_beams)
            if (nearest == nullptr || beam.Distance(position) < nearest->Distance(position)) nearest = &beam;
        if (nearest == nullptr || nearest->Distance(position) < 1) return {};
        const Point away = (position - nearest->Nearest(position)) * (1 / nearest->Distance(position));
        if (!ClearForShip(ship, position, position + away * (2 * half + kMargin))) return {};
        return away * kHazardSpeed;
    }

    // Whether the ship, leaving `from` with velocity `v` and slowing by
    // `slowing` a frame until it has gone `reach` pixels, meets a moving
    // obstacle in the next frames.
    bool Meets(Point from, Point v, double slowing, double reach, double half) const
    {
        const double speed = Length(v);
        const Point heading = speed > 0 ? v * (1 / speed) : Point{};
        const auto inside = [half](Point p, double left, double top, double right, double bottom) {
            return p.x > left - half && p.x < right + half && p.y > top - half && p.y < bottom + half;
        };
        for (int32_t t = 0; t <= m_lookAhead; t += 3) {
            const double s =
                slowing > 0 ? std::min(speed * t - 0.5 * slowing * t * t, speed * speed / (2 * slowing)) : speed * t;
            const Point p = from + heading * std::min(std::max(s, 0.0), reach);
            for (const auto& [id, m] : m_movers) {
                if (Length(m.velocity) < 0.05) continue;
                const Point shift = m.ShiftAfter(double(t));
                if (inside(p, m.left + shift.x, m.top + shift.y, m.right + shift.x, m.bottom + shift.y)) return true;
            }
            for (const Beam& beam : m_beams)
                if (beam.Distance(p) < half + kBeamWidth && beam.LitAfter(t)) return true;
        }
        return false;
    }

    // The change of velocity a frame brought, against the push given two
    // frames before it (a key acts in the step after the frame it went down).
    void Learn(Point change)
    {
        // A shot's recoil is no push of the pilot's nor gravity.
        if (m_commands.size() < 2 || m_sinceClick < 4) return;
        const Point given = m_commands[m_commands.size() - 2];
        if (Length(change) > 4 * kTopSpeed) return;  // a bump, not a push
        const double size = Dot(given, given);
        if (size < 1e-9) {
            m_gravity = m_gravity * 0.7 + change * 0.3;
        } else {
            const double gain = Dot(change - m_gravity, given) / size;
            if (gain > 0) m_gain = m_gain * 0.8 + gain * 0.2;
        }
    }

    static constexpr double kPassed = 96;       // pixels from a waypoint that count as passing it
    static constexpr double kTopSpeed = 9;      // pixels a frame
    static constexpr double kCornerSpeed = 1.5;  // pixels a frame kept through a waypoint
    static constexpr double kSettle = 5;        // frames to reach the wanted velocity
    static constexpr double kMargin = 24;       // pixels kept from a moving obstacle
    static constexpr int32_t kLookAhead = 60;   // frames an obstacle's way is foreseen
    static constexpr double kHazardSpeed = 5;   // pixels a frame near a moving obstacle or a beam
    static constexpr double kHazardReach = 640;  // pixels from one that count as near
    static constexpr double kStopFirst = 0.5;    // pixels a frame a turning ship stops from before a stop off its way
    static constexpr double kOffWay = 0.8;       // radians off the way to a stop that a turning ship stops first at
    static constexpr double kHoldReach = 300;    // pixels from a stop a turning ship holds it from
    static constexpr double kHoldSpeed = 1;      // pixels a frame a turning ship comes on at holding a stop
    static constexpr double kGentle = 0.02;      // of its distance a turning ship flies a frame toward a stop
    static constexpr double kHold = 0.02;        // of the way back to where a wait began asked for a frame
    static constexpr double kCrossReach = 200;   // pixels from a dark beam's reach the ship starts across it from
    static constexpr double kCrossSpeed = 3.5;    // pixels a frame the ship is reckoned to cross a beam at, at least
    static constexpr double kCrossSpare = 1.3;   // the dark time a crossing needs, of the time it takes
    static constexpr double kBeamWidth = 4;      // pixels a beam reaches to either side of its line
    static constexpr double kShotReach = 900;    // pixels a mark is shot from
    static constexpr double kJump = 160;         // pixels in a frame that only a restart moves the ship
    static constexpr double kDetour = 900;       // pixels the pilot turns aside for an errand
    static constexpr double kBatteryProbe = 67;  // the battery's look for a wall at each side
    static constexpr double kChargeStand = 96;   // pixels from a battery's centre the ship charges it from
    static constexpr double kStandOff = 40;         // pixels beyond the grown battery (past its grid cell) a ship charges it from
    static constexpr double kShotFrom = 150;     // the nearest a fixed gun shoots a target from
    static constexpr double kLinedUp = 12;       // pixels off a target's centre a shot may pass
    static constexpr double kBulletSpeed = 25;   // pixels a frame the gun gives its bullet
    static constexpr double kShotDelay = 2;      // frames from the click to the shot
    static constexpr int32_t kErrandFrames = 1500;  // frames an errand may take
    static constexpr double kSideClearance = 20;    // pixels kept beside the ship's body on a straight way
    static constexpr int32_t kReplan = 10;          // frames between two searches of the way
    static constexpr double kTurningShare = 0.5;    // of the braking and top speed a turning ship uses

    Course m_course;
    size_t m_next = 0;
    std::vector<Point> m_pushes;
    std::vector<Point> m_commands;
    Point m_command, m_position, m_velocity, m_gravity;
    double m_gain = 0.3;
    bool m_havePosition = false, m_haveVelocity = false, m_restarted = false, m_clickDown = false;
    std::set<char> m_down;
    Point m_station, m_holdAt, m_wayGoal;
    Planner m_planner;
    TurningPilot m_turning;
    std::vector<Point> m_way;
    int32_t m_lookAhead = kLookAhead;
    bool m_waiting = false;
    Point m_waitAt;
    int32_t m_errand = -1, m_errandFrames = 0, m_resync = 0, m_sinceClick = 100;
    std::set<int32_t> m_givenUp;
    std::map<int32_t, Mover> m_movers;
    std::vector<Beam> m_beams;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: level_autopilot MAP ZONE LEVEL REPLAY [FRAME_LIMIT]\n");
        return 2;
    }
    Course course;
    if (!ReadMap(argv[1], course)) {
        std::fprintf(stderr, "level_autopilot: %s has no room or no finish 'F'\n", argv[1]);
        return 2;
    }
    level_replay::Replay replay;
    replay.room = course.room;
    replay.zone = std::atoi(argv[2]);
    replay.level = std::atoi(argv[3]);
    const int32_t limit = argc > 5 ? std::atoi(argv[5]) : 5000;
    Pilot pilot(course);
    TempFolder folder("level_autopilot");
    const level_replay::Flight flight =
        level_replay::Fly(folder, replay.room, replay.zone, replay.level, limit, [&](int32_t frame) {
            std::vector<level_replay::KeyChange> changes = pilot.Frame(frame);
            if (!changes.empty()) replay.changes[frame] = changes;
            return changes;
        },
        argc > 6 && std::string(argv[6]) == "window");
    if (flight.winFrame < 0) {
        std::fprintf(stderr, "level_autopilot: %s not won in %d frames (exit code %d)\n", replay.room.c_str(), limit,
                     flight.exitCode);
        return 1;
    }
    replay.frames = flight.winFrame;
    // Keys still down at the win come up after it: nothing more to write.
    std::ofstream out(argv[4]);
    out << level_replay::Format(replay, "The winning flight of " + replay.room + " (zone " + argv[2] + ", level " +
                                            argv[3] + "), made by tools/levels/level_autopilot.");
    std::printf("%s: won in frame %d\n", replay.room.c_str(), flight.winFrame);
    return out ? 0 : 1;
}
