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
                                       std::set<char>& want)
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

    // Where the ship will be when the keys chosen now act: the torque given
    // last frame has not shown yet.
    const double unseen = m_torques.empty() ? 0 : m_torques.back();
    const double spinThen = spin * (1 - m_damping) + m_spinGain * unseen;
    const double angleThen = angle + spin + spinThen;

    // The heading: the push of a set that hardly turns the ship, pointed
    // along the wanted acceleration, the one nearest the ship's heading. A
    // small correction keeps the heading: chasing each one sets the ship
    // circling round a point it should hold.
    const double wanted = Length(accel);
    if (wanted > kRetarget * gain * maxForce) {
        const double along = std::atan2(accel.y, accel.x);
        double bestTurn = 1e9;
        int32_t best = -1;
        for (size_t set = 1; set < sets; ++set) {
            if (std::fabs(torque[set]) > 0.15 * maxTorque || Length(force[set]) < 0.5 * maxForce) continue;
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

    // Pushing hard while far off the heading drives the ship off its way,
    // and the heading it wants then runs away from it: the full push is asked
    // for only as the heading comes near.
    const double aligned = std::clamp((std::cos(error) - std::cos(kAligned)) / (1 - std::cos(kAligned)), kOffShare, 1.0);
    accel = {accel.x * aligned, accel.y * aligned};

    // The frames it takes to turn round and brake: none when a set that
    // hardly turns the ship pushes against the heading's push.
    m_brakeLead = 2 * std::sqrt(kPi / std::max(1e-9, turnRate));
    if (m_primary > 0)
        for (size_t set = 1; set < sets; ++set)
            if (std::fabs(torque[set]) <= 0.15 * maxTorque && Length(force[set]) >= 0.5 * maxForce &&
                force[set].x * force[size_t(m_primary)].x + force[set].y * force[size_t(m_primary)].y < 0)
                m_brakeLead = 0;

    // The set whose push and turn best match both.
    const double pushScale = std::max(1e-9, gain * maxForce), turnScale = std::max(1e-12, turnRate);
    size_t best = 0;
    double bestCost = 1e300;
    for (size_t set = 0; set < sets; ++set) {
        const Vec push = Turned(force[set], angleThen);
        const Vec miss{accel.x - push.x * gain, accel.y - push.y * gain};
        const double turnMiss = (spinChange - m_spinGain * torque[set] + m_damping * spinThen) / turnScale;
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
        std::fprintf(stderr, "turn: angle %.1f spin %.4f target %.1f set %zu spin gain %.3g damping %.3f centre %.1f,%.1f\n",
                     angle * 180 / kPi, spin, m_target * 180 / kPi, best, m_spinGain, m_damping, centre.x, centre.y);
    return Turned(force[best], angle);
}
