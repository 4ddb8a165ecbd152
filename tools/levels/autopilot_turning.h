// The level autopilot's control of a ship that turns: it points the ship's
// thrust along the wanted acceleration and then pushes, choosing each frame
// the thruster keys whose push and turn best match what it wants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

struct CInstance;
struct ShipModel;

class TurningPilot {
public:
    struct Vec {
        double x = 0, y = 0;
    };

    // Whether a model's ship turns (its rotation is not locked).
    static bool Turns(const ShipModel& model);

    // The keys for the change of velocity `change` (pixels a frame) against
    // `gravity` (pixels a frame per frame) given `gain`, the acceleration of
    // a push of one force; returns the push given in the room's frame.
    // `hold`: the ship is to hold a point near it, which a ship with a set
    // that only turns it and one that only pushes does spinning slowly.
    Vec Choose(CInstance* ship, const ShipModel& model, Vec change, Vec gravity, double gain, bool hold,
               std::set<char>& want);

    // The ship was put back: what was learnt of its turning stands, its
    // angular speed is read anew.
    void Restarted()
    {
        m_haveAngle = false;
        m_owed = {};
    }

    // The share of the time the ship pushes the way it wants: a ship that
    // flies spinning pushes only as its push comes round.
    double PushShare() const { return m_spins ? 0.35 : 1.0; }

    // The frames the ship needs to turn round before it can brake.
    double BrakeLead() const { return m_brakeLead; }

private:
    // One push of a thruster in the ship's own frame.
    struct Push {
        size_t thruster;
        Vec at, force;
    };
    void Build(const ShipModel& model);
    void Learn(double change);

    bool m_built = false;
    std::vector<Push> m_pushes;
    size_t m_count = 0;  // thrusters
    double m_angle = 0, m_spin = 0, m_target = 0;
    bool m_haveAngle = false, m_haveSpin = false;
    double m_spinGain = 0;  // radians a frame per frame per unit of torque, learnt
    double m_damping = 0;   // share of the spin lost a frame, learnt
    std::vector<double> m_torques;  // torque given each frame
    double m_brakeLead = 0;
    Vec m_owed;  // acceleration asked for and not yet given
    bool m_modeKnown = false, m_spins = false;  // whether the ship flies spinning
    int32_t m_primary = -1;         // the set of keys the heading is chosen for
};
