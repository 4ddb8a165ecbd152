// The ship models as data: what each model's create event writes (rotation
// lock, force, thrusters sprite, thruster table and its extra steps), where
// and how each thruster pushes the body in the step, and which flame frames
// its draw event lays over the hull. The event handlers of the models
// (Ship_ModelEvents.cpp) walk these rows; nothing here touches the runtime.
#pragma once

#include <cstdint>
#include <cstddef>
#include <span>

// One row of the thruster table: key, alternate key (null: the model writes
// none), push direction in the ship's frame (-1 for a pure turn) and turning sense.
struct ShipThruster {
    const char* key;
    const char* alternateKey;
    double angle;
    double rot;
};

// Where a push acts, in the body's own frame unless it is a room-frame push.
enum class ShipPushPoint : uint8_t {
    Fixed,          // (px, py)
    FromCentre,     // (x - phy_com_x, y - phy_com_y), read anew before the push
    CentreOfMass,   // (phy_com_x, phy_com_y), read anew before the push
};

// One push of a thruster with command c and force F. A straight push is
// (fx, fy) = (sx, sy) * (F * c) with sx, sy each -1, 0 or 1, then scaled by
// `factor`; a slanted one is lengthdir(F * c, direction) through the model's
// scratch pair.
struct ShipPush {
    int32_t thruster;
    ShipPushPoint point;
    float px, py;
    bool slanted;
    double sx, sy, factor;  // straight pushes
    double direction;       // slanted pushes
    bool roomFrame;         // physics_apply_force instead of the local form
};

// Draw frame `frame` when command `thruster` is above 0 (positive) or below 0.
struct ShipFlame {
    int32_t thruster;
    bool positive;
    int32_t frame;
};

enum class ShipInherit : uint8_t { None, First, Last };
enum class ShipLock : uint8_t { None, Y, X };
enum class ShipStartRotation : uint8_t { None, Fixed45, FromGravity15, FromGravity21, Ship16 };

struct ShipModel {
    const char* object;           // object name
    int32_t objectIndex;
    // Create.
    int32_t fixedRot;             // -1: the model writes no fixed_rot
    bool lockRotationFirst;       // phy_fixed_rotation = 1 before the inherited create
    double force;
    bool forceByRoomSpeed;        // force * (60 / room_speed)
    int32_t thrustersSprite;
    std::span<const ShipThruster> thrusters;
    ShipLock lock;
    bool defaultGravity;
    ShipStartRotation startRotation;
    int32_t temp;                 // -1: global.temp left alone
    bool stopAnimation;           // image_speed = 0
    // Step.
    std::span<const ShipPush> pushes;
    bool scratchIsForce;          // slanted pushes go through x_force, y_force
    bool releaseRotationWhenBroken;
    // Draw.
    bool drawSelf;
    ShipInherit drawInherit;
    std::span<const ShipFlame> flames;
};

// The blank model and the fourteen flyable ones, in object order.
std::span<const ShipModel> Ship_Models();
// The model of an object index, null for any other object.
const ShipModel* Ship_ModelOf(int32_t objectIndex);
// The spawn table: the model object for a value of global.ship, -1 for none.
int32_t Ship_SpawnObject(const char* ship);
std::span<const char* const> Ship_SpawnNames();

// One push as the step applies it: the point and the push, in the body's
// frame unless roomFrame; slanted pushes pass through the scratch pair.
struct ShipAppliedPush {
    double px, py, fx, fy;
    bool slanted;
    bool roomFrame;
};

// The commands of thrusters 0 to 3 and where the body stands: offset is
// (x - phy_com_x, y - phy_com_y), centre (phy_com_x, phy_com_y).
struct ShipStepState {
    double commands[4];
    double offsetX, offsetY, centreX, centreY;
};

// A short list held in place, as long as the longest model's: what one step
// pushes or one draw lays down, with no allocation in a frame.
template <typename T, size_t N>
struct ShipList {
    T items[N];
    size_t count = 0;

    void Add(const T& item)
    {
        if (count < N) items[count++] = item;
    }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }
    size_t size() const { return count; }
    const T& operator[](size_t i) const { return items[i]; }
};
constexpr size_t kShipMaxPushes = 8;
constexpr size_t kShipMaxFlames = 8;
using ShipPushes = ShipList<ShipAppliedPush, kShipMaxPushes>;
using ShipFrames = ShipList<int32_t, kShipMaxFlames + 1>;

// Every push of one step, in order; each is made whatever its command.
ShipPushes ShipModel_Pushes(const ShipModel& model, double force, const ShipStepState& state);
// The frames of the thrusters sprite the draw event lays down: the hull (0),
// then the flame of every test that holds, a command counting as above or
// below 0 only beyond epsilon.
ShipFrames ShipModel_Frames(const ShipModel& model, const double commands[4], double epsilon);
