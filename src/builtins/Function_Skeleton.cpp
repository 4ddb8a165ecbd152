// The skeleton builtins: animations per track, mixing, skins, attachments,
// bounds and drawing of skeleton sprites. Builtins named skeleton_* work on
// the calling instance's skeleton state and answer their default when it has
// none.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "draw/Draw_Args.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "draw/skeleton/Skeleton_Attachment.h"
#include "draw/skeleton/Skeleton_Instance.h"
#include "data/Ds_EventMaps.h"
#include "data/Ds_Map.h"
#include "data/Ds_Tables.h"
#include "foundation/Console.h"
#include "foundation/RefArray.h"
#include "foundation/RValue.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Instance_Skeleton.h"

namespace {

using draw_args::C;
using draw_args::F;
using draw_args::I;

// Copies a text argument and turns a null pointer into an empty string, since building a
// std::string from null is undefined. Callers can then test empty() alone, and the copy does not
// depend on the argument's lifetime.
std::string Name(const BuiltinArgs& args, int i)
{
    const char* text = VVGetString(args, i);
    return text != nullptr ? text : "";
}

// The animation of that name; no name is the first one.
const SkAnimation* FindAnimation(const SkSkeletonData& data, const std::string& name)
{
    // Data without animations gives null even for an empty name, so callers must test the result
    // in both cases.
    if (name.empty()) return data.animations.empty() ? nullptr : &data.animations[0];
    return SkSkeletonData_FindAnimation(data, name);
}

// Lookup for the query builtins. Unlike FindAnimation it does not take an empty name as the first
// animation, and a miss is written to the console. The state must not be null; the null result is
// left for the caller to turn into a default answer.
const SkAnimation* AnimationOrWarn(CSkeletonInstance* s, const std::string& name)
{
    const SkAnimation* anim = SkSkeletonData_FindAnimation(*s->sprite->data, name);
    if (anim == nullptr) g_pDebugConsole->Output("WARNING: Could not find animation \"%s\"\n", name.c_str());
    return anim;
}

// Goes through c_str(), so the script's text ends at the first zero character.
void SetText(RValue& result, const std::string& text)
{
    RValue_SetString(&result, text.c_str());
}

// skeleton_animation_set(name)
void F_AnimationSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    // Set before the early return, so the result is written on each path. It tells whether the
    // instance has skeleton state, not whether the animation was found: an unknown name still
    // gives 1.
    RValue_SetReal(&result, s != nullptr ? 1.0 : 0.0);
    if (s == nullptr) return;
    if (const SkAnimation* anim = FindAnimation(*s->sprite->data, Name(args, 0)))
        CSkeletonInstance_SetAnimation(s, anim, 0);
    // Runs even when the name was not found: the animation then stays as it was, but the
    // instance's frame goes back to 0.
    self->image_index = 0.0f;
}

// skeleton_animation_set_ext(name, track)
void F_AnimationSetExt(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    // Answers -1 without skeleton state, where the form without a track answers 0.
    RValue_SetReal(&result, s != nullptr ? 1.0 : -1.0);
    if (s == nullptr) return;
    const int32_t track = I(args, 1);
    if (const SkAnimation* anim = FindAnimation(*s->sprite->data, Name(args, 0)))
        CSkeletonInstance_SetAnimation(s, anim, track);
    // Only track 0 is tied to the instance's image_index. Starting an animation on another track
    // must leave it alone, or the main animation would jump back.
    if (track == 0) self->image_index = 0.0f;
}

// skeleton_animation_get([track])
void F_AnimationGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    // Serves both skeleton_animation_get and its _ext name. The track is read only when exactly
    // one argument came; otherwise it is track 0.
    const int32_t track = argc == 1 ? I(args, 0) : 0;
    // The sign is tested before the cast to size_t, which would turn -1 into a huge number. With
    // two tracks, index 1 gives the second and index 2 gives null; asking never adds a track.
    const SkTrack* t = s != nullptr && track >= 0 && size_t(track) < s->state.tracks.size()
                           ? &s->state.tracks[size_t(track)]
                           : nullptr;
    // A missing state, a track out of range and a track with nothing playing all answer an empty
    // string.
    SetText(result, t != nullptr && t->animation != nullptr ? t->animation->name : "");
}

