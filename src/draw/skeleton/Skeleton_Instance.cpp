/*
 * Builds the shared data of skeleton sprites, poses a state for a frame and place, and draws the
 * result. Loading goes from the atlas text to the page textures and only then to the JSON, which
 * is read over the finished atlas. A pose advances the animation state, places the root bone, lets
 * game code run, and last computes the world transforms and bounding boxes. Drawing reads those
 * world transforms, so it must follow a pose that returned true.
 */
#include "draw/skeleton/Skeleton_Instance.h"

#include <algorithm>
#include <cmath>

#include "data/LoadSave.h"
#include "draw/Draw_State.h"
#include "draw/Image_File.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "draw/skeleton/Skeleton_Atlas.h"
#include "draw/skeleton/Skeleton_Events.h"
#include "foundation/Console.h"
#include "foundation/FrameTimer.h"
#include "foundation/Shell_Services.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Colour.h"
#include "gpu/GR_Texture.h"

namespace {

// ok tells a file that could not be read from an empty one, as both give an empty string.
std::string ReadText(const std::string& path, bool& ok)
{
    size_t size = 0;
    LoadSaveBlock block = LoadSave_ReadWholeFile(path.c_str(), &size);
    ok = block != nullptr;
    return ok ? std::string(reinterpret_cast<const char*>(block.get()), size) : std::string();
}

// A page's texture from its PNG bytes; its size is the picture's unless a
// size is given. False, with a message, for bytes that are no picture.
bool PageTexture(SkAtlasPage& page, const uint8_t* png, size_t size, int32_t width, int32_t height)
{
    DecodedImage image;
    if (!Image_Decode(png, size, image)) {
        g_pDebugConsole->Output("Skeleton atlas page %s cannot be read\n", page.name.c_str());
        return false;
    }
    page.texture = GR_Texture_CreateFromData(image.width, image.height, image.pixels.data(), image.pixels.size() * 4);
    // A size passed in wins, then one already on the page, then the picture's. With width 0 and a
    // page width of 1024, a picture 512 wide leaves the page at 1024.
    page.width = width > 0 ? width : page.width > 0 ? page.width : image.width;
    page.height = height > 0 ? height : page.height > 0 ? page.height : image.height;
    return true;
}

// Each page's picture, beside the atlas; a page that cannot be read keeps no
// texture and its attachments draw nothing.
void LoadPages(SkAtlas& atlas, const std::string& directory)
{
    for (SkAtlasPage& page : atlas.pages) {
        // A page names a file beside the atlas, never one elsewhere.
        if (page.name.find('/') != std::string::npos || page.name.find('\\') != std::string::npos ||
            page.name == "..") {
            g_pDebugConsole->Output("Skeleton atlas page %s is not beside its atlas\n", page.name.c_str());
            continue;
        }
        size_t size = 0;
        LoadSaveBlock block = LoadSave_ReadWholeFile((directory + page.name).c_str(), &size);
        if (block != nullptr) PageTexture(page, block.get(), size, 0, 0);
    }
    // Done after the loop, since PageTexture may have changed the sizes of the pages.
    SkAtlas_UpdateUVs(atlas);
}

// The atlas from its text, then the skeleton data over it from the JSON;
// null, with the reason on the debug console, for either damaged or for
// pages whose pictures the loader refuses.
template <typename LoadPagesFn>
std::shared_ptr<CSkeletonSpriteData> MakeSkeletonData(const char* atlasText, size_t atlasLength, const char* json,
                                                      size_t jsonLength, LoadPagesFn loadPages)
{
    auto out = std::make_shared<CSkeletonSpriteData>();
    out->atlas = std::make_shared<SkAtlas>();
    std::string error;
    if (!SkAtlas_Read(atlasText, atlasLength, *out->atlas, error)) {
        g_pDebugConsole->Output("Error: %s\n", error.c_str());
        return nullptr;
    }
    // Pages come before the JSON because attachments hold pointers to the atlas's regions and the
    // texture numbers of its pages. The atlas is kept beside the data in the result for the same
    // reason: those are plain pointers.
    if (!loadPages(*out->atlas)) return nullptr;
    auto data = std::make_shared<SkSkeletonData>();
    if (!SkSkeletonData_Read(json, jsonLength, *out->atlas, *data, error)) {
        g_pDebugConsole->Output("Error: %s\n", error.c_str());
        return nullptr;
    }
    out->data = std::move(data);
    return out;
}

// Multiplies the slot's, the skeleton's and the drawing colour together. The drawing colour has
// red in its lowest byte, while the result has alpha on top, then red, green and blue: 0x0000FF
// over white at alpha 1 gives 0xFFFF0000.
uint32_t SlotColour(const SkSkeleton& s, const SkSlot& slot, uint32_t colour, float alpha)
{
    // Clamped so that a product above 1 cannot spill into the next channel; the fraction is
    // dropped, so 0.5 gives 127.
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    const float r = float(colour & 0xFF) / 255.0f, g = float((colour >> 8) & 0xFF) / 255.0f,
                b = float((colour >> 16) & 0xFF) / 255.0f;
    return byte(slot.colour[3] * s.colour[3] * alpha) << 24 | byte(slot.colour[0] * s.colour[0] * r) << 16 |
           byte(slot.colour[1] * s.colour[1] * g) << 8 | byte(slot.colour[2] * s.colour[2] * b);
}

}  // namespace

