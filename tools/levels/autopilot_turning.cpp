#include "autopilot_turning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/Game_Access.h"
#include "game/Ship_Models.h"
#include "world/Instance_Class.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double Wrap(double angle)
{
    while (angle > kPi) angle -= 2 * kPi;
    while (angle < -kPi) angle += 2 * kPi;
    return angle;
}

// A vector of the ship's frame turned into the room's by the body's angle.
TurningPilot::Vec Turned(TurningPilot::Vec v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

double Length(TurningPilot::Vec v) { return std::hypot(v.x, v.y); }

constexpr double kFirstSpinGain = 2e-4;  // a guess until the first turn is seen
constexpr double kSettle = 2;            // frames to reach the wanted spin
constexpr double kMaxSpin = 0.08;        // radians a frame the ship is let turn
constexpr double kTurnWeight = 2;        // turning against pushing in the choice of keys
constexpr double kNoTorque = 0.1;        // torque too small to learn the turning from
constexpr double kAligned = 0.5;         // radians off the heading the ship starts pushing
constexpr double kOffShare = 0.25;       // of the wanted push asked for far off the heading
constexpr double kRetarget = 0.3;        // of the full push a wish must ask to turn the ship for it
constexpr double kSettleVelocity = 15;   // frames to reach the wanted velocity
constexpr double kKeepPrimary = 0.6;     // radians a new heading must save to be taken
constexpr double kOpposed = -0.85;       // cosine of the angle between two pushes that brake each other
constexpr double kHoldSpin = 0.07;       // radians a frame a ship holding a point spins at
constexpr double kOwedKept = 0.9;        // of the push asked for and not given carried to the next frame

} // namespace

bool TurningPilot::Turns(const ShipModel& model)
{
    return model.fixedRot == 0;
}

void TurningPilot::Build(const ShipModel& model)
{
    m_count = model.thrusters.size();
    for (const ShipPush& push : model.pushes) {
        if (push.thruster < 0 || size_t(push.thruster) >= m_count) continue;
        const Vec f = push.slanted ? Vec{std::cos(push.direction * kPi / 180), -std::sin(push.direction * kPi / 180)}
                                   : Vec{push.sx * push.factor, push.sy * push.factor};
        m_pushes.push_back({size_t(push.thruster), {double(push.px), double(push.py)}, f});
    }
    m_spinGain = kFirstSpinGain;
    m_built = true;
}

void TurningPilot::Learn(double change)
{
    if (m_torques.size() < 2) return;
    const double given = m_torques[m_torques.size() - 2];
    if (std::fabs(change) > 0.2) return;  // a bump, not a push
    // The centre of mass read back puts a trace of torque on a push through it.
    if (std::fabs(given) < kNoTorque) {
        if (std::fabs(m_spin) > 1e-3) m_damping = std::clamp(m_damping * 0.9 + (-change / m_spin) * 0.1, 0.0, 0.5);
        return;
    }
    const double gain = (change + m_damping * m_spin) / given;
    if (gain > 0) m_spinGain = m_spinGain == kFirstSpinGain ? gain : m_spinGain * 0.8 + gain * 0.2;
}