// skeleton_animation_get_duration(name)
void F_AnimationGetDuration(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    // A null animation stands for both no state and an unknown name; only the unknown name prints
    // a warning. Both answer a duration of 0.
    const SkAnimation* anim = s != nullptr ? AnimationOrWarn(s, Name(BuiltinArgs(argc, argv), 0)) : nullptr;
    RValue_SetReal(&result, anim != nullptr ? double(anim->duration) : 0.0);
}

// skeleton_animation_get_frames(name)
void F_AnimationGetFrames(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    const SkAnimation* anim = s != nullptr ? AnimationOrWarn(s, Name(BuiltinArgs(argc, argv), 0)) : nullptr;
    // The pointer may be null here and is passed on as it is, so Skeleton_AnimationFrames has to
    // accept null.
    RValue_SetReal(&result, double(Skeleton_AnimationFrames(anim)));
}

// skeleton_animation_clear(track)
void F_AnimationClear(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, 0.0);
    if (CSkeletonInstance* s = Skeleton_InstanceState(self)) {
        const int32_t track = I(BuiltinArgs(argc, argv), 0);
        SkAnimationState_ClearTrack(s->state, track);
        // The state also remembers its main animation apart from the tracks. If it stayed set,
        // UseAnimationAndSkin would take that animation as already playing and not start it again.
        if (track == 0) s->current = nullptr;
    }
}

// skeleton_animation_get_frame(track): the track's time in frames.
void F_AnimationGetFrame(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    const int32_t track = I(BuiltinArgs(argc, argv), 0);
    // No skeleton state answers -1, while a track that is empty or out of range answers 0.
    if (s == nullptr) {
        RValue_SetReal(&result, -1.0);
        return;
    }
    const SkTrack* t = track >= 0 && size_t(track) < s->state.tracks.size() ? &s->state.tracks[size_t(track)] : nullptr;
    double frame = 0.0;
    // A zero duration would make both the fmod and the division below produce NaN, so such an
    // animation counts as being at frame 0.
    if (t != nullptr && t->animation != nullptr && t->animation->duration > 0.0f) {
        // A looping track's time is wrapped into one pass, a one-shot's is not. With a duration of
        // 2, 60 frames and a time of 5, a loop is at time 1 and answers 30, while a one-shot
        // answers 150.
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
    // Inverse of the frame query: frame 15 of 60 in an animation lasting 2 gives time 0.5. The
    // frame is not clamped, so 90 of 60 gives 3. An animation without frames goes to time 0
    // instead of dividing by zero.
    t->time = frames > 0 ? F(args, 1) / float(frames) * t->animation->duration : 0.0f;
    // Both times move together, so the jump leaves no span between them.
    t->lastTime = t->time;
    // Applied at once, so the skeleton takes the new pose without waiting for the next step. stale
    // is then raised, as the skin and attachment setters do after their changes.
    SkAnimationState_Apply(s->state, s->skeleton, nullptr);
    s->stale = true;
}

// skeleton_animation_mix(from, to, duration)
void F_AnimationMix(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    RValue_SetReal(&result, s != nullptr ? 1.0 : -1.0);
    // The two names go on unchecked and the result stays 1 whenever there is state, so a misspelt
    // animation is not reported here.
    if (s != nullptr) SkAnimationState_SetMix(s->state, Name(args, 0), Name(args, 1), F(args, 2));
}

// skeleton_skin_set(name)
void F_SkinSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    RValue_SetReal(&result, s != nullptr ? 1.0 : -1.0);
    if (s == nullptr) return;
    std::string name = Name(BuiltinArgs(argc, argv), 0);
    // No name means the skin called "default", the same rule the drawing builtins follow.
    if (name.empty()) name = "default";
    // Slots go back to their setup pose only after the skin was accepted. An unknown skin leaves
    // both the slots and the stale flag as they were, though the result is still 1.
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

// skeleton_attachment_set(slot, attachment): an attachment's name, or a
// sprite whose frame 0 becomes the attachment named after it (made once), or
// any other number to clear.
void F_AttachmentSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    RValue_SetReal(&result, s != nullptr ? 1.0 : -1.0);
    if (s == nullptr) return;
    const std::string slot = Name(args, 0);
    std::string name;
    // The kind is tested before any number is read, so a text such as "12" is an attachment's name
    // and not sprite 12. The argc test keeps argv[1] within the arguments given.
    if (argc > 1 && RValue_Kind(&argv[1]) == VALUE_STRING) {
        name = Name(args, 1);
    } else if (const CSprite* sprite = Sprite_Data(I(args, 1))) {
        name = sprite->name != nullptr ? sprite->name : "";
        // The lookup by slot and name is what makes repeated calls reuse the first attachment. A
        // new one takes the sprite's own origin, scale 1 and rotation 0.
        if (!CSkeletonInstance_FindAttachment(s, slot, name))
            CSkeletonInstance_CreateAttachmentFromSprite(s, name, sprite, 0, float(sprite->xorigin),
                                                         float(sprite->yorigin), 1.0f, 1.0f, 0.0f);
    }
    // A number that is no sprite leaves the name empty, and setting the empty name is how the slot
    // is cleared.
    CSkeletonInstance_SetAttachment(s, slot, name, false);
    s->stale = true;
}