// Only the folder and base name of the path count: "sprites/hero.json" and "sprites/hero.atlas"
// both load the same pair of files.
std::shared_ptr<CSkeletonSpriteData> CSkeletonSpriteData_LoadFile(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Searched for in the file name alone, so a dot in a folder name does not cut the path short.
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.resize(dot);

    bool atlasRead = false, jsonRead = false;
    const std::string atlasText = ReadText(directory + base + ".atlas", atlasRead);
    const std::string json = ReadText(directory + base + ".json", jsonRead);
    if (!atlasRead || !jsonRead) return nullptr;
    return MakeSkeletonData(atlasText.data(), atlasText.size(), json.data(), json.size(),
                            [&directory](SkAtlas& atlas) {
                                LoadPages(atlas, directory);
                                return true;
                            });
}

std::shared_ptr<CSkeletonSpriteData> CSkeletonSpriteData_LoadStored(const uint8_t* bytes, uint32_t jsonLength,
                                                                    uint32_t atlasLength, uint32_t pageLength,
                                                                    int32_t pageWidth, int32_t pageHeight)
{
    // The texts are stored as they are, so there is nothing to undo.
    const char* json = reinterpret_cast<const char*>(bytes);
    // With a JSON length of 100 and an atlas length of 40, the atlas text starts at byte 100 and
    // the picture at byte 140. The sum for the picture is made in 64 bits so that two large
    // lengths cannot wrap.
    const char* atlasText = json + jsonLength;
    const uint8_t* page = bytes + uint64_t(jsonLength) + atlasLength;
    // Unlike LoadPages, a picture that cannot be decoded fails the whole load here.
    return MakeSkeletonData(atlasText, atlasLength, json, jsonLength, [&](SkAtlas& atlas) {
        // Every page shows the one stored picture.
        for (SkAtlasPage& p : atlas.pages)
            if (!PageTexture(p, page, pageLength, pageWidth, pageHeight)) return false;
        SkAtlas_UpdateUVs(atlas);
        return true;
    });
}

// Needs data with at least one bone, as bone 0 is the root that every pose places. Its setup scale
// is kept aside because a pose overwrites the root's scale with the instance's scale times this
// one.
CSkeletonInstance::CSkeletonInstance(std::shared_ptr<CSkeletonSpriteData> spriteData) : sprite(std::move(spriteData))
{
    SkSkeleton_Init(skeleton, sprite->data);
    state.data = sprite->data;
    baseScaleX = skeleton.bones[0].scaleX;
    baseScaleY = skeleton.bones[0].scaleY;
    // The pointer stays good for the life of the state, since sprite shares ownership of the data
    // it points into.
    if (!sprite->data->animations.empty()) CSkeletonInstance_SetAnimation(this, &sprite->data->animations[0], 0);
    if (sprite->data->defaultSkin >= 0) SkSkeleton_SetSkin(skeleton, "default");
    SkSkeleton_SetSlotsToSetupPose(skeleton);
}

// The live token's destructor clears the flag, which is how a pose still running on this state
// learns that it is gone.
void CSkeletonInstance_Delete(CSkeletonInstance* state)
{
    delete state;
}

