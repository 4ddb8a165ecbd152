// The drag-and-drop actions of motion, paths, instances, sprites, sounds,
// rooms, time lines and the conditions. Each acts on the calling instance;
// those that honour the relative flag add the caller's position to their
// position arguments, or their value to the field they set. A condition
// answers 1 or 0 and the event code branches on it, so a false answer skips
// the block that follows the action.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "audio/Audio_Main.h"
#include "audio/Sound_Legacy.h"
#include "builtins/Action_Support.h"
#include "builtins/Function_Motion.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Table.h"
#include "code/Script_Main.h"
#include "code/Variable_Target.h"
#include "data/Support_File.h"
#include "draw/Background_Class.h"
#include "draw/Background_Main.h"
#include "draw/Colour.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "code/Function_Math.h"
#include "foundation/Game_State.h"
#include "foundation/Random.h"
#include "foundation/RValue.h"
#include "world/Game_Save.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/MotionPlanning.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

namespace {

using Args = const BuiltinArgs&;

// ---- Motion and paths --------------------------------------------------------

void F_SetRelative(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The flag is global state and not part of a later call's arguments: the actions below read it
    // through Action_Relative and Action_Point, or directly.
    g_ArgumentRelative = VVGetBool(BuiltinArgs(argc, argv), 0);
}

// The direction of each place of the 3 × 3 grid of action_move, read row by
// row from the bottom left; the centre stops.
constexpr float kMoveDirections[9] = {225, 270, 315, 180, -1, 0, 135, 90, 45};

// The first argument is a string of nine characters, one for each place in kMoveDirections, where
// '1' marks an allowed direction. "000001000" allows only index 5, which is direction 0. With
// several marks one of them is drawn at random.
void F_Move(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* places = VVGetString(args, 0);
    const float speed = VVGetFloat(args, 1);
    if (places == nullptr || std::strlen(places) != 9) {
        Error_ReportRuntime("Wrong argument to action_move().", false);
        return;
    }
    // Without at least one '1' the drawing loop below would never end.
    if (self == nullptr || std::strchr(places, '1') == nullptr) return;
    // The speed is set before the direction is drawn; if the centre comes up, it is overwritten
    // with 0 again.
    Instance_SetSpeed(self, Action_Relative(self->speed, speed));
    int place = Random_IRandom(9);
    while (places[place] != '1') place = Random_IRandom(9);
    // The centre's -1 is a marker and not an angle, so it must not reach Instance_SetDirection.
    if (kMoveDirections[place] < 0) {
        Instance_SetDirection(self, 0);
        Instance_SetSpeed(self, 0);
    } else {
        Instance_SetDirection(self, kMoveDirections[place]);
    }
}

void F_SetMotion(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float direction = VVGetFloat(args, 0);
    const float speed = VVGetFloat(args, 1);
    if (self == nullptr) return;
    // Relative motion is handed over as a direction and speed pair. Running the two through
    // Action_Relative would instead add angle to angle and speed to speed.
    if (g_ArgumentRelative) {
        Instance_AddMotion(self, direction, speed);
    } else {
        Instance_SetDirection(self, direction);
        Instance_SetSpeed(self, speed);
    }
}

// A field of the caller set from the first argument, or moved by it when relative.
template <float CInstance::*Field, void (*Set)(CInstance*, float)>
void F_SetField(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    // Field is read as the base for a relative change, and Set does the writing, so both template
    // arguments must name the same quantity. With hspeed at 3, an argument of 2 gives 5 while the
    // flag is set and 2 otherwise.
    const float value = VVGetFloat(BuiltinArgs(argc, argv), 0);
    if (self != nullptr) Set(self, Action_Relative(self->*Field, value));
}

// The plain setter for F_SetField, used for fields that are written directly, such as friction and
// the time line's position and speed.
template <float CInstance::*Field>
void Store(CInstance* self, float value)
{
    self->*Field = value;
}

void F_SetGravity(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float direction = VVGetFloat(args, 0);
    const float amount = VVGetFloat(args, 1);
    if (self == nullptr) return;
    // Direction and strength are each moved on their own. The sum is stored without wrapping, so
    // 270 plus a relative 180 is held as 450.
    self->gravity_direction = Action_Relative(self->gravity_direction, direction);
    self->gravity = Action_Relative(self->gravity, amount);
}

void F_MovePoint(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Only the target point honours the relative flag; the speed is taken as given.
    const ActionPoint at = Action_Point(self, args, 0);
    const float speed = VVGetFloat(args, 2);
    if (self != nullptr) Move_TowardsPoint(self, at.x, at.y, speed);
}

void F_MoveTo(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    // While the flag is set the arguments act as an offset: a caller at (100, 50) given (10, 0)
    // goes to (110, 50).
    const ActionPoint at = Action_Point(self, BuiltinArgs(argc, argv), 0);
    if (self != nullptr) Instance_SetPosition(self, at.x, at.y);
}

void F_MoveStart(RValue&, CInstance* self, CInstance*, int, RValue*)
{
    if (self != nullptr) Instance_SetPosition(self, self->xstart, self->ystart);
}

void F_MoveRandom(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t hsnap = VVGetInt32(args, 0);
    const int32_t vsnap = VVGetInt32(args, 1);
    if (self != nullptr) Move_Random(self, hsnap, vsnap, 99);
}

template <bool Horizontal>
void F_Reverse(RValue&, CInstance* self, CInstance*, int, RValue*)
{
    if (self == nullptr) return;
    // The sign is changed through the setters that action_set_hspeed and action_set_vspeed use,
    // not by writing the fields.
    if (Horizontal) Instance_SetHSpeed(self, -self->hspeed);
    else Instance_SetVSpeed(self, -self->vspeed);
}

void F_MoveContact(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const float direction = VVGetFloat(args, 0);
    const float maxdist = VVGetFloat(args, 1);
    const bool all = VVGetBool(args, 2);
    if (self != nullptr) Move_Contact(self, direction, maxdist, all);
}

void F_Bounce(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const bool advanced = VVGetBool(args, 0);
    const bool all = VVGetBool(args, 1);
    if (self != nullptr) Move_Bounce(self, advanced, all);
}

// action_linear_step and action_potential_step: a step towards the point
// around all instances (or only the solid ones); the answer is dropped.
template <bool (*Step)(CInstance*, float, float, float, int32_t, bool), bool CheckAllAsNumber>
void F_Step(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const ActionPoint at = Action_Point(self, args, 0);
    const float stepSize = VVGetFloat(args, 2);
    // The two actions read this flag differently. Where it is read as a number, only a value above
    // 0 counts, so both 0 and -1 mean false.
    const bool checkAll = CheckAllAsNumber ? VVGetReal(args, 3) > 0 : VVGetBool(args, 3);
    if (self != nullptr) Step(self, at.x, at.y, stepSize, kInstanceTargetAll, checkAll);
}

// ---- Instances and sprites ------------------------------------------------------

void F_KillObject(RValue&, CInstance* self, CInstance*, int, RValue*)
{
    if (self != nullptr) Instance_DestroyOnce(self);
}

void F_CreateObject(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t object = VVGetInt32(args, 0);
    // A caller is not required: without one, Action_Point takes the position as absolute and the
    // instance is still created.
    const ActionPoint at = Action_Point(self, args, 1);
    Instance_CreateWithEvents(object, at.x, at.y);
}

void F_CreateObjectMotion(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t object = VVGetInt32(args, 0);
    const ActionPoint at = Action_Point(self, args, 1);
    // The last two arguments are passed on unchanged, since the relative flag applies to the
    // position alone.
    Instance_CreateMovingWithEvents(object, at.x, at.y, VVGetFloat(args, 3), VVGetFloat(args, 4));
}

// Creates one of up to four objects. Drawing is repeated until an existing object comes up, so
// missing entries do not use up a share of the chance, while an object named twice gets two
// shares: with 5, 5, 7 and a missing one, 5 should come up two times in three.
void F_CreateObjectRandom(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t objects[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        objects[i] = VVGetInt32(args, i);
        any = any || Object_Exists(objects[i]);
    }
    const ActionPoint at = Action_Point(self, args, 4);
    // At least one existing object is needed, or the drawing loop below would never end.
    if (!any) return;
    int pick = Random_IRandom(4);
    while (!Object_Exists(objects[pick])) pick = Random_IRandom(4);
    Instance_CreateWithEvents(objects[pick], at.x, at.y);
}

void F_ChangeObject(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t object = VVGetInt32(args, 0);
    const bool performEvents = VVGetBool(args, 1);
    if (self != nullptr) Instance_ChangeObject(self, object, performEvents);
}

void F_KillPosition(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const ActionPoint at = Action_Point(self, BuiltinArgs(argc, argv), 0);
    // This acts on a place and not on the caller, so it also works without one; the position is
    // then absolute.
    Instance_DestroyAtPoint(at.x, at.y);
}

void F_SetSprite(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t sprite = VVGetInt32(args, 0);
    const float scale = VVGetFloat(args, 1);
    if (self == nullptr) return;
    Instance_ChangeSprite(self, sprite);
    // One scale serves both axes. 0 or a negative value leaves the instance's present scales as
    // they are.
    if (scale > 0) {
        Instance_SetImageXScale(self, scale);
        Instance_SetImageYScale(self, scale);
    }
}

void F_SpriteSet(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t sprite = VVGetInt32(args, 0);
    const float subimage = VVGetFloat(args, 1);
    const float speed = VVGetFloat(args, 2);
    if (self == nullptr) return;
    Instance_ChangeSprite(self, sprite);
    // A negative subimage, such as -1, keeps the current frame while the sprite changes. The speed
    // has no such value and is always written.
    if (subimage >= 0) self->image_index = subimage;
    self->image_speed = speed;
}

void F_SpriteTransform(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    float xscale = VVGetFloat(args, 0);
    float yscale = VVGetFloat(args, 1);
    const float angle = VVGetFloat(args, 2);
    const int32_t mirror = VVGetInt32(args, 3);
    if (self == nullptr) return;
    // Mirror 1 flips horizontally, 2 vertically and 3 both; other values flip nothing. The flip
    // negates the given scale, so an xscale of 2 becomes -2 and one of -2 becomes 2.
    if (mirror == 1 || mirror == 3) xscale = -xscale;
    if (mirror == 2 || mirror == 3) yscale = -yscale;
    Instance_SetImageXScale(self, xscale);
    Instance_SetImageYScale(self, yscale);
    Instance_SetImageAngle(self, angle);
}

void F_SpriteColour(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const uint32_t colour = VVGetUint32(args, 0);
    const float alpha = VVGetFloat(args, 1);
    if (self == nullptr) return;
    // Held as the image_blend variable holds it.
    self->image_blend = int32_t(Colour_SwapRedBlue(colour));
    self->image_alpha = alpha;
}

// ---- Sounds ---------------------------------------------------------------------------

// The legacy sound of the index, reported with the message when missing.
CSound* LegacySound(int32_t index, const char* missing)
{
    CSound* sound = Sound_Get(index);
    if (sound == nullptr) Error_ReportRuntime(missing, false);
    return sound;
}

void F_Sound(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t sound = VVGetInt32(args, 0);
    const bool loop = VVGetBool(args, 1);
    // With the new audio system the index goes straight to Audio_PlaySound. The check for a
    // missing sound and the builtins below belong to the legacy path.
    if (Audio_IsNewSystem() != 0) {
        Audio_PlaySound(sound, 1.0f, loop ? 1 : 0);
        return;
    }
    if (LegacySound(sound, "Trying to play non-existing sound.") == nullptr) return;
    // The loop flag has done its work by choosing the builtin, so the argument count is cut to 1
    // and only the sound index is passed on.
    Action_CallBuiltin(loop ? "sound_loop" : "sound_play", result, self, other, 1, argv);
}

void F_EndSound(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const int32_t sound = VVGetInt32(BuiltinArgs(argc, argv), 0);
    if (Audio_IsNewSystem() != 0) {
        Audio_StopSound(sound);
        return;
    }
    if (LegacySound(sound, "Trying to stop non-existing sound.") == nullptr) return;
    // As in F_Sound, the legacy path checks the sound first and then leaves the work to the
    // builtin of that name.
    Action_CallBuiltin("sound_stop", result, self, other, 1, argv);
}

void F_IfSound(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const int32_t sound = VVGetInt32(BuiltinArgs(argc, argv), 0);
    if (Audio_IsNewSystem() != 0) {
        Action_SetCondition(result, Audio_IsPlaying(sound));
        return;
    }
    // The answer is set to false first, so it stands if the sound is missing or no routine is
    // bound to the builtin. A missing sound is a plain "no" here and is not reported, unlike in
    // F_Sound and F_EndSound.
    Action_SetCondition(result, false);
    if (Sound_Get(sound) != nullptr) Action_CallBuiltin("sound_isplaying", result, self, other, 1, argv);
}

// ---- Rooms, time lines and the game ------------------------------------------------

void F_AnotherRoom(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    Room_RequestGoto(VVGetInt32(BuiltinArgs(argc, argv), 0));
}

// Shared by the restart, previous and next room actions, which differ only in the request they
// make. Each request gets the index of the current room and works out its target from there.
template <void (*Request)(int32_t)>
void F_RoomRequest(RValue&, CInstance*, CInstance*, int, RValue*)
{
    Request(g_CurrentRoomIndex);
}

// End is Room_First or Room_Last. The answer is true while the current room is not that end of the
// order, which means there is a room to go to on that side. As End is a function, the order is
// looked up at each call.
template <int32_t (*End)()>
void F_IfRoomBeyond(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Action_SetCondition(result, g_CurrentRoomIndex != End());
}

void F_SetAlarm(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t steps = VVGetInt32(args, 0);
    const int32_t alarm = VVGetInt32(args, 1);
    // The alarm number is checked before it is used for reading or writing, and one outside the
    // range makes the action do nothing.
    if (self == nullptr || alarm < 0 || alarm >= kInstanceAlarmCount) return;
    const int32_t current = Instance_GetAlarm(self, alarm);
    // Only an alarm at 0 or above is added to. With 10 steps left, a relative 30 gives 40; with
    // the alarm at -1 the result is 30 and not 29.
    if (g_ArgumentRelative && current >= 0) steps += current;
    Instance_SetAlarm(self, alarm, steps);
}

void F_SetTimeline(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t timeline = VVGetInt32(args, 0);
    const float position = VVGetFloat(args, 1);
    if (self == nullptr) return;
    // The position is taken as given even while the relative flag is set. This action always
    // starts the time line and, unlike F_TimelineSet, leaves the loop setting alone.
    self->timeline_position = position;
    self->timeline_index = timeline;
    self->timeline_running = 1;
}

void F_TimelineSet(RValue&, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t timeline = VVGetInt32(args, 0);
    const float position = VVGetFloat(args, 1);
    const int32_t start = VVGetInt32(args, 2);
    const int32_t loop = VVGetInt32(args, 3);
    if (self == nullptr) return;
    self->timeline_index = timeline;
    self->timeline_position = position;
    // The start argument is a choice and not a truth value: 0 means start now, and anything else
    // leaves the time line stopped. The loop argument works the other way round, with 1 turning
    // looping on.
    self->timeline_running = start == 0 ? 1 : 0;
    self->timeline_loop = loop == 1 ? 1 : 0;
}

// Start, pause and stop are one routine. Pause only clears the running flag, so a later start goes
// on from the same position, while stop also rewinds to 0.
template <int Running, bool Rewind>
void F_TimelineRun(RValue&, CInstance* self, CInstance*, int, RValue*)
{
    if (self == nullptr) return;
    self->timeline_running = uint8_t(Running);
    if (Rewind) self->timeline_position = 0;
}

// Fits the requests that need neither an argument nor a caller, which are ending and restarting
// the game.
template <void (*Request)()>
void F_GameRequest(RValue&, CInstance*, CInstance*, int, RValue*)
{
    Request();
}

template <bool (*Do)(const char*)>
void F_GameFile(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The answer of Do is dropped, so the action gives the event code no result to branch on.
    Do(VVGetString(BuiltinArgs(argc, argv), 0));
}

// The checks every replacing action makes first; the file name when they pass.
const char* ReplaceableFile(bool exists, Args args)
{
    const char* file = VVGetString(args, 1);
    // The resource is tested before the file, so with both missing only the first message appears.
    // Callers treat a null return as "already reported" and simply stop. The file name has to be
    // argument 1 in the actions that use this.
    if (!exists) {
        Error_ReportRuntime("Trying to replace non-existing resource.", false);
        return nullptr;
    }
    if (file == nullptr || !File_Exists(file)) {
        Error_ReportRuntime("File does not exist.", false);
        return nullptr;
    }
    return file;
}

void F_ReplaceSprite(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    const int32_t frames = VVGetInt32(args, 2);
    // A null sprite stands for a missing one. ReplaceableFile returns null in that case, so the
    // pointer is valid wherever it is used further down.
    const CSprite* sprite = Sprite_Exists(index) ? Sprite_Data(index) : nullptr;
    const char* file = ReplaceableFile(sprite != nullptr, args);
    if (file == nullptr) return;
    // The settings of the present sprite are passed along with the new file, so the action changes
    // the images and keeps masks, smoothing and origin. Only the frame count comes from the
    // arguments.
    Sprite_Replace(index, file, frames, sprite->precise, sprite->transparent, sprite->smooth, sprite->preload,
                   sprite->xorigin, sprite->yorigin);
}

void F_ReplaceBackground(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    const CBackground* background = Background_Exists(index) ? Background_Get(index) : nullptr;
    const char* file = ReplaceableFile(background != nullptr, args);
    if (file == nullptr) return;
    // As with sprites, the transparency, smoothing and preload settings are taken over from the
    // background being replaced.
    Background_Replace(index, file, background->transparent, background->smooth, background->preload);
}

// The sound keeps its kind and preload flag; the reload is sound_replace's.
void F_ReplaceSound(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CSound* sound = Sound_Get(VVGetInt32(args, 0));
    if (ReplaceableFile(sound != nullptr, args) == nullptr) return;
    // sound_replace takes four arguments where this action has two. The first two are handed on,
    // and the other two are filled in from the existing sound.
    RValue forwarded[4] = {args[0], args[1], {}, {}};
    RValue_SetReal(&forwarded[2], double(sound->kind));
    RValue_SetReal(&forwarded[3], sound->preload ? 1.0 : 0.0);
    Action_CallBuiltin("sound_replace", result, self, other, 4, forwarded);
    // Clears whatever sound_replace answered, so that the action itself has no value.
    RValue_SetUndefined(&result);
}

// ---- Conditions and code -----------------------------------------------------------

void F_If(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The value is handed on as it is, without being turned into 1 or 0 like the other conditions'
    // answers.
    RValue_Assign(&result, &args[0]);
}

// action_if_empty and, negated, action_if_collision.
template <bool Collision>
void F_IfEmpty(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const ActionPoint at = Action_Point(self, args, 0);
    const bool all = VVGetInt32(args, 2) != 0;
    // Without a caller there is nothing to test, and the result is left as it came in.
    if (self == nullptr) return;
    // The third argument chooses the test: any non-zero value asks for a place empty of all
    // instances, and 0 uses Collision_PlaceFree.
    const bool empty = all ? Collision_PlaceEmpty(self, at.x, at.y) : Collision_PlaceFree(self, at.x, at.y);
    // Comparing with the template flag negates the answer for action_if_collision: an empty place
    // gives true for Collision = false and false for Collision = true.
    Action_SetCondition(result, empty != Collision);
}

void F_IfObject(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t object = VVGetInt32(args, 0);
    const ActionPoint at = Action_Point(self, args, 1);
    // The position honours the relative flag, so a relative (0, 1) asks about the spot one unit
    // below the caller.
    if (self != nullptr) Action_SetCondition(result, Collision_PlaceMeeting(self, at.x, at.y, object));
}

void F_IfNumber(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t object = VVGetInt32(args, 0);
    const double number = VVGetReal(args, 1);
    const int32_t comparison = VVGetInt32(args, 2);
    // With three instances, a number of 2 and comparison 2 (larger) the answer is true. Codes
    // other than 1 and 2 test for equality, so the codes 3 and 4 of F_IfVariable have no meaning
    // of their own here.
    Action_SetCondition(result, Action_Compare(double(Instance_Number(object)), number, comparison));
}

// Answers true about once in the given number of sides. Six sides make n 6000, and the draws 0 to
// 1000 count, which is 1001 in 6000 or about 0.167. Fractional sides work as well: 2.5 makes n
// 2500.
void F_IfDice(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const double sides = VVGetReal(BuiltinArgs(argc, argv), 0);
    // One side or fewer always comes up, and no random number is drawn for it.
    if (sides <= 1) {
        Action_SetCondition(result, true);
        return;
    }
    // n counts the sides in thousandths: a random whole number below n comes
    // up when it is at most 1000.
    const double n = std::round(sides * 1000);
    // Random_IRandom takes a 32-bit bound, which is enough for up to about 2147483 sides.
    if (n <= double(INT32_MAX)) {
        Action_SetCondition(result, Random_IRandom(int32_t(n)) <= 1000);
        return;
    }
    // Past 32 bits a draw of 64 bits comes up when it lies in the first
    // 1001 / n of the draws (for the largest counts only the draw 0 does).
    const uint64_t high = Random_Next();
    const uint64_t draw = high << 32 | Random_Next();
    // The last factor is 2 to the power 64, the number of possible draws. Five million sides make
    // n 5000000000, so about one draw in 4995005 counts.
    Action_SetCondition(result, double(draw) < 1001.0 / n * 18446744073709551616.0);
}

void F_IfVariable(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t comparison = VVGetInt32(args, 2);
    // One three-way comparison serves all the codes: negative is smaller, 0 is equal within
    // g_MathEpsilon, and positive is larger.
    const int c = RValue_Compare(&args[0], &args[1], g_MathEpsilon);
    bool answer;
    switch (comparison) {
    case 1: answer = c < 0; break;
    case 2: answer = c > 0; break;
    // Codes 3 and 4 are the inclusive tests. c is a whole number, so c < 1 means smaller or equal.
    case 3: answer = c < 1; break;
    case 4: answer = c >= 0; break;
    default: answer = c == 0; break;
    }
    Action_SetCondition(result, answer);
}

void F_ExecuteScript(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t script = VVGetInt32(args, 0);
    // The script consumes its arguments: it gets copies.
    RValue copies[5];
    // Argument 0 is the script itself, so the script's own arguments start at 1. It is always
    // given five of them.
    for (int i = 0; i < 5; ++i) RValue_CopyConstruct(&copies[i], &args[i + 1]);
    Script_Perform(script, self, other, 5, &result, copies);
    // The copies belong to this routine and are released only after the script has run. The
    // script's own answer is already in result by then.
    for (RValue& copy : copies) RValue_Release(&copy);
}

} // namespace

