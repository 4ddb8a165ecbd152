// The skeleton builtins: animations per track, mixing, skins, attachments,
// bounds and drawing of skeleton sprites. Builtins named skeleton_* work on
// the calling instance's skeleton state and answer their default when it has
// none.
#include <cmath>
#include <memory>
#include <string>

#include "code/Code_Function.h"
#include "draw/Draw_Args.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "draw/skeleton/Skeleton_Instance.h"
#include "data/Ds_EventMaps.h"
#include "foundation/Console.h"
#include "foundation/RefArray.h"
#include "foundation/RValue.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"

namespace {

using draw_args::C;
using draw_args::F;
using draw_args::I;

// Null text becomes an empty string, since building a std::string from null is undefined. Callers
// treat empty as "not given": FindAnimation then takes the first animation and F_SkinSet the
// default skin.
std::string Name(const BuiltinArgs& args, int i)
{
    const char* text = VVGetString(args, i);
    return text != nullptr ? text : "";
}

// The animation of that name; no name is the first one.
const SkAnimation* FindAnimation(const SkSkeletonData& data, const std::string& name)
{
    // Only an empty name falls back to the first animation; a name given goes to the lookup as it
    // is. The pointer aims into the sprite's data, so it must not outlive that data.
    if (name.empty()) return data.animations.empty() ? nullptr : &data.animations[0];
    return SkSkeletonData_FindAnimation(data, name);
}

// Unlike FindAnimation this has no fallback for an empty name, which is looked up like any other.
// `s` must not be null, so callers test the state first.
const SkAnimation* AnimationOrWarn(CSkeletonInstance* s, const std::string& name)
{
    const SkAnimation* anim = SkSkeletonData_FindAnimation(*s->sprite->data, name);
    if (anim == nullptr) g_pDebugConsole->Output("WARNING: Could not find animation \"%s\"\n", name.c_str());
    return anim;
}

void SetText(RValue& result, const std::string& text)
{
    RValue_SetString(&result, text.c_str());
}

// skeleton_animation_set(name)
void F_AnimationSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    // The answer tells only whether there is a state. An animation that is not found still answers
    // 1, and image_index still goes back to 0.
    RValue_SetReal(&result, s != nullptr ? 1.0 : 0.0);
    if (s == nullptr) return;
    if (const SkAnimation* anim = FindAnimation(*s->sprite->data, Name(args, 0)))
        CSkeletonInstance_SetAnimation(s, anim, 0);
    self->image_index = 0.0f;
}

// skeleton_animation_set_ext(name, track)
void F_AnimationSetExt(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    // Without a state this answers -1, where F_AnimationSet answers 0.
    RValue_SetReal(&result, s != nullptr ? 1.0 : -1.0);
    if (s == nullptr) return;
    const int32_t track = I(args, 1);
    if (const SkAnimation* anim = FindAnimation(*s->sprite->data, Name(args, 0)))
        CSkeletonInstance_SetAnimation(s, anim, track);
    // image_index goes with track 0 alone, so starting an animation on another track must not
    // rewind it.
    if (track == 0) self->image_index = 0.0f;
}

// skeleton_animation_get([track])
void F_AnimationGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    // This function serves both skeleton_animation_get and skeleton_animation_get_ext. The track
    // is read only when there is exactly one argument; otherwise track 0 is meant.
    const int32_t track = argc == 1 ? I(args, 0) : 0;
    // The sign is tested before the cast to size_t, and the state before its tracks. No state, a
    // negative track and one past the end all leave `t` null and answer an empty text.
    const SkTrack* t = s != nullptr && track >= 0 && size_t(track) < s->state.tracks.size()
                           ? &s->state.tracks[size_t(track)]
                           : nullptr;
    SetText(result, t != nullptr && t->animation != nullptr ? t->animation->name : "");
}

// skeleton_animation_get_duration(name)
void F_AnimationGetDuration(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    // The name is looked up only when there is a state, so an instance without one gets 0 and no
    // warning on the console.
    const SkAnimation* anim = s != nullptr ? AnimationOrWarn(s, Name(BuiltinArgs(argc, argv), 0)) : nullptr;
    RValue_SetReal(&result, anim != nullptr ? double(anim->duration) : 0.0);
}

