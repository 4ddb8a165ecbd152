// Skeleton sprites: the skeleton data a sprite holds (read from a ".json"
// document and the ".atlas" beside it, page pictures beside that), and the
// skeleton state of one instance: its posed skeleton, animation state and
// bounding boxes, posed by frame at the game's rate and drawn through the
// vertex batch. An instance owns its state; the sprite shares its data with
// every state made from it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "draw/skeleton/Skeleton_Pose.h"

class CInstance;
class CSprite;
struct SkAtlas;

struct CSkeletonSpriteData {
    std::shared_ptr<SkAtlas> atlas;
    std::shared_ptr<const SkSkeletonData> data;
};

// The document at the path and its atlas; null, with the reason on the
// debug console, when either is missing or damaged.
std::shared_ptr<CSkeletonSpriteData> CSkeletonSpriteData_LoadFile(const std::string& path);
// The skeleton block of a sprite entry: the JSON text, the atlas text and the
// page picture (PNG) one after another, their lengths checked by the caller
// against the data; the page's stored size. Null, with the reason on the
// debug console, for a damaged block.
std::shared_ptr<CSkeletonSpriteData> CSkeletonSpriteData_LoadStored(const uint8_t* bytes, uint32_t jsonLength,
                                                                    uint32_t atlasLength, uint32_t pageLength,
                                                                    int32_t pageWidth, int32_t pageHeight);

// A flag that stays true while its owner lives; a copy has a flag of its own.
struct SkLiveToken {
    std::shared_ptr<bool> flag = std::make_shared<bool>(true);
    SkLiveToken() = default;
    SkLiveToken(const SkLiveToken&) : SkLiveToken() {}
    SkLiveToken& operator=(const SkLiveToken&) { return *this; }
    ~SkLiveToken() { *flag = false; }
};

class CSkeletonInstance {
public:
    explicit CSkeletonInstance(std::shared_ptr<CSkeletonSpriteData> sprite);

    std::shared_ptr<CSkeletonSpriteData> sprite;
    SkSkeleton skeleton;
    SkAnimationState state;
    SkBounds bounds;
    const SkAnimation* current = nullptr;  // track 0's, as set here
    int32_t frame = 0;
    bool stale = true;
    bool drawCollision = false;
    float baseScaleX = 1, baseScaleY = 1;
    // Region attachments made at run time, and the one-page atlas behind
    // each (same index); copies of a state share them.
    std::vector<SkAttachmentPtr> created;
    std::vector<std::shared_ptr<SkAtlas>> createdAtlases;
    // Tells a pose whether the events it performed deleted the state.
    SkLiveToken live;
};

void CSkeletonInstance_Delete(CSkeletonInstance* state);

// Frames per second of skeleton animations: the game's speed, 30 without one.
float Skeleton_FramesPerSecond();
// Frames of an animation at the game's rate, rounded.
int32_t Skeleton_AnimationFrames(const SkAnimation* anim);
// The animation on track 0, looping, from frame 0.
void CSkeletonInstance_SetAnimation(CSkeletonInstance* s, const SkAnimation* anim, int32_t track);
// Poses for a frame at a place: advances the animation by the frames stepped
// since the last pose (a wrap from the last frame to the first is one step).
// The keyed events crossed go to the current instance (Skeleton_Events.h);
// with an instance, its "Animation Update" runs before the world transform.
// False when game code run by those events deleted the state.
bool CSkeletonInstance_Pose(CSkeletonInstance* s, int32_t frame, float x, float y, float xscale, float yscale,
                            float angle, CInstance* instance = nullptr);
// Region and mesh attachments in draw order, coloured by the engine colour and alpha.
void Skeleton_DrawSlots(const SkSkeleton& skeleton, uint32_t colour, float alpha);
// The bounding boxes as outlines in the colour.
void Skeleton_DrawBounds(const SkBounds& bounds, uint32_t colour);

// The sprite drawing of a skeleton sprite: the drawing instance's state when
// it shows this sprite, else a state made for the call.
void CSkeletonSpriteData_DrawForInstance(CSprite* sprite, int32_t frame, float x, float y, float xscale,
                                         float yscale, float angle, uint32_t colour, float alpha);
