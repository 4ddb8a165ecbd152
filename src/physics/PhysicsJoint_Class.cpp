/*
 * Creates, finds, reads, changes and deletes the joints between bodies, each known to the game by
 * an id. The creators check their bodies and numbers, fill a library definition and pass it to
 * Register, which makes a handle and the library joint. The registry owns the handle and the
 * library world owns the joint; each points to the other, so deletion has to remove both, which
 * DeleteHandle does. Springs are kept on the handle as frequency and damping ratio and turned into
 * the library's stiffness and damping when the joint is made or one of them changes.
 */
#include "physics/PhysicsJoint_Class.h"

#include <cfloat>
#include <memory>
#include <unordered_map>

#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Checks.h"

namespace {

// Ids are counted over the whole run; the first joint is 1.
std::unordered_map<int32_t, std::unique_ptr<CPhysicsJoint>>& Registry()
{
    static std::unordered_map<int32_t, std::unique_ptr<CPhysicsJoint>> registry;
    return registry;
}
// Raised with each registration and not lowered by a deletion, so the id of a deleted joint does
// not come to mean a newer one.
int32_t s_NextJointId = 1;

// The codes taken by PhysicsJoint_GetValue and PhysicsJoint_SetValue, counted up from 0 by
// position: kMotorSpeed is 7 and kFrictionMaxForce is 24. A new entry anywhere but at the end
// would renumber those after it.
enum JointCode : int32_t {
    kAnchor1X = 0,
    kAnchor1Y,
    kAnchor2X,
    kAnchor2Y,
    kReactionForceX,
    kReactionForceY,
    kReactionTorque,
    kMotorSpeed,
    kAngle,
    kMotorTorque,
    kMaxMotorTorque,
    kTranslation,
    kSpeed,
    kMotorForce,
    kMaxMotorForce,
    kLength1,
    kLength2,
    kDampingRatio,
    kFrequency,
    kLowerLimit,
    kUpperLimit,
    kLimitEnabled,
    kRopeMaxLength,
    kFrictionMaxTorque,
    kFrictionMaxForce,
};

// Null for a joint whose user data was not set by Register; the deleting loops then destroy the
// library joint directly.
CPhysicsJoint* HandleOf(b2Joint* joint)
{
    return reinterpret_cast<CPhysicsJoint*>(joint->GetUserData().pointer);
}

// What the library would stop the process for, looked at before it sees the
// bodies: both must be live bodies of this world, and two different ones.
const char* CheckBodies(const CPhysicsWorld* world, const b2Body* a, const b2Body* b)
{
    if (a == nullptr || b == nullptr) return "an instance has no physics body";
    if (a->GetWorld() != world->world.get() || b->GetWorld() != world->world.get())
        return "the bodies belong to another physics world";
    if (a == b) return "a joint needs two different bodies";
    return nullptr;
}

// The bodies come first, so a creator that gets true may call methods on both without a null
// check. On false the creator returns -1 with nothing made.
bool Accept(const char* what, const CPhysicsWorld* world, const b2Body* a, const b2Body* b,
            std::initializer_list<float> values)
{
    if (const char* reason = CheckBodies(world, a, b)) {
        Physics_ReportRefusal(what, reason);
        return false;
    }
    return Physics_CheckFinite(what, values);
}

// Equal limits pass and pin the joint at one value.
bool AcceptLimits(const char* what, float lower, float upper)
{
    if (lower <= upper) return true;
    Physics_ReportRefusal(what, "the lower limit lies above the upper limit");
    return false;
}

bool AcceptNotNegative(const char* what, std::initializer_list<float> values)
{
    for (float value : values) {
        // Written as a negated comparison so that NaN is refused as well, since it fails every
        // comparison.
        if (!(value >= 0.0f)) {
            Physics_ReportRefusal(what, "the value must be 0 or more");
            return false;
        }
    }
    return true;
}

// Takes a definition that has been checked already and makes the handle and the library joint as a
// pair. The returned pointer stays valid until the joint is deleted, as the registry's unique_ptr
// keeps the handle at one address even when the map grows.
CPhysicsJoint* Register(CPhysicsWorld* world, b2JointDef& definition, PhysicsJointKind kind)
{
    // The library does not wake bodies when a joint is created, so a sleeping pair would not react
    // to it.
    definition.bodyA->SetAwake(true);
    definition.bodyB->SetAwake(true);
    auto handle = std::make_unique<CPhysicsJoint>();
    handle->world = world;
    handle->id = s_NextJointId++;
    handle->kind = kind;
    // Set before CreateJoint, which copies the user data out of the definition; this is how
    // HandleOf gets from a joint to its handle.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(handle.get());
    handle->joint = world->world->CreateJoint(&definition);
    CPhysicsJoint* made = handle.get();
    Registry()[made->id] = std::move(handle);
    return made;
}

// A distance joint springs around its length when it has a frequency and
// holds it rigidly when not; a rope only keeps its bodies within its maximum.
void ApplyDistanceSpring(CPhysicsJoint* handle)
{
    auto* joint = static_cast<b2DistanceJoint*>(handle->joint);
    // Read back from the joint, so the limits below use the length the library actually holds.
    const float length = joint->GetLength();
    float stiffness = 0.0f, damping = 0.0f;
    // Stiffness grows with the bodies' effective mass and the square of the frequency. Two bodies
    // of mass 2 act as a mass of 1, so a frequency of 1 gives about 39.5. If neither body has mass
    // the stiffness stays 0 and the joint is held rigid.
    if (handle->frequency > 0.0f)
        b2LinearStiffness(stiffness, damping, handle->frequency, handle->dampingRatio,
                          joint->GetBodyA(), joint->GetBodyB());
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
    // The limits clamp against each other: widen before narrowing.
    joint->SetMaxLength(FLT_MAX);
    // With limits at 3 and 3 and a new length of 5, the minimum would be clamped to 3 had the
    // maximum not been raised first. A rigid joint ends with both limits at its length; a sprung
    // one may stretch freely about it.
    joint->SetMinLength(stiffness > 0.0f ? 0.0f : length);
    joint->SetMaxLength(stiffness > 0.0f ? FLT_MAX : length);
}

// Wheels spring along their axis, welds about their angle.
template <typename Joint, auto Stiffness>
void ApplyStiffness(CPhysicsJoint* handle)
{
    // The cast trusts the caller to match Joint to the handle's kind, which ApplySpring does. A
    // frequency of 0 gives stiffness 0: a weld is then rigid, while a wheel has no spring along
    // its axis.
    auto* joint = static_cast<Joint*>(handle->joint);
    float stiffness = 0.0f, damping = 0.0f;
    Stiffness(stiffness, damping, handle->frequency, handle->dampingRatio, joint->GetBodyA(),
              joint->GetBodyB());
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

// Chooses by the game's kind rather than the library's type. A rope is a library distance joint
// too, but it must not reach ApplyDistanceSpring, which would replace its slack with a fixed
// length.
void ApplySpring(CPhysicsJoint* handle)
{
    switch (handle->kind) {
    case kJointDistance: ApplyDistanceSpring(handle); break;
    case kJointWheel: ApplyStiffness<b2WheelJoint, b2LinearStiffness>(handle); break;
    case kJointWeld: ApplyStiffness<b2WeldJoint, b2AngularStiffness>(handle); break;
    default: break;
    }
}

// A joint with a spring, of the frequency and damping ratio the game gives.
int32_t RegisterSprung(CPhysicsWorld* world, b2JointDef& definition, PhysicsJointKind kind,
                       float frequency, float dampingRatio)
{
    CPhysicsJoint* handle = Register(world, definition, kind);
    // Kept on the handle because the library stores just the stiffness and damping worked out from
    // them; reading the values and recomputing the spring both need the originals.
    handle->frequency = frequency;
    handle->dampingRatio = dampingRatio;
    ApplySpring(handle);
    return handle->id;
}

// Removes the library joint and its handle, along with gears that couple the joint. The handle is
// freed at the end, so callers must not use it afterwards.
void DeleteHandle(CPhysicsJoint* handle)
{
    b2World* library = handle->world->world.get();
    // A gear joint reads the joints it couples: it goes before them.
    for (b2Joint* other = library->GetJointList(); other != nullptr;) {
        // Taken before anything is destroyed, as a destroyed joint can no longer be asked for its
        // neighbour.
        b2Joint* next = other->GetNext();
        if (other->GetType() == e_gearJoint) {
            auto* gear = static_cast<b2GearJoint*>(other);
            if (gear->GetJoint1() == handle->joint || gear->GetJoint2() == handle->joint) {
                // The recursion ends one level down for gears made here, since
                // PhysicsWorld_CreateGearJoint couples revolute and prismatic joints and not other
                // gears.
                if (CPhysicsJoint* gearHandle = HandleOf(gear))
                    DeleteHandle(gearHandle);
                else
                    library->DestroyJoint(gear);
                // The list changed under the walk: start again.
                next = library->GetJointList();
            }
        }
        other = next;
    }
    library->DestroyJoint(handle->joint);
    Registry().erase(handle->id);
}

} // namespace

int32_t PhysicsWorld_CreateDistanceJoint(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchorA,
                                         b2Vec2 anchorB, bool collide)
{
    if (!Accept("physics_joint_distance_create", world, a, b,
                {anchorA.x, anchorA.y, anchorB.x, anchorB.y}))
        return -1;
    b2DistanceJointDef definition;
    // Takes the anchors in world coordinates and sets the length to their distance: (0, 0) and (3,
    // 4) give 5. Frequency 0 below then makes the joint hold that length rigidly.
    definition.Initialize(a, b, anchorA, anchorB);
    definition.collideConnected = collide;
    return RegisterSprung(world, definition, kJointDistance, 0.0f, 0.0f);
}

int32_t PhysicsWorld_CreateRopeJoint(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchorA,
                                     b2Vec2 anchorB, float maxLength, bool collide)
{
    const char* what = "physics_joint_rope_create";
    if (!Accept(what, world, a, b, {anchorA.x, anchorA.y, anchorB.x, anchorB.y, maxLength}) ||
        !AcceptNotNegative(what, {maxLength}))
        return -1;
    b2DistanceJointDef definition;
    definition.bodyA = a;
    definition.bodyB = b;
    // Filled by hand because Initialize would take the length from the anchors' distance. The
    // world anchors become local to each body, so they move with it.
    definition.localAnchorA = a->GetLocalPoint(anchorA);
    definition.localAnchorB = b->GetLocalPoint(anchorB);
    definition.length = maxLength;
    // With no stiffness and limits of 0 and maxLength, the bodies move freely until the rope is
    // taut: a maximum of 4 does nothing at a distance of 3.
    definition.minLength = 0.0f;
    definition.maxLength = maxLength;
    definition.collideConnected = collide;
    return Register(world, definition, kJointRope)->id;
}

int32_t PhysicsWorld_CreateRevoluteJoint(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor,
                                         float lower, float upper, bool limit, float maxTorque,
                                         float speed, bool motor, bool collide)
{
    const char* what = "physics_joint_revolute_create";
    // The limits are checked even when they start disabled, as they can be switched on later
    // through PhysicsJoint_SetValue.
    if (!Accept(what, world, a, b, {anchor.x, anchor.y, lower, upper, maxTorque, speed}) ||
        !AcceptLimits(what, lower, upper))
        return -1;
    b2RevoluteJointDef definition;
    // Takes the bodies' present relative angle as zero, so the limits, in radians, are measured
    // from the pose at creation.
    definition.Initialize(a, b, anchor);
    definition.lowerAngle = lower;
    definition.upperAngle = upper;
    definition.enableLimit = limit;
    definition.maxMotorTorque = maxTorque;
    definition.motorSpeed = speed;
    definition.enableMotor = motor;
    definition.collideConnected = collide;
    return Register(world, definition, kJointRevolute)->id;
}

int32_t PhysicsWorld_CreatePrismaticJoint(CPhysicsWorld* world, b2Body* a, b2Body* b,
                                          b2Vec2 anchor, b2Vec2 axis, float lower, float upper,
                                          bool limit, float maxForce, float speed, bool motor,
                                          bool collide)
{
    const char* what = "physics_joint_prismatic_create";
    if (!Accept(what, world, a, b,
                {anchor.x, anchor.y, axis.x, axis.y, lower, upper, maxForce, speed}) ||
        !AcceptLimits(what, lower, upper))
        return -1;
    b2PrismaticJointDef definition;
    // Stores the anchor and axis relative to the bodies as they stand now, so a translation of 0
    // is the position at creation and the limits are metres along the axis from there.
    definition.Initialize(a, b, anchor, axis);
    definition.lowerTranslation = lower;
    definition.upperTranslation = upper;
    definition.enableLimit = limit;
    definition.maxMotorForce = maxForce;
    definition.motorSpeed = speed;
    definition.enableMotor = motor;
    definition.collideConnected = collide;
    return Register(world, definition, kJointPrismatic)->id;
}

int32_t PhysicsWorld_CreatePulleyJoint(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 groundA,
                                       b2Vec2 groundB, b2Vec2 localA, b2Vec2 localB, float ratio,
                                       bool collide)
{
    const char* what = "physics_joint_pulley_create";
    if (!Accept(what, world, a, b,
                {groundA.x, groundA.y, groundB.x, groundB.y, localA.x, localA.y, localB.x,
                 localB.y, ratio}))
        return -1;
    // Tested before Initialize, which asserts the same condition on the ratio.
    if (!(ratio > b2_epsilon)) {
        Physics_ReportRefusal(what, "the ratio must be positive");
        return -1;
    }
    b2PulleyJointDef definition;
    // The anchors on the bodies come in local coordinates, but Initialize wants world ones and
    // measures both rope lengths from them. The joint keeps length A plus ratio times length B
    // constant: with lengths 3 and 4 and ratio 2 that is 11, so shortening A to 2 lets B reach
    // 4.5.
    definition.Initialize(a, b, groundA, groundB, a->GetWorldPoint(localA),
                          b->GetWorldPoint(localB), ratio);
    definition.collideConnected = collide;
    return Register(world, definition, kJointPulley)->id;
}

int32_t PhysicsWorld_CreateWheelJoint(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor,
                                      b2Vec2 axis, bool motor, float maxTorque, float speed,
                                      float frequency, float dampingRatio, bool collide)
{
    if (!Accept("physics_joint_wheel_create", world, a, b,
                {anchor.x, anchor.y, axis.x, axis.y, maxTorque, speed, frequency, dampingRatio}))
        return -1;
    b2WheelJointDef definition;
    definition.Initialize(a, b, anchor, axis);
    definition.enableMotor = motor;
    definition.maxMotorTorque = maxTorque;
    definition.motorSpeed = speed;
    definition.collideConnected = collide;
    // The spring is not part of the definition: it is set once the joint exists, from the masses
    // of its two bodies.
    return RegisterSprung(world, definition, kJointWheel, frequency, dampingRatio);
}

int32_t PhysicsWorld_CreateWeldJoint(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor,
                                     float referenceAngle, float frequency, float dampingRatio,
                                     bool collide)
{
    if (!Accept("physics_joint_weld_create", world, a, b,
                {anchor.x, anchor.y, referenceAngle, frequency, dampingRatio}))
        return -1;
    b2WeldJointDef definition;
    definition.Initialize(a, b, anchor);
    // Must follow Initialize, which sets this to the bodies' current relative angle. A given angle
    // of 0 makes the weld pull the bodies to equal angles even if they were apart when joined.
    definition.referenceAngle = referenceAngle;
    definition.collideConnected = collide;
    return RegisterSprung(world, definition, kJointWeld, frequency, dampingRatio);
}

int32_t PhysicsWorld_CreateFrictionJoint(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor,
                                         float maxForce, float maxTorque, bool collide)
{
    const char* what = "physics_joint_friction_create";
    // Both values are upper bounds on how hard the joint resists sliding and turning, so a
    // negative one has no meaning and the library asserts against it.
    if (!Accept(what, world, a, b, {anchor.x, anchor.y, maxForce, maxTorque}) ||
        !AcceptNotNegative(what, {maxForce, maxTorque}))
        return -1;
    b2FrictionJointDef definition;
    definition.Initialize(a, b, anchor);
    definition.maxForce = maxForce;
    definition.maxTorque = maxTorque;
    definition.collideConnected = collide;
    return Register(world, definition, kJointFriction)->id;
}

int32_t PhysicsWorld_CreateGearJoint(CPhysicsWorld* world, b2Body* a, b2Body* b,
                                     CPhysicsJoint* joint1, CPhysicsJoint* joint2, float ratio)
{
    const char* what = "physics_joint_gear_create";
    if (!Accept(what, world, a, b, {ratio})) return -1;
    // The library can gear just these two kinds. Both handles are read here without a null test,
    // so the caller must have found them first. This refusal returns -1 without a report.
    for (const CPhysicsJoint* joint : {joint1, joint2})
        if (joint->kind != kJointRevolute && joint->kind != kJointPrismatic) return -1;
    if (joint1->world != world || joint2->world != world) {
        Physics_ReportRefusal(what, "the joints belong to another physics world");
        return -1;
    }
    b2GearJointDef definition;
    definition.bodyA = a;
    definition.bodyB = b;
    // The gear keeps pointers to these joints, which is why DeleteHandle removes gears before the
    // joints they couple. It holds the first joint's coordinate plus ratio times the second's
    // constant: at ratio 2, a turn of 1 in the first goes with -0.5 in the second.
    definition.joint1 = joint1->joint;
    definition.joint2 = joint2->joint;
    definition.ratio = ratio;
    definition.collideConnected = false;
    return Register(world, definition, kJointGear)->id;
}

// Null for an unknown or deleted id. The registry spans all worlds, so a caller that cares about
// the world has to compare it.
CPhysicsJoint* PhysicsJoint_Find(int32_t id)
{
    auto found = Registry().find(id);
    return found != Registry().end() ? found->second.get() : nullptr;
}

bool PhysicsWorld_DeleteJoint(CPhysicsWorld* world, int32_t id)
{
    CPhysicsJoint* handle = PhysicsJoint_Find(id);
    // An id from another world counts as unknown here, so one world cannot delete another's joint.
    if (handle == nullptr || handle->world != world) return false;
    DeleteHandle(handle);
    return true;
}

void PhysicsWorld_DeleteAllJoints(CPhysicsWorld* world)
{
    b2World* library = world->world.get();
    // Asks for the head of the list again each time, because deleting one joint can take gears
    // with it and a saved next pointer could be gone. Every pass destroys at least one joint, so
    // the loop ends.
    while (b2Joint* joint = library->GetJointList()) {
        if (CPhysicsJoint* handle = HandleOf(joint))
            DeleteHandle(handle);
        else
            library->DestroyJoint(joint);
    }
}

// The library destroys a body's joints along with the body; deleting them here first removes their
// handles from the registry too. Gears coupled to these joints go as well.
void PhysicsBody_DeleteJoints(b2Body* body)
{
    while (b2JointEdge* edge = body->GetJointList()) {
        if (CPhysicsJoint* handle = HandleOf(edge->joint))
            DeleteHandle(handle);
        else
            body->GetWorld()->DestroyJoint(edge->joint);
    }
}

void PhysicsJoint_EnableMotor(CPhysicsJoint* handle, bool on)
{
    b2Joint* joint = handle->joint;
    switch (handle->kind) {
    case kJointRevolute: static_cast<b2RevoluteJoint*>(joint)->EnableMotor(on); break;
    case kJointPrismatic: static_cast<b2PrismaticJoint*>(joint)->EnableMotor(on); break;
    case kJointWheel: static_cast<b2WheelJoint*>(joint)->EnableMotor(on); break;
    // Kinds without a motor return before the bodies are woken.
    default: return;
    }
    // A sleeping pair would otherwise not respond to the motor being switched.
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
}

// Reads one value by its code; a code that does not apply to the joint's kind gives 0. The library
// keeps impulses, so forces and torques are worked out with inverseStep, the inverse of the time
// step.
float PhysicsJoint_GetValue(const CPhysicsJoint* handle, int32_t code, float inverseStep)
{
    const b2Joint* joint = handle->joint;
    const float scale = handle->world->scale;
    const PhysicsJointKind kind = handle->kind;
    // Each kind's view of the joint, taken only once the kind is known.
    const auto revolute = [joint] { return static_cast<const b2RevoluteJoint*>(joint); };
    const auto prismatic = [joint] { return static_cast<const b2PrismaticJoint*>(joint); };
    const auto wheel = [joint] { return static_cast<const b2WheelJoint*>(joint); };
    const auto distance = [joint] { return static_cast<const b2DistanceJoint*>(joint); };
    const auto pulley = [joint] { return static_cast<const b2PulleyJoint*>(joint); };
    const auto friction = [joint] { return static_cast<const b2FrictionJoint*>(joint); };
    const bool sprung = kind == kJointDistance || kind == kJointWheel || kind == kJointWeld;
    switch (code) {
    // Positions and lengths are divided by the scale to go from metres to pixels: at a scale of
    // 0.1, an anchor at 2.5 metres reads as 25.
    case kAnchor1X: return joint->GetAnchorA().x / scale;
    case kAnchor1Y: return joint->GetAnchorA().y / scale;
    case kAnchor2X: return joint->GetAnchorB().x / scale;
    case kAnchor2Y: return joint->GetAnchorB().y / scale;
    case kReactionForceX: return joint->GetReactionForce(inverseStep).x;
    case kReactionForceY: return joint->GetReactionForce(inverseStep).y;
    case kReactionTorque: return joint->GetReactionTorque(inverseStep);
    case kMotorSpeed:
        if (kind == kJointRevolute) return revolute()->GetMotorSpeed();
        if (kind == kJointPrismatic) return prismatic()->GetMotorSpeed();
        if (kind == kJointWheel) return wheel()->GetMotorSpeed();
        return 0.0f;
    case kAngle:
        if (kind == kJointRevolute) return revolute()->GetJointAngle();
        // A weld gives the angle it was set to hold, not the one the bodies have at the moment.
        if (kind == kJointWeld) return static_cast<const b2WeldJoint*>(joint)->GetReferenceAngle();
        return 0.0f;
    case kMotorTorque:
        if (kind == kJointRevolute) return revolute()->GetMotorTorque(inverseStep);
        if (kind == kJointWheel) return wheel()->GetMotorTorque(inverseStep);
        return 0.0f;
    case kMaxMotorTorque:
        if (kind == kJointRevolute) return revolute()->GetMaxMotorTorque();
        if (kind == kJointWheel) return wheel()->GetMaxMotorTorque();
        return 0.0f;
    case kTranslation:
        if (kind == kJointPrismatic) return prismatic()->GetJointTranslation() / scale;
        if (kind == kJointWheel) return wheel()->GetJointTranslation() / scale;
        return 0.0f;
    case kSpeed:
        if (kind == kJointPrismatic) return prismatic()->GetJointSpeed();
        if (kind == kJointWheel) return wheel()->GetJointLinearSpeed();
        return 0.0f;
    case kMotorForce:
        return kind == kJointPrismatic ? prismatic()->GetMotorForce(inverseStep) : 0.0f;
    case kMaxMotorForce: return kind == kJointPrismatic ? prismatic()->GetMaxMotorForce() : 0.0f;
    case kLength1:
        // A rope is left out although it is a library distance joint; its maximum is read through
        // kRopeMaxLength.
        if (kind == kJointDistance) return distance()->GetLength() / scale;
        if (kind == kJointPulley) return pulley()->GetCurrentLengthA() / scale;
        return 0.0f;
    case kLength2: return kind == kJointPulley ? pulley()->GetCurrentLengthB() / scale : 0.0f;
    // Taken from the handle, as the library has no frequency or damping ratio to give back.
    case kDampingRatio: return sprung ? handle->dampingRatio : 0.0f;
    case kFrequency: return sprung ? handle->frequency : 0.0f;
    case kLowerLimit:
        // The library's limits are in radians and the game's in degrees, so a limit of pi / 2
        // reads as 90. The joint angle above is returned in radians.
        return kind == kJointRevolute ? revolute()->GetLowerLimit() * 180.0f / kPhysicsPi : 0.0f;
    case kUpperLimit:
        return kind == kJointRevolute ? revolute()->GetUpperLimit() * 180.0f / kPhysicsPi : 0.0f;
    case kLimitEnabled:
        return kind == kJointRevolute && revolute()->IsLimitEnabled() ? 1.0f : 0.0f;
    case kRopeMaxLength: return kind == kJointRope ? distance()->GetMaxLength() / scale : 0.0f;
    case kFrictionMaxTorque: return kind == kJointFriction ? friction()->GetMaxTorque() : 0.0f;
    case kFrictionMaxForce: return kind == kJointFriction ? friction()->GetMaxForce() : 0.0f;
    default: return 0.0f;
    }
}

// Changes one value by its code. Codes that can just be read, such as anchors and reaction forces,
// fall to the default and do nothing, as does a code that does not fit the joint's kind.
void PhysicsJoint_SetValue(CPhysicsJoint* handle, int32_t code, float value)
{
    const char* what = "physics_joint_set_value";
    if (!Physics_CheckFinite(what, {value})) return;
    b2Joint* joint = handle->joint;
    const PhysicsJointKind kind = handle->kind;
    const auto revolute = [joint] { return static_cast<b2RevoluteJoint*>(joint); };
    const bool sprung = kind == kJointDistance || kind == kJointWheel || kind == kJointWeld;
    switch (code) {
    case kMotorSpeed:
        // Leaves before the bodies are woken when the kind has no motor speed.
        if (kind != kJointRevolute && kind != kJointPrismatic && kind != kJointWheel) return;
        joint->GetBodyA()->SetAwake(true);
        joint->GetBodyB()->SetAwake(true);
        if (kind == kJointRevolute) revolute()->SetMotorSpeed(value);
        if (kind == kJointPrismatic) static_cast<b2PrismaticJoint*>(joint)->SetMotorSpeed(value);
        if (kind == kJointWheel) static_cast<b2WheelJoint*>(joint)->SetMotorSpeed(value);
        return;
    case kMaxMotorTorque:
        if (kind == kJointRevolute) revolute()->SetMaxMotorTorque(value);
        if (kind == kJointWheel) static_cast<b2WheelJoint*>(joint)->SetMaxMotorTorque(value);
        return;
    case kMaxMotorForce:
        if (kind == kJointPrismatic) static_cast<b2PrismaticJoint*>(joint)->SetMaxMotorForce(value);
        return;
    case kLength1:
        if (kind != kJointDistance) return;
        // The value goes to the library as it comes, with no scale applied here.
        static_cast<b2DistanceJoint*>(joint)->SetLength(value);
        // The length alone is not enough: a rigid joint is held by its limits, which still carry
        // the old length until they are set again here.
        ApplyDistanceSpring(handle);
        return;
    case kDampingRatio:
    case kFrequency:
        if (!sprung) return;
        (code == kFrequency ? handle->frequency : handle->dampingRatio) = value;
        // Either value affects the library's numbers, so both stiffness and damping are
        // recomputed. On a distance joint, going to frequency 0 also closes the limits on its
        // length, and leaving 0 opens them.
        ApplySpring(handle);
        return;
    case kLowerLimit:
    case kUpperLimit: {
        if (kind != kJointRevolute) return;
        const float angle = value * kPhysicsPi / 180.0f;
        // One limit changes and the other is kept, so the order of two calls matters. To go from
        // 0..30 to 60..90 the upper limit must be raised first; a lower limit of 60 would be
        // refused against an upper one of 30.
        const float lower = code == kLowerLimit ? angle : revolute()->GetLowerLimit();
        const float upper = code == kUpperLimit ? angle : revolute()->GetUpperLimit();
        if (AcceptLimits(what, lower, upper)) revolute()->SetLimits(lower, upper);
        return;
    }
    case kLimitEnabled:
        // The value is a number used as a flag: 1 switches the limit on and 0 switches it off,
        // with 0.5 itself counting as off.
        if (kind == kJointRevolute) revolute()->EnableLimit(value > 0.5f);
        return;
    case kRopeMaxLength:
        // The kind is tested first, so a negative value for a joint that is not a rope is ignored
        // without a report. The minimum stays as it was, and the rope remains slack below its new
        // maximum.
        if (kind == kJointRope && AcceptNotNegative(what, {value}))
            static_cast<b2DistanceJoint*>(joint)->SetMaxLength(value);
        return;
    case kFrictionMaxTorque:
    case kFrictionMaxForce:
        // Checked ahead of the call because the library asserts that both limits are 0 or more.
        if (kind != kJointFriction || !AcceptNotNegative(what, {value})) return;
        if (code == kFrictionMaxTorque)
            static_cast<b2FrictionJoint*>(joint)->SetMaxTorque(value);
        else
            static_cast<b2FrictionJoint*>(joint)->SetMaxForce(value);
        return;
    default: return;
    }
}