// skeleton_animation_get_frames(name)
void F_AnimationGetFrames(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    const SkAnimation* anim = s != nullptr ? AnimationOrWarn(s, Name(BuiltinArgs(argc, argv), 0)) : nullptr;
    // `anim` is null here without a state or for an unknown name, so Skeleton_AnimationFrames has
    // to accept null.
    RValue_SetReal(&result, double(Skeleton_AnimationFrames(anim)));
}

// skeleton_animation_clear(track)
void F_AnimationClear(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, 0.0);
    if (CSkeletonInstance* s = Skeleton_InstanceState(self)) {
        const int32_t track = I(BuiltinArgs(argc, argv), 0);
        SkAnimationState_ClearTrack(s->state, track);
        // UseAnimationAndSkin skips an animation that equals `current`. If `current` kept the
        // cleared one, a later draw_skeleton naming it would not start it again.
        if (track == 0) s->current = nullptr;
    }
}

// skeleton_animation_get_frame(track): the track's time in frames.
void F_AnimationGetFrame(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    const int32_t track = I(BuiltinArgs(argc, argv), 0);
    if (s == nullptr) {
        RValue_SetReal(&result, -1.0);
        return;
    }
    const SkTrack* t = track >= 0 && size_t(track) < s->state.tracks.size() ? &s->state.tracks[size_t(track)] : nullptr;
    double frame = 0.0;
    // A duration of 0 would make both fmod and the division meaningless, so such a track answers
    // frame 0, as does an empty or unknown track.
    if (t != nullptr && t->animation != nullptr && t->animation->duration > 0.0f) {
        // A looping track is wrapped into one pass: time 5 with duration 2 and 40 frames wraps to
        // 1, which is frame 20. A track that does not loop is not wrapped, so time 3 gives frame
        // 60. The result may have a fraction.
        const float time = t->loop ? std::fmod(t->time, t->animation->duration) : t->time;
        frame = double(time / t->animation->duration * float(Skeleton_AnimationFrames(t->animation)));
    }
    RValue_SetReal(&result, frame);
}

// skeleton_animation_set_frame(track, frame)
void F_AnimationSetFrame(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, 0.0);
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    if (s == nullptr) return;
    SkTrack* t = SkAnimationState_Track(s->state, I(args, 0));
    if (t == nullptr || t->animation == nullptr) return;
    const int32_t frames = Skeleton_AnimationFrames(t->animation);
    // The inverse of F_AnimationGetFrame: frame 10 of 40 with duration 2 is time 0.5. With no
    // frames the time is 0 rather than a division by zero.
    t->time = frames > 0 ? F(args, 1) / float(frames) * t->animation->duration : 0.0f;
    // Both times move together, so the jump leaves no span between the last time and the new one.
    t->lastTime = t->time;
    // The track alone would not change the skeleton, so the new time is applied at once. The state
    // is then marked stale, as skin and attachment changes do too.
    SkAnimationState_Apply(s->state, s->skeleton, nullptr);
    s->stale = true;
}

// skeleton_animation_mix(from, to, duration)
void F_AnimationMix(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    RValue_SetReal(&result, s != nullptr ? 1.0 : -1.0);
    // The names are passed on without a lookup here, so an answer of 1 says that the state exists,
    // not that the animations do.
    if (s != nullptr) SkAnimationState_SetMix(s->state, Name(args, 0), Name(args, 1), F(args, 2));
}

// skeleton_skin_set(name)
void F_SkinSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    RValue_SetReal(&result, s != nullptr ? 1.0 : -1.0);
    if (s == nullptr) return;
    std::string name = Name(BuiltinArgs(argc, argv), 0);
    if (name.empty()) name = "default";
    // The slots go back to the setup pose only after the skin was really set, so that they fit the
    // new skin. When it was not, the skeleton and `stale` stay as they were, and the answer is
    // still 1.
    if (SkSkeleton_SetSkin(s->skeleton, name)) {
        SkSkeleton_SetSlotsToSetupPose(s->skeleton);
        s->stale = true;
    }
}

// skeleton_skin_get()
void F_SkinGet(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    SetText(result, s != nullptr && s->skeleton.skin != nullptr ? s->skeleton.skin->name : "");
}