// Connects the action names to their routines. Templates are instantiated here, so the choice of
// field, setter or request for an action is read from its line. An action whose work is entirely
// that of another builtin uses Action_Forward and has no routine above.
void Function_Action_Register()
{
    Function_Bind("action_set_relative", F_SetRelative);
    Function_Bind("action_move", F_Move);
    Function_Bind("action_set_motion", F_SetMotion);
    // Field and setter must be kept as a pair: the speeds and path values go through their
    // Instance_ setters, while friction is stored directly.
    Function_Bind("action_set_hspeed", F_SetField<&CInstance::hspeed, Instance_SetHSpeed>);
    Function_Bind("action_set_vspeed", F_SetField<&CInstance::vspeed, Instance_SetVSpeed>);
    Function_Bind("action_set_gravity", F_SetGravity);
    Function_Bind("action_set_friction", F_SetField<&CInstance::friction, Store<&CInstance::friction>>);
    Function_Bind("action_move_point", F_MovePoint);
    Function_Bind("action_move_to", F_MoveTo);
    Function_Bind("action_move_start", F_MoveStart);
    Function_Bind("action_move_random", F_MoveRandom);
    Function_Bind("action_reverse_xdir", F_Reverse<true>);
    Function_Bind("action_reverse_ydir", F_Reverse<false>);
    Function_Bind("action_move_contact", F_MoveContact);
    Function_Bind("action_bounce", F_Bounce);
    Function_Bind("action_path", Action_Forward<"path_start">);
    Function_Bind("action_path_end", Action_Forward<"path_end">);
    Function_Bind("action_path_position", F_SetField<&CInstance::path_position, Instance_SetPathPosition>);
    Function_Bind("action_path_speed", F_SetField<&CInstance::path_speed, Instance_SetPathSpeed>);
    // The second template argument decides how the last action argument is read, and it differs
    // between the two steps.
    Function_Bind("action_linear_step", F_Step<MP_LinearStep, false>);
    Function_Bind("action_potential_step", F_Step<MP_PotentialStep, true>);

    Function_Bind("action_kill_object", F_KillObject);
    Function_Bind("action_create_object", F_CreateObject);
    Function_Bind("action_create_object_motion", F_CreateObjectMotion);
    Function_Bind("action_create_object_random", F_CreateObjectRandom);
    Function_Bind("action_change_object", F_ChangeObject);
    Function_Bind("action_kill_position", F_KillPosition);
    Function_Bind("action_set_sprite", F_SetSprite);
    Function_Bind("action_sprite_set", F_SpriteSet);
    Function_Bind("action_sprite_transform", F_SpriteTransform);
    Function_BindSpellings("action_sprite_colour", "action_sprite_color", F_SpriteColour);
    Function_Bind("action_sound", F_Sound);
    Function_Bind("action_end_sound", F_EndSound);
    Function_Bind("action_if_sound", F_IfSound);

    Function_Bind("action_another_room", F_AnotherRoom);
    Function_Bind("action_current_room", F_RoomRequest<Room_RequestRestart>);
    Function_Bind("action_previous_room", F_RoomRequest<Room_RequestPrevious>);
    Function_Bind("action_next_room", F_RoomRequest<Room_RequestNext>);
    // A previous room exists unless the current one is the first, and a next room unless it is the
    // last.
    Function_Bind("action_if_previous_room", F_IfRoomBeyond<Room_First>);
    Function_Bind("action_if_next_room", F_IfRoomBeyond<Room_Last>);
    Function_Bind("action_set_alarm", F_SetAlarm);
    Function_Bind("action_set_timeline", F_SetTimeline);
    Function_Bind("action_set_timeline_position",
                  F_SetField<&CInstance::timeline_position, Store<&CInstance::timeline_position>>);
    Function_Bind("action_set_timeline_speed",
                  F_SetField<&CInstance::timeline_speed, Store<&CInstance::timeline_speed>>);
    Function_Bind("action_timeline_set", F_TimelineSet);
    Function_Bind("action_timeline_start", F_TimelineRun<1, false>);
    Function_Bind("action_timeline_pause", F_TimelineRun<0, false>);
    Function_Bind("action_timeline_stop", F_TimelineRun<0, true>);
    Function_Bind("action_end_game", F_GameRequest<Game_RequestEnd>);
    Function_Bind("action_restart_game", F_GameRequest<Game_RequestRestart>);
    Function_Bind("action_save_game", F_GameFile<Game_Save>);
    Function_Bind("action_load_game", F_GameFile<Game_Load>);
    Function_Bind("action_replace_sprite", F_ReplaceSprite);
    Function_Bind("action_replace_sound", F_ReplaceSound);
    Function_Bind("action_replace_background", F_ReplaceBackground);

    Function_Bind("action_if", F_If);
    Function_Bind("action_if_empty", F_IfEmpty<false>);
    Function_Bind("action_if_collision", F_IfEmpty<true>);
    Function_Bind("action_if_object", F_IfObject);
    Function_Bind("action_if_number", F_IfNumber);
    Function_Bind("action_if_dice", F_IfDice);
    Function_Bind("action_if_aligned", Action_Forward<"place_snapped">);
    Function_Bind("action_if_variable", F_IfVariable);
    Function_Bind("action_execute_script", F_ExecuteScript);
    Function_Bind("action_inherited", Action_Forward<"event_inherited">);
}