// The rate comes from the process frame timer under the newer runtime model and from the room
// otherwise; a rate that is not above 0 counts as 30.
float Skeleton_FramesPerSecond()
{
    if (g_NewerRuntimeModel) {
        const double fps = FrameTimer_GetFPS(g_ProcessFrameTimer);
        return fps > 0.0 ? float(fps) : 30.0f;
    }
    const int32_t speed = Skeleton_RoomSpeed();
    return speed > 0 ? float(speed) : 30.0f;
}

int32_t Skeleton_AnimationFrames(const SkAnimation* anim)
{
    if (anim == nullptr) return 0;
    // The half rounds to nearest once the cast drops the fraction: 0.99 s at 30 gives 30.2 and so
    // 30 frames. An animation shorter than half a frame gives 0, and a pose then leaves the
    // animation state alone.
    const float frames = anim->duration * Skeleton_FramesPerSecond() + 0.5f;
    // The limit is the largest float below 2^31; casting anything larger to int32_t would be
    // undefined.
    return frames < 2147483520.0f ? int32_t(frames) : INT32_MAX;
}

void CSkeletonInstance_SetAnimation(CSkeletonInstance* s, const SkAnimation* anim, int32_t track)
{
    SkAnimationState_SetAnimation(s->state, track, anim, true);
    // Only track 0 sets current, whose length in frames turns frame steps into time for all the
    // tracks.
    if (track == 0) {
        s->current = anim;
        s->frame = 0;
    }
    // Forces the next pose to apply the animation even if frame, place and scale are the same as
    // before.
    s->stale = true;
}

bool CSkeletonInstance_Pose(CSkeletonInstance* s, int32_t frame, float x, float y, float xscale, float yscale,
                            float angle, CInstance* instance)
{
    SkBone& root = s->skeleton.bones[0];
    // The root takes the size of the scale and the flips take its sign: an xscale of -2 on a base
    // of 1 gives scale 2 with flipX set.
    const float gx = std::fabs(xscale * s->baseScaleX), gy = std::fabs(yscale * s->baseScaleY);
    const bool changed = s->stale || frame != s->frame || x != s->skeleton.x || y != s->skeleton.y ||
                         gx != root.scaleX || gy != root.scaleY || angle != root.rotation;
    // With nothing changed and no instance to notify, only the world transforms and boxes are
    // computed again, which picks up bones moved since the last pose.
    if (!changed && instance == nullptr) {
        SkSkeleton_UpdateWorldTransform(s->skeleton);
        SkBounds_Update(s->bounds, s->skeleton);
        return true;
    }
    // Events are gathered while the state changes and performed once it is
    // whole: their game code may set animations or delete this state.
    std::vector<std::pair<int32_t, SkEventKey>> fired;
    if (changed) {
        const int32_t length = Skeleton_AnimationFrames(s->current);
        if (length > 0 && s->current != nullptr) {
            // The double remainder brings negative frames into range too: frame -1 of 10 becomes
            // 9.
            const int32_t now = ((frame % length) + length) % length, last = ((s->frame % length) + length) % length;
            int32_t step = now - last;
            // With 10 frames, going from 9 to 0 gives -9, which becomes a step of 1. Going from 8
            // to 2 stays at -6 and moves the time backwards.
            if (last - now >= length - 1) step += length;
            SkAnimationState_Update(s->state, float(step) / float(length) * s->current->duration);
            const SkTrackEventSink sink = [&fired](int32_t track, const SkEventKey& e) { fired.emplace_back(track, e); };
            // Without a current instance the events crossed are passed over, not kept for a later
            // pose, since the tracks' last times move on regardless.
            SkAnimationState_Apply(s->state, s->skeleton, Skeleton_CurrentInstance != nullptr ? &sink : nullptr);
        }
        s->frame = frame;
        s->skeleton.x = x;
        s->skeleton.y = y;
        // Written after the timelines have run, so the instance's scale and angle replace what
        // they gave the root.
        s->skeleton.flipX = xscale * s->baseScaleX < 0.0f;
        s->skeleton.flipY = yscale * s->baseScaleY < 0.0f;
        root.scaleX = gx;
        root.scaleY = gy;
        root.rotation = angle;
        s->stale = false;
    }
    // This copy keeps the flag readable after the state is deleted. The loop below uses only local
    // copies of the events, so s is not touched again until the flag has been checked.
    const std::shared_ptr<bool> alive = s->live.flag;
    for (const auto& [track, event] : fired) Skeleton_DeliverEvent(track, event);
    if (!*alive) return false;
    // Runs before the world transforms are computed, so bones moved by game code show in this same
    // pose.
    Skeleton_AnimationUpdate(instance);
    if (!*alive) return false;
    SkSkeleton_UpdateWorldTransform(s->skeleton);
    SkBounds_Update(s->bounds, s->skeleton);
    return true;
}