// skeleton_attachment_set(slot, attachment): a name, or any number to clear.
void F_AttachmentSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    RValue_SetReal(&result, s != nullptr ? 1.0 : -1.0);
    if (s == nullptr) return;
    // argv is read directly here, so argc must be tested first. Anything but a string, such as -1
    // or a missing argument, becomes the empty name, which clears the slot.
    const bool text = argc > 1 && RValue_Kind(&argv[1]) == VALUE_STRING;
    SkSkeleton_SetAttachment(s->skeleton, Name(args, 0), text ? Name(args, 1) : "");
    s->stale = true;
}

// skeleton_attachment_get(slot)
void F_AttachmentGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    std::string name;
    if (s != nullptr) {
        const int32_t slot = SkSkeletonData_FindSlot(*s->sprite->data, Name(BuiltinArgs(argc, argv), 0));
        // The slot is found in the sprite's data but used on the skeleton's own list, so both
        // lists must keep the same order. An unknown or empty slot answers an empty text.
        if (slot >= 0 && s->skeleton.slots[size_t(slot)].attachment != nullptr)
            name = s->skeleton.slots[size_t(slot)].attachment->name;
    }
    SetText(result, name);
}

// skeleton_collision_draw_set(flag)
void F_CollisionDrawSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    RValue_SetReal(&result, s != nullptr ? 1.0 : -1.0);
    if (s != nullptr) s->drawCollision = VVGetBool(BuiltinArgs(argc, argv), 0);
}

// The state's bounds after a fresh world transform.
const SkBounds* CurrentBounds(CSkeletonInstance* s)
{
    if (s == nullptr) return nullptr;
    // The bounds are computed from the skeleton, so its world transform has to be fresh first. The
    // pointer returned aims into the state: it is gone with the state, and the next update changes
    // what it shows.
    SkSkeleton_UpdateWorldTransform(s->skeleton);
    SkBounds_Update(s->bounds, s->skeleton);
    return &s->bounds;
}

// skeleton_get_minmax()
void F_GetMinMax(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    const SkBounds* b = CurrentBounds(Skeleton_InstanceState(self));
    double values[4] = {};
    // With no polygons there is no extent to report, so the script gets four zeros, just as it
    // does without a state.
    if (b != nullptr && !b->polygons.empty()) {
        values[0] = b->minX;
        values[1] = b->minY;
        values[2] = b->maxX;
        values[3] = b->maxY;
    }
    Array_CreateFromReals(result, 4, values);
}

// skeleton_get_num_bounds()
void F_GetNumBounds(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    // Only the number of polygons is read here, not where they lie, so the world transform is not
    // refreshed as in CurrentBounds.
    if (s != nullptr) SkBounds_Update(s->bounds, s->skeleton);
    RValue_SetReal(&result, s != nullptr ? double(s->bounds.polygons.size()) : 0.0);
}

// skeleton_get_bounds(index): [point count, name, x0, y0, ...]
void F_GetBounds(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const SkBounds* b = CurrentBounds(Skeleton_InstanceState(self));
    const int32_t index = I(BuiltinArgs(argc, argv), 0);
    // Element 0 is the point count and element 1 holds the place of the name, because the array is
    // first built from numbers alone. A bad index or missing state leaves just these two, a count
    // of 0 and an empty name.
    std::vector<double> values = {0.0, 0.0};
    std::string name;
    if (b != nullptr && index >= 0 && size_t(index) < b->polygons.size()) {
        const std::vector<float>& p = b->polygons[size_t(index)];
        // The polygon is a flat list of x and y, so a triangle has 6 floats, a count of 3 and an
        // array of 8 elements. `names` runs parallel to `polygons` and takes the same index.
        values[0] = double(p.size() / 2);
        for (float v : p) values.push_back(double(v));
        name = b->names[size_t(index)];
    }
    Array_CreateFromReals(result, int32_t(values.size()), values.data());
    // The name replaces the placeholder once the array exists. `text` belongs to this function, so
    // it is released after the element is set.
    RValue text;
    RValue_SetString(&text, name.c_str());
    Array_SetElement(&result, &text, 1);
    RValue_Release(&text);
}