// skeleton_attachment_create(name, sprite, frame, xorigin, yorigin, xscale, yscale, rotation)
void F_AttachmentCreate(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    const CSprite* sprite = Sprite_Data(I(args, 1));
    const int32_t frame = I(args, 2);
    // State, sprite and a frame that is not negative are all required before anything is made. The
    // upper end of the frame range is not tested here.
    const bool made = s != nullptr && sprite != nullptr && frame >= 0;
    RValue_SetReal(&result, made ? 1.0 : -1.0);
    // The attachment is only created under its name. It shows once skeleton_attachment_set puts
    // that name into a slot.
    if (made)
        CSkeletonInstance_CreateAttachmentFromSprite(s, Name(args, 0), sprite, frame, F(args, 3), F(args, 4),
                                                     F(args, 5), F(args, 6), F(args, 7));
}

// skeleton_attachment_get(slot)
void F_AttachmentGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    CSkeletonInstance* s = Skeleton_InstanceState(self);
    std::string name;
    if (s != nullptr) {
        // The index found in the shared data is used on the instance's own slots, so the two lists
        // must keep the same order and length. A negative index means that no slot has the name.
        const int32_t slot = SkSkeletonData_FindSlot(*s->sprite->data, Name(BuiltinArgs(argc, argv), 0));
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
    // Null passes through, so the bounds builtins can hand over the instance's state without
    // testing it first.
    if (s == nullptr) return nullptr;
    // The transform must come before the bounds, which are computed from the skeleton; the other
    // way round they would describe the previous pose. The returned pointer refers into the state
    // and shows the values of its latest update.
    SkSkeleton_UpdateWorldTransform(s->skeleton);
    SkBounds_Update(s->bounds, s->skeleton);
    return &s->bounds;
}

// skeleton_get_minmax()
void F_GetMinMax(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    const SkBounds* b = CurrentBounds(Skeleton_InstanceState(self));
    // Starts as four zeros, and these are the answer when there is no state or the skeleton has no
    // bounding polygon. The script therefore always gets an array of four: minX, minY, maxX, maxY.
    double values[4] = {};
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
    // Only the number of polygons is used, not their positions, so the world transform that
    // CurrentBounds does is left out.
    if (s != nullptr) SkBounds_Update(s->bounds, s->skeleton);
    RValue_SetReal(&result, s != nullptr ? double(s->bounds.polygons.size()) : 0.0);
}