void Skeleton_DrawSlots(const SkSkeleton& skeleton, uint32_t colour, float alpha)
{
    std::vector<float> world;
    const float z = GR_GetDepth();
    for (size_t i = 0; i < skeleton.slots.size(); ++i) {
        const SkSlot& slot = skeleton.slots[i];
        const SkAttachment* a = slot.attachment;
        if (a == nullptr || (a->type != kSkRegion && a->type != kSkMesh)) continue;
        if (a->texture < 0 || !GR_Texture_Exists(a->texture)) continue;
        TextureRecord* texture = GR_Texture_Get(a->texture);
        const uint32_t c = SlotColour(skeleton, slot, colour, alpha);
        SkSkeleton_WorldVertices(skeleton, int32_t(i), *a, world);
        if (a->type == kSkRegion) {
            // Corners run bottom left, top left, top right, bottom right, so the two triangles are
            // 1, 2, 3 and 3, 0, 1, sharing the diagonal from 3 to 1.
            static constexpr int kCorners[6] = {1, 2, 3, 3, 0, 1};
            auto* v = static_cast<DrawVertex*>(GR_AllocVerts(kGR_TriangleList, texture, kGR_Vertex24, 6));
            for (int k = 0; k < 6; ++k) {
                const int n = kCorners[k];
                v[k] = {world[size_t(2 * n)], world[size_t(2 * n + 1)], z, c, a->uvs[2 * n], a->uvs[2 * n + 1]};
            }
            continue;
        }
        const size_t count = a->triangles.size();
        if (count == 0) continue;
        auto* v = static_cast<DrawVertex*>(GR_AllocVerts(kGR_TriangleList, texture, kGR_Vertex24, int(count)));
        for (size_t k = 0; k < count; ++k) {
            // The indices are unrolled into a plain triangle list: point 5 takes floats 10 and 11
            // of both world and meshUVs. This relies on indices that agree with the point count.
            const size_t n = a->triangles[k];
            v[k] = {world[2 * n], world[2 * n + 1], z, c, a->meshUVs[2 * n], a->meshUVs[2 * n + 1]};
        }
    }
}

void Skeleton_DrawBounds(const SkBounds& bounds, uint32_t colour)
{
    for (const std::vector<float>& p : bounds.polygons) {
        const size_t n = p.size() / 2;
        // j starts at the last point, so the first line closes the outline; four points give 3-0,
        // 0-1, 1-2 and 2-3.
        for (size_t i = 0, j = n - 1; i < n; j = i++)
            Draw_LineColour(p[2 * j], p[2 * j + 1], p[2 * i], p[2 * i + 1], colour, colour);
    }
}

void CSkeletonSpriteData_DrawForInstance(CSprite* sprite, int32_t frame, float x, float y, float xscale,
                                         float yscale, float angle, uint32_t colour, float alpha)
{
    if (sprite->skeleton == nullptr) return;
    CInstance* instance = nullptr;
    CSkeletonInstance* state = Skeleton_DrawingState(sprite, instance);
    std::unique_ptr<CSkeletonInstance> temporary;
    if (state == nullptr) {
        // A state made for this call starts at frame 0 and is stepped straight to the wanted
        // frame. It is posed without an instance, so "Animation Update" does not run for it.
        temporary = std::make_unique<CSkeletonInstance>(sprite->skeleton);
        state = temporary.get();
    }
    SkeletonCurrentScope current(instance);
    // After false the state no longer exists, so nothing may be drawn from it.
    if (!CSkeletonInstance_Pose(state, frame, x, y, xscale, yscale, angle, temporary ? nullptr : instance)) return;
    Skeleton_DrawSlots(state->skeleton, colour, alpha);
    if (state->drawCollision) Skeleton_DrawBounds(state->bounds, 0x0000FF);
}