// A state for one drawing call: self's own when it shows this sprite, else
// one made for the call.
CSkeletonInstance* DrawState(CInstance* self, CSprite* sprite, std::unique_ptr<CSkeletonInstance>& temporary)
{
    // Drawing with the instance's own state means that the animation, skin and pose chosen for the
    // call also remain on the instance.
    if (self != nullptr && Sprite_Data(self->sprite_index) == sprite)
        if (CSkeletonInstance* s = Skeleton_InstanceState(self)) return s;
    // The caller's unique_ptr owns the new state, so it must live as long as the returned pointer
    // is used. It stays empty when self's own state is answered.
    temporary = std::make_unique<CSkeletonInstance>(sprite->skeleton);
    return temporary.get();
}

// Null for an unknown sprite, one of another kind, or a skeletal one without data. Callers test
// this once and may then use sprite->skeleton freely.
CSprite* SkeletonSprite(const BuiltinArgs& args)
{
    CSprite* sprite = Sprite_Data(I(args, 0));
    return sprite != nullptr && sprite->kind == kSpriteKindSkeletal && sprite->skeleton != nullptr ? sprite : nullptr;
}

// The animation and skin named for a drawing call, on a state.
void UseAnimationAndSkin(CSkeletonInstance* s, const std::string& animation, const std::string& skin)
{
    if (!animation.empty()) {
        const SkAnimation* anim = SkSkeletonData_FindAnimation(*s->sprite->data, animation);
        // An animation that is already current is not set again, so drawing it on every step does
        // not restart it. An empty or unknown name leaves the state's animation as it is.
        if (anim != nullptr && anim != s->current) CSkeletonInstance_SetAnimation(s, anim, 0);
    }
    // An empty skin is not "keep the present one", as an empty animation is: it switches the state
    // to the default skin.
    const std::string wanted = skin.empty() ? "default" : skin;
    // The names are compared first, so that the slots are not put back to the setup pose on each
    // draw while the skin stays the same.
    if ((s->skeleton.skin == nullptr || s->skeleton.skin->name != wanted) && SkSkeleton_SetSkin(s->skeleton, wanted))
        SkSkeleton_SetSlotsToSetupPose(s->skeleton);
}

// draw_skeleton(sprite, animation, skin, frame, x, y, xscale, yscale, angle, colour, alpha)
void F_DrawSkeleton(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // -1 is the answer after a successful draw as well, so scripts cannot read success from it.
    RValue_SetReal(&result, -1.0);
    CSprite* sprite = SkeletonSprite(args);
    if (sprite == nullptr) return;
    std::unique_ptr<CSkeletonInstance> temporary;
    CSkeletonInstance* s = DrawState(self, sprite, temporary);
    // Animation and skin come before the pose, which is made from them, and the slots are drawn
    // last from the posed skeleton.
    UseAnimationAndSkin(s, Name(args, 1), Name(args, 2));
    CSkeletonInstance_Pose(s, I(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8));
    Skeleton_DrawSlots(s->skeleton, C(args, 9), F(args, 10));
}

// draw_skeleton_time(sprite, animation, skin, time, x, y, xscale, yscale, angle, colour, alpha):
// the time becomes the nearest frame of the animation.
void F_DrawSkeletonTime(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1.0);
    CSprite* sprite = SkeletonSprite(args);
    if (sprite == nullptr) return;
    // This call makes its own state even when self shows the same sprite, so nothing it sets stays
    // on the instance, and the instance's own attachments do not show.
    CSkeletonInstance s(sprite->skeleton);
    UseAnimationAndSkin(&s, Name(args, 1), Name(args, 2));
    int32_t frame = 0;
    if (s.current != nullptr && s.current->duration > 0.0f) {
        // Adding 0.5 before the cut to a whole number rounds to the nearest frame. With duration 2
        // and 40 frames, time 0.52 gives 10.9 and so frame 10, while 0.53 gives 11.1 and so frame
        // 11.
        const float f = F(args, 3) / s.current->duration * float(Skeleton_AnimationFrames(s.current)) + 0.5f;
        // Converting a float outside the int32 range is undefined. 2147483520 is the largest float
        // below 2 to the 31st; values from there on, and NaN, which fails the comparison, become
        // frame 0.
        frame = std::fabs(f) < 2147483520.0f ? int32_t(f) : 0;
    }
    CSkeletonInstance_Pose(&s, frame, F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8));
    Skeleton_DrawSlots(s.skeleton, C(args, 9), F(args, 10));
}