// skeleton_get_bounds(index): [point count, name, x0, y0, ...]
void F_GetBounds(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const SkBounds* b = CurrentBounds(Skeleton_InstanceState(self));
    const int32_t index = I(BuiltinArgs(argc, argv), 0);
    // Elements 0 and 1 are reserved for the point count and the name, so coordinates start at
    // element 2. These two alone are the answer for a bad index or a missing state, with a count
    // of 0 and an empty name.
    std::vector<double> values = {0.0, 0.0};
    std::string name;
    if (b != nullptr && index >= 0 && size_t(index) < b->polygons.size()) {
        const std::vector<float>& p = b->polygons[size_t(index)];
        // Coordinates are stored flat as x, y, so a triangle holds 6 floats, gives a count of 3
        // and makes an array of 8 elements.
        values[0] = double(p.size() / 2);
        for (float v : p) values.push_back(double(v));
        name = b->names[size_t(index)];
    }
    // The array is built from reals only, with 0 at element 1; the name can replace it only once
    // the array exists.
    Array_CreateFromReals(result, int32_t(values.size()), values.data());
    RValue text;
    RValue_SetString(&text, name.c_str());
    Array_SetElement(&result, &text, 1);
    RValue_Release(&text);
}

// A state for one drawing call: self's own when it shows this sprite, else
// one made for the call.
CSkeletonInstance* DrawState(CInstance* self, CSprite* sprite, std::unique_ptr<CSkeletonInstance>& temporary)
{
    // Sharing the instance's own state means that the drawing call also changes the animation,
    // skin and pose the instance keeps. A different sprite, or no instance, must not do that.
    if (self != nullptr && Sprite_Data(self->sprite_index) == sprite)
        if (CSkeletonInstance* s = Skeleton_InstanceState(self)) return s;
    // The caller's unique_ptr owns the new state, so it has to stay in scope for as long as the
    // returned pointer is used.
    temporary = std::make_unique<CSkeletonInstance>(sprite->skeleton);
    return temporary.get();
}

// Resolves argument 0 to a sprite that is of the skeletal kind and has its skeleton data, or null.
// Callers may use sprite->skeleton without a test of their own once this is not null.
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
        // An unknown name keeps whatever the state plays. An animation that is already current is
        // not set again, so drawing each frame from an instance's own state does not restart it.
        if (anim != nullptr && anim != s->current) CSkeletonInstance_SetAnimation(s, anim, 0);
    }
    const std::string wanted = skin.empty() ? "default" : skin;
    // A skin already worn is skipped. Setting it again would put the slots back to their setup
    // pose on each draw and lose the attachments chosen since.
    if ((s->skeleton.skin == nullptr || s->skeleton.skin->name != wanted) && SkSkeleton_SetSkin(s->skeleton, wanted))
        SkSkeleton_SetSlotsToSetupPose(s->skeleton);
}

