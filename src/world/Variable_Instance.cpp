/*
 * Gives scripts read and write access to the builtin variables of an instance, plus a few
 * game-wide values kept in the same table. Variable_RegisterInstanceBuiltins pairs each name with
 * a getter and, where writing is possible, a setter. Most pairs come from macros that check the
 * object, convert the written value to a double and run a body on the CInstance. Layers, game-wide
 * values and physics are reached through three replaceable globals, so each use tests for a
 * missing owner first. An accessor returns false when the object is no instance, or when a physics
 * write lacks its world or body.
 */
#include "world/Variable_Instance.h"

#include <cmath>
#include <cstdint>

#include "code/Code_Error.h"
#include "code/Variable_BuiltIn.h"
#include "foundation/RValue.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/World_Services.h"

// Read through ReadGameWide, which answers a fixed fallback for any member still null.
InstanceVariableGameState g_InstanceVariableGameState;
// Each hook is tested by itself before its call, so an owner may install some and leave others
// null.
InstanceVariableLayers g_InstanceVariableLayers;
// Null means no physics at all: the phy_ getters then answer undefined, and the phy_ setters raise
// an error and return false.
IInstancePhysics* g_pInstancePhysics = nullptr;

namespace {

// Single precision; used to turn the body's angles from radians into the degrees scripts read.
constexpr float kPi = 3.1415927f;

// ---------------------------------------------------------------------------
// Conversions shared by the setters

double ToReal(RValue* value)
{
    return RValue_Kind(value) == VALUE_REAL ? value->val : RValue_ToReal(value);
}

// Out-of-range and NaN give the integer "indefinite" value, as the machine's
// own conversion does, instead of undefined behaviour.
int32_t ToInt32Checked(double d)
{
    // The range test is negated so that NaN, which fails both comparisons, takes the early return
    // too. The upper bound is exclusive because 2147483648 itself does not fit, while 2147483647.5
    // passes and truncates to 2147483647.
    if (!(d >= -2147483648.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
}

float ToSingle(double d)
{
    // The narrowing is visible to scripts: 0.1 written to such a field reads back as about
    // 0.10000000149.
    return static_cast<float>(d);
}

// Integer fields: single precision first, then nearest with halves to even.
int32_t ToIntegerField(double d)
{
    // The pass through float comes first and can change the answer: 0.50000001 becomes 0.5 as a
    // float and then rounds to 0, where rounding the double would give 1. Halves go to the even
    // neighbour, so 2.5 gives 2 and 3.5 gives 4.
    return ToInt32Checked(std::nearbyint(static_cast<double>(static_cast<float>(d))));
}

// solid, visible, persistent: any integer but 0 is on (so -1 is on, 0.4 off).
uint8_t ToInstanceFlag(double d)
{
    // NaN and out-of-range values arrive here as INT32_MIN, which is not 0, so they count as on.
    return ToIntegerField(d) != 0 ? 1 : 0;
}

// Time-line flags: on when the nearest integer is above 0.5 (0.5 itself is off).
uint8_t ToTimeLineFlag(double d)
{
    // Unlike ToInstanceFlag, negative values and NaN are off, and the value is rounded as a double
    // without the step through float.
    return std::nearbyint(d) > 0.5 ? 1 : 0;
}

// Drops the fraction towards zero. NaN and values outside the 64-bit range give INT64_MIN, whose
// low 32 bits are all 0; Set_image_blend, which keeps just those bits, therefore stores 0 for
// them.
int64_t TruncateToInt64(double d)
{
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// The script's colour order and the instance's differ by red and blue.
uint32_t SwapRedBlue(uint32_t colour)
{
    // The mask keeps the green byte and the top byte in place while the lowest and third bytes
    // trade places: 0x000000FF becomes 0x00FF0000. Applying it twice gives the start value again,
    // so the getter and the setter of image_blend share it.
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

// The kind test is what makes the downcast valid, so it has to come before it. Null and objects of
// other kinds give null, which the accessors turn into a false return.
CInstance* AsInstance(VVObjectBase* object)
{
    if (object == nullptr || object->m_objectKind != OBJECT_KIND_INSTANCE) return nullptr;
    return static_cast<CInstance*>(object);
}

// An element number from a packed array index: none (0x80000000) and
// anything outside the table give element 0.
int32_t ElementOf(int32_t arrayIndex, int32_t count)
{
    // The "none" index is negative when read as a signed number, so the first test covers it. An
    // index equal to count is already outside and gives element 0 as well.
    return arrayIndex < 0 || arrayIndex >= count ? 0 : arrayIndex;
}

// Declares a getter/setter pair body with `inst` bound to the instance; a
// call on an object that is no instance is refused.
#define INSTANCE_GETTER(name)                                                       \
    bool name##_Body(CInstance* inst, int32_t arrayIndex, RValue* result);          \
    bool name(VVObjectBase* object, int32_t arrayIndex, RValue* result)             \
    {                                                                               \
        CInstance* inst = AsInstance(object);                                       \
        return inst != nullptr && name##_Body(inst, arrayIndex, result);            \
    }                                                                               \
    bool name##_Body([[maybe_unused]] CInstance* inst, [[maybe_unused]] int32_t arrayIndex, RValue* result)

// The value is converted only after the instance check has passed, because && stops early; a
// refused write never reaches ToReal. The body receives a plain double, so a setter that needs the
// original RValue, such as Set_sprite_index, has to be written out by hand.
#define INSTANCE_SETTER(name)                                                       \
    bool name##_Body(CInstance* inst, int32_t arrayIndex, double value);            \
    bool name(VVObjectBase* object, int32_t arrayIndex, RValue* value)              \
    {                                                                               \
        CInstance* inst = AsInstance(object);                                       \
        return inst != nullptr && name##_Body(inst, arrayIndex, ToReal(value));     \
    }                                                                               \
    bool name##_Body(CInstance* inst, [[maybe_unused]] int32_t arrayIndex, [[maybe_unused]] double value)

// A field read as it is, widened to a real.
#define FIELD_GETTER(field)                                                         \
    INSTANCE_GETTER(Get_##field)                                                    \
    {                                                                               \
        RValue_SetReal(result, inst->field);                                        \
        return true;                                                                \
    }

// A field read as it is and stored converted.
#define STORED_FIELD(field, convert)                                                \
    FIELD_GETTER(field)                                                             \
    INSTANCE_SETTER(Set_##field)                                                    \
    {                                                                               \
        inst->field = convert(value);                                               \
        return true;                                                                \
    }

// A field read as it is and written through the instance's own setter.
#define FLOAT_FIELD_THROUGH(field, setter)                                          \
    FIELD_GETTER(field)                                                             \
    INSTANCE_SETTER(Set_##field)                                                    \
    {                                                                               \
        setter(inst, static_cast<float>(value));                                    \
        return true;                                                                \
    }


// The box is refreshed on each read, before the field is taken; reading the field first could
// return edges from before the latest change to the instance.
#define BBOX_FIELD(field)                                                           \
    INSTANCE_GETTER(Get_##field)                                                    \
    {                                                                               \
        Instance_RefreshBBox(inst);                                                 \
        RValue_SetReal(result, inst->field);                                        \
        return true;                                                                \
    }

// ---------------------------------------------------------------------------
// Position and motion

FIELD_GETTER(x)
INSTANCE_SETTER(Set_x)
{
    // Position is set as a pair, so the current y is handed back unchanged. Going through the
    // instance's own setter instead of storing to the field keeps its handling of moves in one
    // place.
    Instance_SetPosition(inst, static_cast<float>(value), inst->y);
    return true;
}
FIELD_GETTER(y)
INSTANCE_SETTER(Set_y)
{
    Instance_SetPosition(inst, inst->x, static_cast<float>(value));
    return true;
}

// These are stored straight into the field with no further effect, while hspeed, vspeed, direction
// and speed below go through the instance's setters. Code added to one of those setters is
// therefore also run by script writes, but nothing runs when a field of this kind is written.
STORED_FIELD(xprevious, ToSingle)
STORED_FIELD(yprevious, ToSingle)
STORED_FIELD(xstart, ToSingle)
STORED_FIELD(ystart, ToSingle)
FLOAT_FIELD_THROUGH(hspeed, Instance_SetHSpeed)
FLOAT_FIELD_THROUGH(vspeed, Instance_SetVSpeed)
FLOAT_FIELD_THROUGH(direction, Instance_SetDirection)
FLOAT_FIELD_THROUGH(speed, Instance_SetSpeed)
STORED_FIELD(friction, ToSingle)
STORED_FIELD(gravity, ToSingle)
STORED_FIELD(gravity_direction, ToSingle)
FIELD_GETTER(object_index)
FIELD_GETTER(id)

INSTANCE_GETTER(Get_alarm)
{
    // A read without an index, or with one outside the table, answers for alarm 0 instead of
    // failing.
    RValue_SetReal(result, Instance_GetAlarm(inst, ElementOf(arrayIndex, kInstanceAlarmCount)));
    return true;
}
INSTANCE_SETTER(Set_alarm)
{
    // The count is rounded, not truncated: 2.6 sets 3, and 2.5 sets 2. A write with a bad index
    // lands on alarm 0, the same element the getter reads.
    Instance_SetAlarm(inst, ElementOf(arrayIndex, kInstanceAlarmCount), ToIntegerField(value));
    return true;
}

// The stored flag is 0 or 1 whatever was written, so a script that writes -1 reads back 1.
STORED_FIELD(solid, ToInstanceFlag)
STORED_FIELD(visible, ToInstanceFlag)
STORED_FIELD(persistent, ToInstanceFlag)

FIELD_GETTER(depth)
// The room list is re-sorted after the pass, from the depth-change list.
INSTANCE_SETTER(Set_depth)
{
    // Narrowed before the comparison, so the test is against exactly what would be stored. A
    // difference too small for single precision counts as no change.
    const float depth = static_cast<float>(value);
    // Writing the depth it already has succeeds without touching the layers or the change list,
    // which keeps repeated writes from queuing needless work. NaN never equals itself, so it
    // always goes on.
    if (depth == inst->depth) return true;
    // Stored before the hook and the list are called, so that whatever they do with the instance
    // finds the new depth in it.
    inst->depth = depth;
    if (g_InstanceVariableLayers.updateInstanceDepth != nullptr)
        g_InstanceVariableLayers.updateInstanceDepth(Run_Room, inst);
    // With no list in place the new depth is still kept; the instance is just not queued for the
    // re-sort.
    if (DepthChangeList != nullptr) DepthChangeList->Add(inst);
    return true;
}

// The four edges have getters and no setters: they follow from the instance and are not values of
// their own.
BBOX_FIELD(bbox_left)
BBOX_FIELD(bbox_right)
BBOX_FIELD(bbox_top)
BBOX_FIELD(bbox_bottom)

// ---------------------------------------------------------------------------
// Sprite and image

FIELD_GETTER(sprite_index)
// The sprite takes the value's own integer conversion, not the real's rounding.
bool Set_sprite_index(VVObjectBase* object, int32_t, RValue* value)
{
    // Repeats by hand the object check that INSTANCE_SETTER would make, since this setter takes
    // the RValue itself and not a double.
    CInstance* inst = AsInstance(object);
    if (inst == nullptr) return false;
    Instance_SetSpriteIndex(inst, RValue_ToInt32(value));
    return true;
}

// Stored as given, with no wrapping or range check against the number of images here.
STORED_FIELD(image_index, ToSingle)

INSTANCE_GETTER(Get_image_single)
{
    // NaN is "not 0" as well.
    RValue_SetReal(result, inst->image_speed != 0.0f ? -1.0 : static_cast<double>(inst->image_index));
    return true;
}
// One variable stands for two fields. A negative value starts the animation at speed 1 and leaves
// image_index where it is; any other value shows that image and stops the animation. Writing 3
// gives index 3 and speed 0, and the getter then answers 3; writing -1 gives speed 1, and the
// getter answers -1.
INSTANCE_SETTER(Set_image_single)
{
    if (value < 0) {
        inst->image_speed = 1.0f;
    } else {
        inst->image_index = static_cast<float>(value);
        inst->image_speed = 0.0f;
    }
    return true;
}

INSTANCE_GETTER(Get_image_number)
{
    RValue_SetReal(result, Instance_GetImageNumber(inst));
    return true;
}

// The sprite's integer measure times the scale, formed in double precision;
// 0 for a missing sprite.
double ScaledSpriteMeasure(const CInstance* inst, int32_t SpriteFacts::*measure, float scale)
{
    // The member pointer lets the four getters below share this lookup and differ only in the
    // measure and scale they pass.
    const SpriteFacts* sprite = WorldSprite_Get(inst->sprite_index);
    if (sprite == nullptr) return 0.0;
    // The sign of the scale is kept, so a mirrored instance has a negative size: width 32 at scale
    // -2 gives -64. Multiplying as doubles avoids rounding the product to single precision.
    return static_cast<double>(static_cast<float>(sprite->*measure)) * static_cast<double>(scale);
}
INSTANCE_GETTER(Get_sprite_width)
{
    RValue_SetReal(result, ScaledSpriteMeasure(inst, &SpriteFacts::width, inst->image_xscale));
    return true;
}
INSTANCE_GETTER(Get_sprite_height)
{
    RValue_SetReal(result, ScaledSpriteMeasure(inst, &SpriteFacts::height, inst->image_yscale));
    return true;
}
// The offset is the sprite's origin after scaling, so it changes sign with the scale too: origin
// 16 at scale -1 gives -16.
INSTANCE_GETTER(Get_sprite_xoffset)
{
    RValue_SetReal(result, ScaledSpriteMeasure(inst, &SpriteFacts::xorigin, inst->image_xscale));
    return true;
}
INSTANCE_GETTER(Get_sprite_yoffset)
{
    RValue_SetReal(result, ScaledSpriteMeasure(inst, &SpriteFacts::yorigin, inst->image_yscale));
    return true;
}

// Scales and angle go through the instance's setters, unlike image_alpha, which is only stored.
FLOAT_FIELD_THROUGH(image_xscale, Instance_SetImageXScale)
FLOAT_FIELD_THROUGH(image_yscale, Instance_SetImageYScale)
FLOAT_FIELD_THROUGH(image_angle, Instance_SetImageAngle)
STORED_FIELD(image_alpha, ToSingle)

INSTANCE_GETTER(Get_image_blend)
{
    // Kept unsigned on the way to a real, so a colour with its top bit set reads as a positive
    // number: all ones gives 4294967295 and not -1.
    RValue_SetReal(result, SwapRedBlue(static_cast<uint32_t>(inst->image_blend)));
    return true;
}
INSTANCE_SETTER(Set_image_blend)
{
    // Truncates where the integer fields round: 255.9 gives 255. Going through 64 bits lets both
    // 4294967295 and -1 end up as 32 one bits; a direct conversion to a 32-bit integer could not
    // take both.
    const uint32_t colour = static_cast<uint32_t>(TruncateToInt64(value));
    inst->image_blend = static_cast<int32_t>(SwapRedBlue(colour));
    return true;
}

// The same field decides what image_single reads: after any speed but 0 is written here,
// image_single answers -1.
STORED_FIELD(image_speed, ToSingle)

FIELD_GETTER(mask_index)
INSTANCE_SETTER(Set_mask_index)
{
    // Rounded by ToIntegerField, whereas sprite_index takes the RValue's own integer conversion,
    // so the two need not agree on a fractional value.
    Instance_SetMaskIndex(inst, ToIntegerField(value));
    return true;
}

// ---------------------------------------------------------------------------
// Paths and time lines

FIELD_GETTER(path_index)
FLOAT_FIELD_THROUGH(path_position, Instance_SetPathPosition)
FLOAT_FIELD_THROUGH(path_positionprevious, Instance_SetPathPositionPrevious)
FLOAT_FIELD_THROUGH(path_speed, Instance_SetPathSpeed)
STORED_FIELD(path_scale, ToSingle)
STORED_FIELD(path_orientation, ToSingle)

STORED_FIELD(path_endaction, ToIntegerField)

// Any value is taken, existing time line or not.
STORED_FIELD(timeline_index, ToIntegerField)

STORED_FIELD(timeline_position, ToSingle)
STORED_FIELD(timeline_speed, ToSingle)
STORED_FIELD(timeline_running, ToTimeLineFlag)
STORED_FIELD(timeline_loop, ToTimeLineFlag)

// ---------------------------------------------------------------------------
// Game-wide values registered among the instance variables

// A value of its owner, or the fallback while no owner is installed.
template <typename T>
bool ReadGameWide(RValue* result, T (*read)(), double fallback)
{
    // Works for any number type the owner's function returns. The read counts as successful either
    // way, so a script sees the fallback and not an error.
    RValue_SetReal(result, read != nullptr ? static_cast<double>(read()) : fallback);
    return true;
}
// This getter and the five after it have the plain accessor signature and no instance check, so
// they answer for any object, null included.
bool Get_async_load(VVObjectBase*, int32_t, RValue* result)
{
    return ReadGameWide(result, g_InstanceVariableGameState.asyncLoadMap, -1);
}
bool Get_event_data(VVObjectBase*, int32_t, RValue* result)
{
    return ReadGameWide(result, g_InstanceVariableGameState.eventDataMap, -1);
}
bool Get_iap_data(VVObjectBase*, int32_t, RValue* result)
{
    return ReadGameWide(result, g_InstanceVariableGameState.iapDataMap, -1);
}
// The fallback is 0 here and for delta_time, where the three map getters above use -1.
bool Get_display_aa(VVObjectBase*, int32_t, RValue* result)
{
    return ReadGameWide(result, g_InstanceVariableGameState.supportedAALevels, 0);
}
bool Get_delta_time(VVObjectBase*, int32_t, RValue* result)
{
    return ReadGameWide(result, g_InstanceVariableGameState.deltaTime, 0);
}
// Fixed at 1, with no owner to ask.
bool Get_webgl_enabled(VVObjectBase*, int32_t, RValue* result)
{
    RValue_SetReal(result, 1.0);
    return true;
}

// ---------------------------------------------------------------------------
// Physics

bool GetBody(CInstance* inst, PhysicsBodyState& body)
{
    // The body argument may be used only after a true result; on false it may not have been
    // filled. True also proves that g_pInstancePhysics is not null, which the setters rely on when
    // they call it directly.
    return g_pInstancePhysics != nullptr && g_pInstancePhysics->GetBody(inst, body);
}
bool GetWorldScale(float& scale)
{
    // Carries the same promise as GetBody: after true the scale is set and the physics pointer can
    // be used.
    return g_pInstancePhysics != nullptr && g_pInstancePhysics->WorldScale(scale);
}

// Every physics setter first needs a body.
bool RequireBody(CInstance* inst, PhysicsBodyState& body)
{
    // Writing without a body is an error, while reading without one quietly gives undefined (see
    // ReadBody). The false return tells the setter to stop before it uses the unfilled body.
    if (GetBody(inst, body)) return true;
    Error_Fatal("Can not set the physics property for object \"%s\", as physics have not been enabled for this object.",
                Object_GetName(inst->object_index));
    return false;
}
// Positions and velocities also need the room's world.
bool RequireWorld(float& scale)
{
    // The counterpart of RequireBody for the world scale, reported with its own message.
    if (GetWorldScale(scale)) return true;
    Error_Fatal("Can not set any physics properties as physics has not been in this room.");
    return false;
}

// A body value, or undefined without a body.
template <typename Read>
bool ReadBody(CInstance* inst, RValue* result, Read read)
{
    // Returns true in both cases: a missing body is a valid answer to a read. The Read callable
    // runs only once the body is filled, so the lambdas below need no checks of their own.
    PhysicsBodyState body;
    if (!GetBody(inst, body)) {
        RValue_SetUndefined(result);
        return true;
    }
    RValue_SetReal(result, read(body));
    return true;
}
// A body value in pixels, or undefined without a body or a world.
template <typename Read>
bool ReadBodyScaled(CInstance* inst, RValue* result, Read read)
{
    // The scale is physics units per pixel, so getters divide by it and SetBodyComponent
    // multiplies. At scale 0.1 a body at 5 units reads as 50 pixels, and writing 50 puts it back
    // at 5.
    PhysicsBodyState body;
    float scale;
    if (!GetBody(inst, body) || !GetWorldScale(scale)) {
        RValue_SetUndefined(result);
        return true;
    }
    RValue_SetReal(result, read(body, scale));
    return true;
}

// Uses the physics pointer without a test, so it may be called only after GetWorldScale or GetBody
// has succeeded. The callers here keep to that: the lambdas run inside ReadBodyScaled after its
// checks, and SetBodyComponent calls it after RequireWorld.
float StepRate()
{
    return static_cast<float>(g_pInstancePhysics->StepRate());
}

// One coordinate of the body's position, velocity or speed (per step) from
// pixels; the other coordinate is kept.
enum class BodyVector { kPosition, kVelocity, kSpeed };
// Physics takes position and velocity as whole vectors, so this reads both coordinates from the
// body, replaces one and writes the pair back. A speed of 2 pixels per step at scale 0.1 and 60
// steps per second is stored as 2 * 0.1 * 60 = 12 units per second.
bool SetBodyComponent(CInstance* inst, double value, BodyVector vector, bool yAxis)
{
    PhysicsBodyState body;
    float scale;
    // The world is checked first, so in a room without physics the message speaks of the room and
    // not of the object.
    if (!RequireWorld(scale) || !RequireBody(inst, body)) return false;
    const bool position = vector == BodyVector::kPosition;
    // Both start from the body's present state; without that, writing one coordinate would reset
    // the other.
    float x = position ? body.x : body.velocityX;
    float y = position ? body.y : body.velocityY;
    // Velocity is already per second and keeps a factor of 1; only a per-step speed is multiplied
    // up by the step rate.
    const float rate = vector == BodyVector::kSpeed ? StepRate() : 1.0f;
    (yAxis ? y : x) = static_cast<float>(value) * scale * rate;
    // Speed and velocity end in the same call, as they are one quantity in two units; a write to
    // phy_speed_x therefore also changes what phy_linear_velocity_x reads.
    if (position)
        g_pInstancePhysics->SetPosition(inst, x, y);
    else
        g_pInstancePhysics->SetLinearVelocity(inst, x, y);
    return true;
}

INSTANCE_GETTER(Get_phy_rotation)
{
    // Radians to degrees: about 1.5708 reads as 90. No world scale is involved, so a body is
    // enough.
    return ReadBody(inst, result, [](const PhysicsBodyState& b) { return b.angle * 180.0f / kPi; });
}
INSTANCE_SETTER(Set_phy_rotation)
{
    // Fetched only to prove that the body exists; its contents are not used.
    PhysicsBodyState body;
    if (!RequireBody(inst, body)) return false;
    g_pInstancePhysics->SetRotation(inst, static_cast<float>(value));
    return true;
}

INSTANCE_GETTER(Get_phy_position_x)
{
    return ReadBodyScaled(inst, result, [](const PhysicsBodyState& b, float s) { return b.x / s; });
}
INSTANCE_GETTER(Get_phy_position_y)
{
    return ReadBodyScaled(inst, result, [](const PhysicsBodyState& b, float s) { return b.y / s; });
}
INSTANCE_SETTER(Set_phy_position_x)
{
    return SetBodyComponent(inst, value, BodyVector::kPosition, false);
}
INSTANCE_SETTER(Set_phy_position_y)
{
    return SetBodyComponent(inst, value, BodyVector::kPosition, true);
}

INSTANCE_GETTER(Get_phy_angular_velocity)
{
    return ReadBody(inst, result, [](const PhysicsBodyState& b) { return b.angularVelocity * 180.0f / kPi; });
}
INSTANCE_SETTER(Set_phy_angular_velocity)
{
    PhysicsBodyState body;
    if (!RequireBody(inst, body)) return false;
    g_pInstancePhysics->SetAngularVelocity(inst, static_cast<float>(value));
    return true;
}

INSTANCE_GETTER(Get_phy_linear_velocity_x)
{
    // In pixels per second; phy_speed_x is the same value divided by the step rate.
    return ReadBodyScaled(inst, result, [](const PhysicsBodyState& b, float s) { return b.velocityX / s; });
}
INSTANCE_GETTER(Get_phy_linear_velocity_y)
{
    return ReadBodyScaled(inst, result, [](const PhysicsBodyState& b, float s) { return b.velocityY / s; });
}
INSTANCE_SETTER(Set_phy_linear_velocity_x)
{
    return SetBodyComponent(inst, value, BodyVector::kVelocity, false);
}
INSTANCE_SETTER(Set_phy_linear_velocity_y)
{
    return SetBodyComponent(inst, value, BodyVector::kVelocity, true);
}

// Speeds are per step: velocities per second over the step rate.
INSTANCE_GETTER(Get_phy_speed_x)
{
    // The reverse of the speed write: 12 units per second at scale 0.1 is 120 pixels per second,
    // and at 60 steps per second that reads as 2 per step.
    return ReadBodyScaled(inst, result, [](const PhysicsBodyState& b, float s) { return b.velocityX / s / StepRate(); });
}
INSTANCE_GETTER(Get_phy_speed_y)
{
    return ReadBodyScaled(inst, result, [](const PhysicsBodyState& b, float s) { return b.velocityY / s / StepRate(); });
}
INSTANCE_SETTER(Set_phy_speed_x)
{
    return SetBodyComponent(inst, value, BodyVector::kSpeed, false);
}
INSTANCE_SETTER(Set_phy_speed_y)
{
    return SetBodyComponent(inst, value, BodyVector::kSpeed, true);
}

INSTANCE_GETTER(Get_phy_angular_damping)
{
    return ReadBody(inst, result, [](const PhysicsBodyState& b) { return b.angularDamping; });
}
INSTANCE_SETTER(Set_phy_angular_damping)
{
    PhysicsBodyState body;
    if (!RequireBody(inst, body)) return false;
    // Both dampings are set by one call, so the linear one is passed back as just read from the
    // body, to stay as it was.
    g_pInstancePhysics->SetDamping(inst, body.linearDamping, static_cast<float>(value));
    return true;
}
INSTANCE_GETTER(Get_phy_linear_damping)
{
    return ReadBody(inst, result, [](const PhysicsBodyState& b) { return b.linearDamping; });
}
INSTANCE_SETTER(Set_phy_linear_damping)
{
    PhysicsBodyState body;
    if (!RequireBody(inst, body)) return false;
    // Mirrors the angular setter: here the angular damping is the one handed back unchanged.
    g_pInstancePhysics->SetDamping(inst, static_cast<float>(value), body.angularDamping);
    return true;
}

INSTANCE_GETTER(Get_phy_bullet)
{
    return ReadBody(inst, result, [](const PhysicsBodyState& b) { return b.bullet ? 1.0 : 0.0; });
}
INSTANCE_SETTER(Set_phy_bullet)
{
    PhysicsBodyState body;
    if (!RequireBody(inst, body)) return false;
    // The physics flags compare the raw value without rounding: 0.6 is on, 0.5 and -1 are off, and
    // so is NaN. This differs from solid and visible, where -1 is on.
    g_pInstancePhysics->SetBullet(inst, value > 0.5);
    return true;
}
INSTANCE_GETTER(Get_phy_fixed_rotation)
{
    return ReadBody(inst, result, [](const PhysicsBodyState& b) { return b.fixedRotation ? 1.0 : 0.0; });
}
INSTANCE_SETTER(Set_phy_fixed_rotation)
{
    PhysicsBodyState body;
    if (!RequireBody(inst, body)) return false;
    g_pInstancePhysics->SetFixedRotation(inst, value > 0.5);
    return true;
}
INSTANCE_GETTER(Get_phy_active)
{
    return ReadBody(inst, result, [](const PhysicsBodyState& b) { return b.active ? 1.0 : 0.0; });
}
INSTANCE_SETTER(Set_phy_active)
{
    PhysicsBodyState body;
    if (!RequireBody(inst, body)) return false;
    g_pInstancePhysics->SetActive(inst, value > 0.5);
    return true;
}

INSTANCE_GETTER(Get_phy_mass)
{
    // Mass, like inertia, is given in the physics units and is not converted with the world scale.
    return ReadBody(inst, result, [](const PhysicsBodyState& b) { return b.mass; });
}
// About the body's origin: the centre's inertia moved by the parallel-axis rule.
INSTANCE_GETTER(Get_phy_inertia)
{
    return ReadBody(inst, result, [](const PhysicsBodyState& b) {
        // Adds the mass times the squared distance from the origin to the centre. Inertia 2, mass
        // 3 and a centre at (1, 2) give 2 + 3 * (1 + 4) = 17; with the centre on the origin the
        // added part is 0.
        return b.inertia + b.mass * (b.localCentreX * b.localCentreX + b.localCentreY * b.localCentreY);
    });
}
INSTANCE_GETTER(Get_phy_com_x)
{
    // Uses centreX, not the localCentreX that the inertia is formed from, and converts it to
    // pixels.
    return ReadBodyScaled(inst, result, [](const PhysicsBodyState& b, float s) { return b.centreX / s; });
}
INSTANCE_GETTER(Get_phy_com_y)
{
    return ReadBodyScaled(inst, result, [](const PhysicsBodyState& b, float s) { return b.centreY / s; });
}
INSTANCE_GETTER(Get_phy_speed)
{
    return ReadBodyScaled(inst, result, [](const PhysicsBodyState& b, float s) {
        // Both parts are brought to pixels per step before the length is taken, so parts of 3 and
        // 4 give 5. The direction is lost, so the result is never negative, and it cannot be
        // written back.
        const float sx = b.velocityX / s / StepRate();
        const float sy = b.velocityY / s / StepRate();
        return std::sqrt(sx * sx + sy * sy);
    });
}
INSTANCE_GETTER(Get_phy_dynamic)
{
    // A body that is neither dynamic nor kinematic reads 0 in both variables, so a script can tell
    // it by that.
    return ReadBody(inst, result, [](const PhysicsBodyState& b) { return b.type == PhysicsBodyState::kDynamic ? 1.0 : 0.0; });
}
INSTANCE_GETTER(Get_phy_kinematic)
{
    return ReadBody(inst, result, [](const PhysicsBodyState& b) { return b.type == PhysicsBodyState::kKinematic ? 1.0 : 0.0; });
}
INSTANCE_GETTER(Get_phy_sleeping)
{
    // The flag is inverted: the body keeps "awake" and the variable asks for "sleeping".
    return ReadBody(inst, result, [](const PhysicsBodyState& b) { return b.awake ? 0.0 : 1.0; });
}
INSTANCE_GETTER(Get_phy_position_xprevious)
{
    return ReadBodyScaled(inst, result, [](const PhysicsBodyState& b, float s) { return b.previousX / s; });
}
INSTANCE_GETTER(Get_phy_position_yprevious)
{
    return ReadBodyScaled(inst, result, [](const PhysicsBodyState& b, float s) { return b.previousY / s; });
}

// The collision being reported needs only the room's world, not a body.
INSTANCE_GETTER(Get_phy_collision_points)
{
    float scale;
    // The scale itself is not needed; the call serves as the test for a world and guards the use
    // of the physics pointer below.
    if (!GetWorldScale(scale)) {
        RValue_SetUndefined(result);
        return true;
    }
    RValue_SetReal(result, g_pInstancePhysics->ContactPointCount(inst));
    return true;
}

// Point n of the reported collision; without one the result is left alone.
bool ReadContact(CInstance* inst, int32_t arrayIndex, RValue* result, bool normal, bool wantY)
{
    float scale;
    if (!GetWorldScale(scale)) {
        RValue_SetUndefined(result);
        return true;
    }
    // No index means the first point. There is no upper limit here: a number past the last point
    // is left to the physics lookup, which answers whether it was found.
    const int32_t point = arrayIndex < 0 ? 0 : arrayIndex;
    // Left unset until the lookup succeeds, so they may be read only when found is true.
    float x, y;
    const bool found = normal ? g_pInstancePhysics->ContactNormal(inst, point, x, y)
                              : g_pInstancePhysics->ContactPoint(inst, point, x, y);
    // The return value stays true when no point was found, so the caller must not take true as
    // proof that the result was written.
    if (found) RValue_SetReal(result, wantY ? y : x);
    return true;
}
INSTANCE_GETTER(Get_phy_collision_x)
{
    return ReadContact(inst, arrayIndex, result, false, false);
}
INSTANCE_GETTER(Get_phy_collision_y)
{
    return ReadContact(inst, arrayIndex, result, false, true);
}
INSTANCE_GETTER(Get_phy_col_normal_x)
{
    return ReadContact(inst, arrayIndex, result, true, false);
}
INSTANCE_GETTER(Get_phy_col_normal_y)
{
    return ReadContact(inst, arrayIndex, result, true, true);
}

// ---------------------------------------------------------------------------
// Layer

// Only layers the room data or the game made count; a layer the system made
// for a depth reads as none.
INSTANCE_GETTER(Get_layer)
{
    const InstanceVariableLayers& layers = g_InstanceVariableLayers;
    CLayer* layer = nullptr;
    // The stored id is looked up only while on_layer is set, because Set_layer can leave a number
    // behind that names no layer.
    if (inst->on_layer && layers.findLayerById != nullptr) layer = layers.findLayerById(Run_Room, inst->layer);
    // Without the isDynamic hook, any layer that was found counts as a named one.
    const bool named = layer != nullptr && (layers.isDynamic == nullptr || !layers.isDynamic(layer));
    RValue_SetReal(result, named ? inst->layer : -1);
    return true;
}
INSTANCE_SETTER(Set_layer)
{
    const InstanceVariableLayers& layers = g_InstanceVariableLayers;
    // Removal comes first, while inst->layer still holds the old id; once the new number is
    // stored, the old layer could no longer be told from the instance.
    if (layers.removeInstance != nullptr) {
        layers.removeInstance(Run_Room, inst);
    } else if (inst->on_layer) {
        // With no hook to do it, the instance's own marks are cleared by hand, so that it does not
        // still count as being on the old layer.
        inst->on_layer = 0;
        inst->layer = -1;
    }
    // The fraction is dropped, not rounded: 2.9 means layer 2. NaN and out-of-range values become
    // INT32_MIN.
    inst->layer = ToInt32Checked(std::trunc(value));
    // An id that matches no layer adds the instance to none; the number is kept and the write
    // still counts as done.
    CLayer* layer = layers.findLayerById != nullptr ? layers.findLayerById(Run_Room, inst->layer) : nullptr;
    if (layer != nullptr && layers.addInstanceToLayer != nullptr) layers.addInstanceToLayer(Run_Room, layer, inst);
    return true;
}

#undef INSTANCE_GETTER
#undef INSTANCE_SETTER
#undef STORED_FIELD
#undef FLOAT_FIELD_THROUGH
#undef FIELD_GETTER
#undef BBOX_FIELD

}  // namespace

// Fills the builtin table with the accessors above; the names are the spellings scripts use. The
// getters and setters live in the unnamed namespace, so a new variable has to be added here to be
// reachable. A nullptr as the third argument marks a variable that has no setter.
void Variable_RegisterInstanceBuiltins()
{
    Variable_BuiltInAdd("x", Get_x, Set_x);
    Variable_BuiltInAdd("y", Get_y, Set_y);
    Variable_BuiltInAdd("xprevious", Get_xprevious, Set_xprevious);
    Variable_BuiltInAdd("yprevious", Get_yprevious, Set_yprevious);
    Variable_BuiltInAdd("xstart", Get_xstart, Set_xstart);
    Variable_BuiltInAdd("ystart", Get_ystart, Set_ystart);
    Variable_BuiltInAdd("hspeed", Get_hspeed, Set_hspeed);
    Variable_BuiltInAdd("vspeed", Get_vspeed, Set_vspeed);
    Variable_BuiltInAdd("direction", Get_direction, Set_direction);
    Variable_BuiltInAdd("speed", Get_speed, Set_speed);
    Variable_BuiltInAdd("friction", Get_friction, Set_friction);
    Variable_BuiltInAdd("gravity", Get_gravity, Set_gravity);
    Variable_BuiltInAdd("gravity_direction", Get_gravity_direction, Set_gravity_direction);
    // The object and the id have no setter, so a script can read what an instance is but cannot
    // change it by assignment.
    Variable_BuiltInAdd("object_index", Get_object_index, nullptr);
    Variable_BuiltInAdd("id", Get_id, nullptr);
    Variable_BuiltInAdd("alarm", Get_alarm, Set_alarm);
    Variable_BuiltInAdd("solid", Get_solid, Set_solid);
    Variable_BuiltInAdd("visible", Get_visible, Set_visible);
    Variable_BuiltInAdd("persistent", Get_persistent, Set_persistent);
    Variable_BuiltInAdd("depth", Get_depth, Set_depth);
    Variable_BuiltInAdd("bbox_left", Get_bbox_left, nullptr);
    Variable_BuiltInAdd("bbox_right", Get_bbox_right, nullptr);
    Variable_BuiltInAdd("bbox_top", Get_bbox_top, nullptr);
    Variable_BuiltInAdd("bbox_bottom", Get_bbox_bottom, nullptr);
    Variable_BuiltInAdd("sprite_index", Get_sprite_index, Set_sprite_index);
    Variable_BuiltInAdd("image_index", Get_image_index, Set_image_index);
    Variable_BuiltInAdd("image_single", Get_image_single, Set_image_single);
    Variable_BuiltInAdd("image_number", Get_image_number, nullptr);
    Variable_BuiltInAdd("sprite_width", Get_sprite_width, nullptr);
    Variable_BuiltInAdd("sprite_height", Get_sprite_height, nullptr);
    Variable_BuiltInAdd("sprite_xoffset", Get_sprite_xoffset, nullptr);
    Variable_BuiltInAdd("sprite_yoffset", Get_sprite_yoffset, nullptr);
    Variable_BuiltInAdd("image_xscale", Get_image_xscale, Set_image_xscale);
    Variable_BuiltInAdd("image_yscale", Get_image_yscale, Set_image_yscale);
    Variable_BuiltInAdd("image_angle", Get_image_angle, Set_image_angle);
    Variable_BuiltInAdd("image_alpha", Get_image_alpha, Set_image_alpha);
    Variable_BuiltInAdd("image_blend", Get_image_blend, Set_image_blend);
    Variable_BuiltInAdd("image_speed", Get_image_speed, Set_image_speed);
    Variable_BuiltInAdd("mask_index", Get_mask_index, Set_mask_index);
    // Only the index is without a setter; the other path variables can be written.
    Variable_BuiltInAdd("path_index", Get_path_index, nullptr);
    Variable_BuiltInAdd("path_position", Get_path_position, Set_path_position);
    Variable_BuiltInAdd("path_positionprevious", Get_path_positionprevious, Set_path_positionprevious);
    Variable_BuiltInAdd("path_speed", Get_path_speed, Set_path_speed);
    Variable_BuiltInAdd("path_scale", Get_path_scale, Set_path_scale);
    Variable_BuiltInAdd("path_orientation", Get_path_orientation, Set_path_orientation);
    Variable_BuiltInAdd("path_endaction", Get_path_endaction, Set_path_endaction);
    Variable_BuiltInAdd("timeline_index", Get_timeline_index, Set_timeline_index);
    Variable_BuiltInAdd("timeline_position", Get_timeline_position, Set_timeline_position);
    Variable_BuiltInAdd("timeline_speed", Get_timeline_speed, Set_timeline_speed);
    Variable_BuiltInAdd("timeline_running", Get_timeline_running, Set_timeline_running);
    Variable_BuiltInAdd("timeline_loop", Get_timeline_loop, Set_timeline_loop);
    // The game-wide values sit among the instance variables in the table but ignore the instance
    // they are read on.
    Variable_BuiltInAdd("async_load", Get_async_load, nullptr);
    Variable_BuiltInAdd("event_data", Get_event_data, nullptr);
    Variable_BuiltInAdd("iap_data", Get_iap_data, nullptr);
    Variable_BuiltInAdd("phy_rotation", Get_phy_rotation, Set_phy_rotation);
    Variable_BuiltInAdd("phy_position_x", Get_phy_position_x, Set_phy_position_x);
    Variable_BuiltInAdd("phy_position_y", Get_phy_position_y, Set_phy_position_y);
    Variable_BuiltInAdd("phy_angular_velocity", Get_phy_angular_velocity, Set_phy_angular_velocity);
    Variable_BuiltInAdd("phy_linear_velocity_x", Get_phy_linear_velocity_x, Set_phy_linear_velocity_x);
    Variable_BuiltInAdd("phy_linear_velocity_y", Get_phy_linear_velocity_y, Set_phy_linear_velocity_y);
    Variable_BuiltInAdd("phy_speed_x", Get_phy_speed_x, Set_phy_speed_x);
    Variable_BuiltInAdd("phy_speed_y", Get_phy_speed_y, Set_phy_speed_y);
    Variable_BuiltInAdd("phy_angular_damping", Get_phy_angular_damping, Set_phy_angular_damping);
    Variable_BuiltInAdd("phy_linear_damping", Get_phy_linear_damping, Set_phy_linear_damping);
    Variable_BuiltInAdd("phy_bullet", Get_phy_bullet, Set_phy_bullet);
    Variable_BuiltInAdd("phy_fixed_rotation", Get_phy_fixed_rotation, Set_phy_fixed_rotation);
    Variable_BuiltInAdd("phy_active", Get_phy_active, Set_phy_active);
    // From here to phy_col_normal_y the values are results of the simulation, so they have getters
    // only.
    Variable_BuiltInAdd("phy_mass", Get_phy_mass, nullptr);
    Variable_BuiltInAdd("phy_inertia", Get_phy_inertia, nullptr);
    Variable_BuiltInAdd("phy_com_x", Get_phy_com_x, nullptr);
    Variable_BuiltInAdd("phy_com_y", Get_phy_com_y, nullptr);
    Variable_BuiltInAdd("phy_speed", Get_phy_speed, nullptr);
    Variable_BuiltInAdd("phy_dynamic", Get_phy_dynamic, nullptr);
    Variable_BuiltInAdd("phy_kinematic", Get_phy_kinematic, nullptr);
    Variable_BuiltInAdd("phy_sleeping", Get_phy_sleeping, nullptr);
    Variable_BuiltInAdd("phy_position_xprevious", Get_phy_position_xprevious, nullptr);
    Variable_BuiltInAdd("phy_position_yprevious", Get_phy_position_yprevious, nullptr);
    Variable_BuiltInAdd("phy_collision_points", Get_phy_collision_points, nullptr);
    Variable_BuiltInAdd("phy_collision_x", Get_phy_collision_x, nullptr);
    Variable_BuiltInAdd("phy_collision_y", Get_phy_collision_y, nullptr);
    Variable_BuiltInAdd("phy_col_normal_x", Get_phy_col_normal_x, nullptr);
    Variable_BuiltInAdd("phy_col_normal_y", Get_phy_col_normal_y, nullptr);
    Variable_BuiltInAdd("display_aa", Get_display_aa, nullptr);
    Variable_BuiltInAdd("delta_time", Get_delta_time, nullptr);
    Variable_BuiltInAdd("webgl_enabled", Get_webgl_enabled, nullptr);
    // Writing this moves the instance to another layer at once, through the layer hooks, and is
    // not a plain store.
    Variable_BuiltInAdd("layer", Get_layer, Set_layer);
}