// draw_skeleton_instance(instance, animation, skin, frame, x, y, xscale, yscale, angle, colour, alpha)
void F_DrawSkeletonInstance(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1.0);
    const int32_t id = I(args, 0);
    CInstance* instance = Instance_FindById(id);
    if (instance == nullptr) {
        g_pDebugConsole->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSkeletonInstance* other = Skeleton_InstanceState(instance);
    if (other == nullptr) {
        g_pDebugConsole->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    // The drawing uses a new state over the same skeleton data, so the other instance keeps its
    // animation, skin and pose. `other` is only read.
    CSkeletonInstance s(other->sprite);
    UseAnimationAndSkin(&s, Name(args, 1), Name(args, 2));
    CSkeletonInstance_Pose(&s, I(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8));
    // The other instance's choice of attachments shows.
    for (size_t i = 0; i < s.skeleton.slots.size(); ++i) {
        // This comes after the pose because the animation may set attachments itself, and the
        // copied ones must win. Both states share one skeleton data, so index i is the same slot
        // in each. An empty slot passes "" and is cleared.
        const SkAttachment* shown = other->skeleton.slots[i].attachment;
        SkSkeleton_SetAttachment(s.skeleton, s.sprite->data->slots[i].name, shown != nullptr ? shown->name : "");
    }
    Skeleton_DrawSlots(s.skeleton, C(args, 9), F(args, 10));
}

// The bone named by argument 0 and the map of argument 1; -1 without state,
// 0 for an unknown bone.
int32_t BoneArgs(CInstance* self, const BuiltinArgs& args, CSkeletonInstance*& s, int32_t& map)
{
    // `s` is written in either case, but `map` only when there is a state. An unknown bone is
    // negative as well, so callers must look at `s` to tell the two cases apart.
    s = Skeleton_InstanceState(self);
    if (s == nullptr) return -1;
    map = I(args, 1);
    return SkSkeletonData_FindBone(*s->sprite->data, Name(args, 0));
}

// skeleton_bone_data_get(bone, map)
void F_BoneDataGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    CSkeletonInstance* s;
    int32_t map = -1;
    const int32_t bone = BoneArgs(self, BuiltinArgs(argc, argv), s, map);
    RValue_SetReal(&result, s == nullptr ? -1.0 : (bone < 0 ? 0.0 : 1.0));
    if (s == nullptr || bone < 0) return;
    const SkSkeletonData& data = *s->sprite->data;
    const SkBoneData& b = data.bones[size_t(bone)];
    // The map is cleared only once the bone is known, so a failed call leaves the script's map as
    // it was. Old keys go first, or a root bone could keep a "parent" from an earlier call.
    DsMap_ClearIndex(map);
    const std::pair<const char*, float> fields[] = {{"length", b.length}, {"x", b.x}, {"y", b.y},
                                                    {"angle", b.rotation}, {"xscale", b.scaleX},
                                                    {"yscale", b.scaleY}};
    for (const auto& [key, value] : fields) DsMap_AddReal(map, key, double(value));
    // A root bone has a negative parent and gets no "parent" key, so scripts must test for the
    // key.
    if (b.parent >= 0) DsMap_AddString(map, "parent", data.bones[size_t(b.parent)].name.c_str());
}