// draw_skeleton(sprite, animation, skin, frame, x, y, xscale, yscale, angle, colour, alpha)
void F_DrawSkeleton(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The answer is -1 on all paths, whether or not anything is drawn.
    RValue_SetReal(&result, -1.0);
    CSprite* sprite = SkeletonSprite(args);
    if (sprite == nullptr) return;
    std::unique_ptr<CSkeletonInstance> temporary;
    CSkeletonInstance* s = DrawState(self, sprite, temporary);
    // Animation and skin come first, because the pose is taken from the current animation and the
    // slots are drawn as the skin left them.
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
    // Works on a state of its own even if the calling instance shows this sprite, so the
    // instance's animation is not disturbed.
    CSkeletonInstance s(sprite->skeleton);
    UseAnimationAndSkin(&s, Name(args, 1), Name(args, 2));
    int32_t frame = 0;
    if (s.current != nullptr && s.current->duration > 0.0f) {
        // Adding 0.5 before the cast drops the fraction gives the nearest frame for positive
        // times. With a duration of 2 and 60 frames, time 0.52 gives 15.6 + 0.5 = 16.1 and so
        // frame 16; time 0.51 gives 15.8 and frame 15.
        const float f = F(args, 3) / s.current->duration * float(Skeleton_AnimationFrames(s.current)) + 0.5f;
        // Casting a float outside the int32 range is undefined. 2147483520 is the largest float
        // below 2^31, and NaN fails the comparison as well, so all such values become frame 0.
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
    // A second state over the same sprite data, so the animation, skin and pose asked for here do
    // not change the instance being copied.
    CSkeletonInstance s(other->sprite);
    // Attachments made at run time belong to a state, not to the shared data. They are copied
    // before the loop below, which looks them up by name.
    s.created = other->created;
    s.createdAtlases = other->createdAtlases;
    UseAnimationAndSkin(&s, Name(args, 1), Name(args, 2));
    CSkeletonInstance_Pose(&s, I(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8));
    // The other instance's choice of attachments shows, those it made included.
    for (size_t i = 0; i < s.skeleton.slots.size(); ++i) {
        // This comes after the skin and the pose, since setting a skin can reset the slots and
        // would undo the choice. Both states use the same sprite data, so slot i is the same slot
        // in each.
        const SkAttachment* shown = other->skeleton.slots[i].attachment;
        // A slot that is empty on the other instance is cleared here too, by passing the empty
        // name.
        CSkeletonInstance_SetAttachment(&s, s.sprite->data->slots[i].name, shown != nullptr ? shown->name : "",
                                        false);
    }
    Skeleton_DrawSlots(s.skeleton, C(args, 9), F(args, 10));
}

// The bone named by argument 0 and the map of argument 1; -1 without state,
// 0 for an unknown bone.
int32_t BoneArgs(CInstance* self, const BuiltinArgs& args, CSkeletonInstance*& s, int32_t& map)
{
    // The state is handed back through s even when it is null, and callers tell the two failures
    // apart by it. The map is written only when there is state, which is why callers start it at
    // -1.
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
    // Returns before the map is cleared, so a misspelt bone leaves the script's map as it was.
    if (s == nullptr || bone < 0) return;
    const SkSkeletonData& data = *s->sprite->data;
    const SkBoneData& b = data.bones[size_t(bone)];
    // Old keys are removed first. Otherwise a map reused for a root bone would still hold the
    // "parent" of the bone before it.
    DsMap_ClearIndex(map);
    // The keys are the same ones skeleton_bone_data_set reads, so a script can fill a map here,
    // change a value and hand it back.
    const std::pair<const char*, float> fields[] = {{"length", b.length}, {"x", b.x}, {"y", b.y},
                                                    {"angle", b.rotation}, {"xscale", b.scaleX},
                                                    {"yscale", b.scaleY}};
    for (const auto& [key, value] : fields) DsMap_AddReal(map, key, double(value));
    // A root bone has a negative parent index and gets no "parent" key at all, so scripts must
    // test for the key.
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
    // Taken from the instance's own skeleton, not the shared setup data. No world transform is run
    // here, so the world values are those of the last one.
    const SkBone& b = s->skeleton.bones[size_t(bone)];
    constexpr float kRadDeg = 180.0f / 3.14159265358979f;
    // worldAngleX and worldScaleX are the direction and length of the vector (a, c), the Y pair
    // those of (b, d). With a = 0 and c = 2 the angle is 90 degrees and the scale 2. A length has
    // no sign, so worldSignX and worldSignY carry it, taken from the bone's local scale.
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

using BoneFields = std::vector<std::pair<const char*, float*>>;

// Sets the fields whose keys the map holds, leaving the others; false when
// the index names no map.
bool ReadBoneFields(int32_t map, const BoneFields& fields)
{
    // Held from the lookup to the last key read, so the map pointer is not used outside the lock.
    DsMutexGuard lock;
    if (DsMap_FromIndex(map) == nullptr) return false;
    for (const auto& [key, field] : fields) {
        double value = 0.0;
        // A key that gives no number leaves the field alone, so a script may pass a map with only
        // the values it wants to change.
        if (DsMap_TryGetReal(map, key, &value)) *field = float(value);
    }
    return true;
}

// The set form of a bone builtin: the fields that pick(state, bone) names,
// read from the map; -1 without state, 0 for an unknown bone or map.
template <typename Pick>
void SetBoneFromMap(RValue& result, CInstance* self, int argc, RValue* argv, Pick pick)
{
    // Left without a value because BoneArgs assigns it first thing, on each path.
    CSkeletonInstance* s;
    int32_t map = -1;
    const int32_t bone = BoneArgs(self, BuiltinArgs(argc, argv), s, map);
    // The order of the tests matters: pick dereferences the state and indexes by bone, so it may
    // run only after both are known to be valid. The pointers it returns are used within this
    // expression and not kept.
    const bool read = s != nullptr && bone >= 0 && ReadBoneFields(map, pick(*s, size_t(bone)));
    RValue_SetReal(&result, s == nullptr ? -1.0 : (read ? 1.0 : 0.0));
}

// skeleton_bone_data_set(bone, map): the bone's setup values, which every
// instance of the sprite shares.
void F_BoneDataSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    SetBoneFromMap(result, self, argc, argv, [](CSkeletonInstance& s, size_t bone) {
        // The data is made writable by its reader; only the bones' setup
        // values are ever changed after that.
        SkBoneData& b = const_cast<SkSkeletonData&>(*s.sprite->data).bones[bone];
        // These pointers lead straight into the shared data, so a value written through them shows
        // in all states built on it. The parent cannot be changed this way.
        return BoneFields{{"length", &b.length}, {"x", &b.x},           {"y", &b.y},
                          {"angle", &b.rotation}, {"xscale", &b.scaleX}, {"yscale", &b.scaleY}};
    });
}

// skeleton_bone_state_set(bone, map): the bone's pose, drawn from the next
// world transform on.
void F_BoneStateSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* argv)
{
    SetBoneFromMap(result, self, argc, argv, [](CSkeletonInstance& s, size_t bone) {
        SkBone& b = s.skeleton.bones[bone];
        // Only the local values can be set. World keys, which the get form also writes, are
        // ignored when such a map is handed back.
        return BoneFields{{"x", &b.x}, {"y", &b.y}, {"angle", &b.rotation}, {"xscale", &b.scaleX}, {"yscale", &b.scaleY}};
    });
}

