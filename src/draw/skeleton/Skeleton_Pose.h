// A posed skeleton over shared skeleton data: bones with their local pose
// and world transform (y running down the screen), slots with their colour
// and attachment, the skin; animations applied to it, the animation state of
// tracks with mixing between animations, and the bounding-box polygons of
// the pose. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "draw/skeleton/Skeleton_Data.h"

struct SkBone {
    int32_t parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    // World transform: a, b over c, d, and the world position.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

struct SkSlot {
    const SkAttachment* attachment = nullptr;
    float colour[4] = {1, 1, 1, 1};
};

struct SkSkeleton {
    std::shared_ptr<const SkSkeletonData> data;
    std::vector<SkBone> bones;
    std::vector<SkSlot> slots;
    const SkSkin* skin = nullptr;
    float x = 0, y = 0;
    bool flipX = false, flipY = false;
    float colour[4] = {1, 1, 1, 1};
};

void SkSkeleton_Init(SkSkeleton& skeleton, std::shared_ptr<const SkSkeletonData> data);
void SkSkeleton_SetBonesToSetupPose(SkSkeleton& skeleton);
void SkSkeleton_SetSlotsToSetupPose(SkSkeleton& skeleton);
void SkSkeleton_UpdateWorldTransform(SkSkeleton& skeleton);
// The attachment of that name for the slot: the skin's, else the default skin's.
const SkAttachment* SkSkeleton_GetAttachment(const SkSkeleton& skeleton, int32_t slot, const std::string& name);
// Setting a skin attaches, on every slot showing an attachment of the old
// skin (or, without one, its setup attachment), the new skin's attachment of
// that name. False for an unknown name.
bool SkSkeleton_SetSkin(SkSkeleton& skeleton, const std::string& name);
// The attachment of that name from the current skin, else the first skin
// that has one for the slot. False when the slot or the attachment is
// unknown; an empty name clears.
bool SkSkeleton_SetAttachment(SkSkeleton& skeleton, const std::string& slot, const std::string& name);
// Region corners (4 points) or mesh points in world space; nothing for others.
void SkSkeleton_WorldVertices(const SkSkeleton& skeleton, int32_t slot, const SkAttachment& attachment,
                              std::vector<float>& out);

// Fired events of an application.
using SkEventSink = std::function<void(const SkEventKey&)>;

// Poses the animation at a time over the skeleton with a weight (1 replaces,
// less mixes towards it); events in (last, time] go to the sink.
void SkAnimation_Apply(const SkAnimation& anim, SkSkeleton& skeleton, float lastTime, float time, bool loop,
                       float alpha, const SkEventSink* events);

struct SkTrack {
    const SkAnimation* animation = nullptr;
    float time = 0, lastTime = -1;
    bool loop = true;
    const SkAnimation* previous = nullptr;
    float previousTime = 0;
    bool previousLoop = true;
    float mixTime = 0, mixDuration = 0;
};

struct SkAnimationState {
    std::shared_ptr<const SkSkeletonData> data;
    std::map<std::pair<const SkAnimation*, const SkAnimation*>, float> mixes;
    std::vector<SkTrack> tracks;
};

// Mix duration from one animation to another, by names; false for an unknown name.
bool SkAnimationState_SetMix(SkAnimationState& state, const std::string& from, const std::string& to, float duration);
// The animation on the track (tracks grow to hold it); the one it replaces
// fades out over the mix duration set for the pair.
void SkAnimationState_SetAnimation(SkAnimationState& state, int32_t track, const SkAnimation* anim, bool loop);
void SkAnimationState_ClearTrack(SkAnimationState& state, int32_t track);
SkTrack* SkAnimationState_Track(SkAnimationState& state, int32_t track);
void SkAnimationState_Update(SkAnimationState& state, float delta);
// Events fired by a track's animation, with the track's index.
using SkTrackEventSink = std::function<void(int32_t track, const SkEventKey&)>;
void SkAnimationState_Apply(SkAnimationState& state, SkSkeleton& skeleton, const SkTrackEventSink* events);

// The bounding-box polygons of the current pose and their box.
struct SkBounds {
    std::vector<std::string> names;
    std::vector<std::vector<float>> polygons;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};
void SkBounds_Update(SkBounds& bounds, const SkSkeleton& skeleton);
bool SkBounds_ContainsPoint(const SkBounds& bounds, float x, float y);
bool SkBounds_IntersectsSegment(const SkBounds& bounds, float x1, float y1, float x2, float y2);