// skeleton_bone_state_get(bone, map)
void F_BoneStateGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    CSkeletonInstance* s;
    int32_t map = -1;
    const int32_t bone = BoneArgs(self, BuiltinArgs(argc, argv), s, map);
    RValue_SetReal(&result, s == nullptr ? -1.0 : (bone < 0 ? 0.0 : 1.0));
    if (s == nullptr || bone < 0) return;
    // The index comes from the sprite's data and is used on the skeleton's bones, so both must
    // have the same order. The world values are read as the last update left them; nothing is
    // refreshed here.
    const SkBone& b = s->skeleton.bones[size_t(bone)];
    constexpr float kRadDeg = 180.0f / 3.14159265358979f;
    // (a, c) is the bone's x axis in the world and (b, d) its y axis; angle and scale are the
    // direction and length of each. With a = 0 and c = 2, worldAngleX is 90 and worldScaleX is 2.
    // A length cannot be negative, so the signs are given apart, taken from the bone's own scaleX
    // and scaleY.
    const std::pair<const char*, float> fields[] = {
        {"x", b.x},
        {"y", b.y},
        {"angle", b.rotation},
        {"xscale", b.scaleX},
        {"yscale", b.scaleY},
        {"worldX", b.worldX},
        {"worldY", b.worldY},
        {"worldAngleX", std::atan2(b.c, b.a) * kRadDeg},
        {"worldAngleY", std::atan2(b.d, b.b) * kRadDeg},
        {"worldScaleX", std::sqrt(b.a * b.a + b.c * b.c)},
        {"worldScaleY", std::sqrt(b.b * b.b + b.d * b.d)},
        {"appliedAngle", b.rotation},
        {"worldSignX", b.scaleX < 0.0f ? -1.0f : 1.0f},
        {"worldSignY", b.scaleY < 0.0f ? -1.0f : 1.0f},
    };
    DsMap_ClearIndex(map);
    for (const auto& [key, value] : fields) DsMap_AddReal(map, key, double(value));
    if (b.parent >= 0) DsMap_AddString(map, "parent", s->sprite->data->bones[size_t(b.parent)].name.c_str());
}

// draw_skeleton_collision(sprite, animation, frame, x, y, xscale, yscale, angle, colour)
void F_DrawSkeletonCollision(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1.0);
    CSprite* sprite = SkeletonSprite(args);
    if (sprite == nullptr) return;
    CSkeletonInstance s(sprite->skeleton);
    // There is no skin argument, so the default skin is used and the frame already stands at
    // argument 2, one place earlier than in F_DrawSkeleton.
    UseAnimationAndSkin(&s, Name(args, 1), "");
    CSkeletonInstance_Pose(&s, I(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7));
    // The bounds are drawn without an update here, so this relies on CSkeletonInstance_Pose having
    // brought them up to date.
    Skeleton_DrawBounds(s.bounds, C(args, 8));
}

}  // namespace

// skeleton_animation_get and skeleton_animation_get_ext share F_AnimationGet, which goes by the
// number of arguments. The setters are two functions, since they differ in their answer without a
// state and in when they rewind image_index.
void Function_Skeleton_Register()
{
    Function_Bind("skeleton_animation_set", F_AnimationSet);
    Function_Bind("skeleton_animation_get", F_AnimationGet);
    Function_Bind("skeleton_animation_mix", F_AnimationMix);
    Function_Bind("skeleton_animation_set_ext", F_AnimationSetExt);
    Function_Bind("skeleton_animation_get_ext", F_AnimationGet);
    Function_Bind("skeleton_animation_get_duration", F_AnimationGetDuration);
    Function_Bind("skeleton_animation_get_frames", F_AnimationGetFrames);
    Function_Bind("skeleton_animation_clear", F_AnimationClear);
    Function_Bind("skeleton_skin_set", F_SkinSet);
    Function_Bind("skeleton_skin_get", F_SkinGet);
    Function_Bind("skeleton_attachment_set", F_AttachmentSet);
    Function_Bind("skeleton_attachment_get", F_AttachmentGet);
    Function_Bind("skeleton_collision_draw_set", F_CollisionDrawSet);
    Function_Bind("draw_skeleton", F_DrawSkeleton);
    Function_Bind("draw_skeleton_time", F_DrawSkeletonTime);
    Function_Bind("draw_skeleton_instance", F_DrawSkeletonInstance);
    Function_Bind("draw_skeleton_collision", F_DrawSkeletonCollision);
    Function_Bind("skeleton_bone_data_get", F_BoneDataGet);
    Function_Bind("skeleton_bone_state_get", F_BoneStateGet);
    Function_Bind("skeleton_animation_get_frame", F_AnimationGetFrame);
    Function_Bind("skeleton_animation_set_frame", F_AnimationSetFrame);
    Function_Bind("skeleton_get_minmax", F_GetMinMax);
    Function_Bind("skeleton_get_num_bounds", F_GetNumBounds);
    Function_Bind("skeleton_get_bounds", F_GetBounds);
}