// The skeleton data of the sprite of argument 0 for the list builtins, with
// the list of argument 1; null, with the builtin's report, when the sprite is
// no skeleton sprite or the list does not exist.
const SkSkeletonData* ListArgs(const BuiltinArgs& args, const char* builtin, int32_t& list)
{
    const CSprite* sprite = SkeletonSprite(args);
    if (sprite == nullptr) {
        Error_ReportRuntime((std::string(builtin) + ": Sprite is not a Skeleton").c_str(), false);
        return nullptr;
    }
    list = I(args, 1);
    // A list that does not exist gives null without a report, unlike the wrong sprite above. The
    // data stays owned by the sprite, so the pointer is for use within the call.
    return DsList_FromIndex(list) != nullptr ? sprite->skeleton->data.get() : nullptr;
}

// skeleton_animation_list(sprite, list): every animation's name.
void F_AnimationList(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    int32_t list = -1;
    // Names are added to what the list already holds; it is not cleared first. The result is -1
    // whether or not names were added.
    if (const SkSkeletonData* data = ListArgs(BuiltinArgs(argc, argv), "skeleton_animation_list", list))
        for (const SkAnimation& anim : data->animations) DsList_AddString(list, anim.name.c_str());
}

// skeleton_skin_list(sprite, list): every skin's name.
void F_SkinList(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    int32_t list = -1;
    // Follows the animation list: names are appended in the data's order, and nothing is added
    // when ListArgs gives null.
    if (const SkSkeletonData* data = ListArgs(BuiltinArgs(argc, argv), "skeleton_skin_list", list))
        for (const SkSkin& skin : data->skins) DsList_AddString(list, skin.name.c_str());
}