TurningPilot::Vec TurningPilot::Choose(CInstance* ship, const ShipModel& model, Vec change, Vec gravity, double gain,
                                       bool hold, std::set<char>& want)
{
    // A ship that must turn to push settles on its velocity slowly: asked
    // for more, it chases a heading that runs round with it.
    Vec accel{change.x / kSettleVelocity - gravity.x, change.y / kSettleVelocity - gravity.y};
    // A push smaller than half a thruster's is given now and then: what was
    // asked for and not given is carried on, so that the ship does not
    // drift on a velocity a little off the one wanted, nor on one across its
    // push that it would never turn for.
    accel = {accel.x + m_owed.x, accel.y + m_owed.y};
    if (!m_built) Build(model);
    const double angle = Access_Builtin(ship, bv::phy_rotation) * kPi / 180;
    double spin = 0;
    if (m_haveAngle) spin = Wrap(angle - m_angle);
    if (m_haveAngle && m_haveSpin) Learn(spin - m_spin);
    m_haveSpin = m_haveAngle;
    if (!m_haveAngle) m_target = angle;
    m_haveAngle = true;
    m_angle = angle;
    m_spin = spin;

    // Every thruster's push in the ship's frame and its torque about the
    // centre of mass, which need not be the body's origin.
    const Vec centre = Turned({Access_Builtin(ship, bv::phy_com_x) - Access_Builtin(ship, bv::x),
                               Access_Builtin(ship, bv::phy_com_y) - Access_Builtin(ship, bv::y)},
                              -angle);
    const size_t count = m_count, sets = size_t(1) << count;
    std::vector<Vec> thrust(count);
    std::vector<double> turn(count, 0);
    for (const Push& push : m_pushes) {
        thrust[push.thruster] = {thrust[push.thruster].x + push.force.x, thrust[push.thruster].y + push.force.y};
        turn[push.thruster] += (push.at.x - centre.x) * push.force.y - (push.at.y - centre.y) * push.force.x;
    }
    // Every set of keys: its push and its torque.
    std::vector<Vec> force(sets);
    std::vector<double> torque(sets, 0);
    double maxForce = 0, maxLeft = 0, maxRight = 0;
    for (size_t set = 0; set < sets; ++set) {
        for (size_t t = 0; t < count; ++t)
            if (set & (size_t(1) << t)) {
                force[set] = {force[set].x + thrust[t].x, force[set].y + thrust[t].y};
                torque[set] += turn[t];
            }
        maxForce = std::max(maxForce, Length(force[set]));
        maxLeft = std::max(maxLeft, torque[set]);
        maxRight = std::max(maxRight, -torque[set]);
    }
    const double maxTorque = std::max(maxLeft, maxRight), turnTorque = std::min(maxLeft, maxRight);
    // A set pushes steadily when it hardly turns the ship, or when another
    // set of the same push turns it the other way: the two taken in turn
    // push straight on (a ship that steers by firing its side engines
    // unevenly has no other way to push along its length).
    std::vector<bool> paired(sets, false);
    for (size_t set = 1; set < sets; ++set)
        for (size_t other = 1; other < sets; ++other)
            if (torque[other] * torque[set] < 0 &&
                Length({force[other].x - force[set].x, force[other].y - force[set].y}) < 0.1 * maxForce)
                paired[set] = true;
    const auto steady = [&](size_t set) {
        return Length(force[set]) >= 0.5 * maxForce && (std::fabs(torque[set]) <= 0.15 * maxTorque || paired[set]);
    };

    // Where the ship will be when the keys chosen now act: the torque given
    // last frame has not shown yet.
    const double unseen = m_torques.empty() ? 0 : m_torques.back();
    const double spinThen = spin * (1 - m_damping) + m_spinGain * unseen;
    const double angleThen = angle + spin + spinThen;

    // The heading: the push of a set that pushes steadily, pointed
    // along the wanted acceleration, the one nearest the ship's heading. A
    // small correction keeps the heading: chasing each one sets the ship
    // circling round a point it should hold.
    const double wanted = Length(accel);
    if (wanted > kRetarget * gain * maxForce) {
        const double along = std::atan2(accel.y, accel.x);
        double bestTurn = 1e9;
        int32_t best = -1;
        for (size_t set = 1; set < sets; ++set) {
            if (!steady(set)) continue;
            const double heading = Wrap(along - std::atan2(force[set].y, force[set].x));
            double turn = std::fabs(Wrap(heading - angleThen));
            if (int32_t(set) != m_primary) turn += kKeepPrimary;
            if (turn < bestTurn) {
                bestTurn = turn;
                best = int32_t(set);
                m_target = heading;
            }
        }
        m_primary = best;
    }

    // The spin wanted: toward the heading, slowing so that it stops there.
    const double turnRate = m_spinGain * turnTorque;
    const double error = Wrap(m_target - angleThen);
    const double spinWanted =
        (error < 0 ? -1 : 1) * std::min(kMaxSpin, std::sqrt(2 * 0.5 * turnRate * std::fabs(error)));
    const double spinChange = (spinWanted - spinThen) / kSettle;

    // Holding a point: the ship spins slowly on a set that only turns it,
    // and pushes with a set that does not turn it whenever that push points
    // the way the velocity is to change (the push asked for and not given
    // is carried on until the turning brings the push round). Chasing a
    // heading for every small correction sets the ship circling.
    // A ship that cannot brake without turning round (no two sets that
    // push steadily push against each other) flies so all the way.
    if (!m_modeKnown) {
        m_modeKnown = true;
        m_spins = true;
        for (size_t a = 1; a < sets; ++a)
            for (size_t b = 1; b < sets; ++b)
                if (steady(a) && steady(b) &&
                    force[a].x * force[b].x + force[a].y * force[b].y < kOpposed * Length(force[a]) * Length(force[b]))
                    m_spins = false;
    }
    int32_t holdSet = -1;
    if (hold || m_spins) {
        size_t spinner = 0;
        for (size_t set = 1; set < sets; ++set)
            if (Length(force[set]) < 0.1 * maxForce && std::fabs(torque[set]) > std::fabs(torque[spinner])) spinner = set;
        const double sense = torque[spinner] < 0 ? -1 : 1;
        double bestMiss = Length(accel);
        bool pushes = false;
        holdSet = 0;
        for (size_t set = 1; set < sets && spinner != 0; ++set) {
            if ((set & spinner) != 0 || std::fabs(torque[set]) > 0.15 * maxTorque || Length(force[set]) < 0.5 * maxForce)
                continue;
            pushes = true;
            const Vec push = Turned(force[set], angleThen);
            const double miss = Length({accel.x - push.x * gain, accel.y - push.y * gain});
            if (miss < bestMiss - 1e-12) {
                bestMiss = miss;
                holdSet = int32_t(set);
            }
        }
        if (!pushes) holdSet = -1;
        else if (spinThen * sense < kHoldSpin) holdSet |= int32_t(spinner);
    }

    // Pushing hard while far off the heading drives the ship off its way,
    // and the heading it wants then runs away from it: the full push is asked
    // for only as the heading comes near.
    const double aligned = std::clamp((std::cos(error) - std::cos(kAligned)) / (1 - std::cos(kAligned)), kOffShare, 1.0);
    if (holdSet < 0) accel = {accel.x * aligned, accel.y * aligned};

    // The frames it takes to turn round and brake: none when a set that
    // pushes steadily pushes against the heading's push.
    m_brakeLead = 2 * std::sqrt(kPi / std::max(1e-9, turnRate));
    if (m_primary > 0)
        for (size_t set = 1; set < sets; ++set)
            if (steady(set) && force[set].x * force[size_t(m_primary)].x + force[set].y * force[size_t(m_primary)].y < 0)
                m_brakeLead = 0;

    // The set whose push and turn best match both.
    const double pushScale = std::max(1e-9, gain * maxForce), turnScale = std::max(1e-12, turnRate);
    size_t best = holdSet < 0 ? 0 : size_t(holdSet);
    double bestCost = 1e300;
    for (size_t set = 0; set < sets && holdSet < 0; ++set) {
        const Vec push = Turned(force[set], angleThen);
        const Vec miss{accel.x - push.x * gain, accel.y - push.y * gain};
        // A paired set's turn is undone by its partner the next frame.
        const double turns = paired[set] ? torque[set] / 2 : torque[set];
        const double turnMiss = (spinChange - m_spinGain * turns + m_damping * spinThen) / turnScale;
        const double cost = (miss.x * miss.x + miss.y * miss.y) / (pushScale * pushScale) +
                            kTurnWeight * turnMiss * turnMiss;
        if (cost < bestCost - 1e-12) {
            bestCost = cost;
            best = set;
        }
    }
    for (size_t t = 0; t < count; ++t)
        if (best & (size_t(1) << t)) {
            const char* key = model.thrusters[t].key;
            if (key != nullptr && key[0] != '\0') want.insert(key[0]);
        }
    m_torques.push_back(torque[best]);
    const Vec given = Turned(force[best], angleThen);
    const double limit = gain * maxForce;
    m_owed = {std::clamp(accel.x - given.x * gain, -limit, limit) * kOwedKept,
              std::clamp(accel.y - given.y * gain, -limit, limit) * kOwedKept};
    if (std::getenv("LEVEL_AUTOPILOT_TRACE") != nullptr)
        std::fprintf(stderr, "turn: angle %.1f spin %.4f target %.1f set %zu spin gain %.3g damping %.3f centre %.1f,%.1f owed %.3f,%.3f accel %.3f,%.3f\n",
                     angle * 180 / kPi, spin, m_target * 180 / kPi, best, m_spinGain, m_damping, centre.x, centre.y, m_owed.x, m_owed.y, accel.x, accel.y);
    return Turned(force[best], angle);
}