// skeleton_slot_data(sprite, list): per slot a new map of its name, its
// bone's name and its setup attachment's name; the game code owns the maps.
void F_SlotData(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, -1.0);
    int32_t list = -1;
    const SkSkeletonData* data = ListArgs(BuiltinArgs(argc, argv), "skeleton_slot_map", list);
    if (data == nullptr) return;
    for (const SkSlotData& slot : data->slots) {
        // A slot without a setup attachment gets the text "(none)", so the key is present in each
        // map.
        const char* attachment = slot.attachment.empty() ? "(none)" : slot.attachment.c_str();
        // Three entries follow the count, each as key, number and text, so the 3 must change
        // together with them.
        const int32_t map = DsMap_CreateWithPairs(3, "name", 0.0, slot.name.c_str(), "bone", 0.0,
                                                  data->bones[size_t(slot.bone)].name.c_str(), "attachment", 0.0,
                                                  attachment);
        // The list holds each map's index as a plain number, in slot order, which is how the
        // script reaches the maps.
        DsList_AddReal(list, double(map));
    }
}

// draw_skeleton_collision(sprite, animation, frame, x, y, xscale, yscale, angle, colour)
void F_DrawSkeletonCollision(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1.0);
    CSprite* sprite = SkeletonSprite(args);
    if (sprite == nullptr) return;
    CSkeletonInstance s(sprite->skeleton);
    // The empty skin name picks "default", since this builtin takes no skin argument.
    UseAnimationAndSkin(&s, Name(args, 1), "");
    CSkeletonInstance_Pose(&s, I(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7));
    // Nothing in this builtin updates the bounds itself, so it relies on the pose call above to
    // have brought them up to date.
    Skeleton_DrawBounds(s.bounds, C(args, 8));
}

}  // namespace

// Binds the script names to the handlers above, which have internal linkage and are reached only
// this way. A name bound here is what a script writes; the handler's own name does not matter to
// it.
void Function_Skeleton_Register()
{
    Function_Bind("skeleton_animation_set", F_AnimationSet);
    Function_Bind("skeleton_animation_get", F_AnimationGet);
    Function_Bind("skeleton_animation_mix", F_AnimationMix);
    Function_Bind("skeleton_animation_set_ext", F_AnimationSetExt);
    // Shares its handler with skeleton_animation_get. The handler tells the two uses apart by the
    // number of arguments, not by the name called.
    Function_Bind("skeleton_animation_get_ext", F_AnimationGet);
    Function_Bind("skeleton_animation_get_duration", F_AnimationGetDuration);
    Function_Bind("skeleton_animation_get_frames", F_AnimationGetFrames);
    Function_Bind("skeleton_animation_clear", F_AnimationClear);
    Function_Bind("skeleton_skin_set", F_SkinSet);
    Function_Bind("skeleton_skin_get", F_SkinGet);
    Function_Bind("skeleton_attachment_set", F_AttachmentSet);
    Function_Bind("skeleton_attachment_get", F_AttachmentGet);
    Function_Bind("skeleton_attachment_create", F_AttachmentCreate);
    Function_Bind("skeleton_collision_draw_set", F_CollisionDrawSet);
    Function_Bind("draw_skeleton", F_DrawSkeleton);
    Function_Bind("draw_skeleton_time", F_DrawSkeletonTime);
    Function_Bind("draw_skeleton_instance", F_DrawSkeletonInstance);
    Function_Bind("draw_skeleton_collision", F_DrawSkeletonCollision);
    Function_Bind("skeleton_bone_data_get", F_BoneDataGet);
    Function_Bind("skeleton_bone_data_set", F_BoneDataSet);
    Function_Bind("skeleton_bone_state_get", F_BoneStateGet);
    Function_Bind("skeleton_bone_state_set", F_BoneStateSet);
    Function_Bind("skeleton_animation_list", F_AnimationList);
    Function_Bind("skeleton_skin_list", F_SkinList);
    Function_Bind("skeleton_slot_data", F_SlotData);
    Function_Bind("skeleton_animation_get_frame", F_AnimationGetFrame);
    Function_Bind("skeleton_animation_set_frame", F_AnimationSetFrame);
    Function_Bind("skeleton_get_minmax", F_GetMinMax);
    Function_Bind("skeleton_get_num_bounds", F_GetNumBounds);
    Function_Bind("skeleton_get_bounds", F_GetBounds);
}
