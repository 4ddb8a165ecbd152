// Skeleton data read from a skeleton's JSON document: bones, slots, skins
// with their attachments (regions on the atlas, meshes, bounding boxes) and
// animations of bone and slot timelines and events. Read-only once made but
// for the bones' setup values, which game code may change; the posed
// skeletons and animation states of instances share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SkAtlas;
struct SkAtlasRegion;

struct SkBoneData {
    std::string name;
    int32_t parent = -1;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SkSlotData {
    std::string name;
    int32_t bone = 0;
    std::string attachment;  // the setup attachment; empty for none
    float colour[4] = {1, 1, 1, 1};  // red, green, blue, alpha
};

enum SkAttachmentType : int32_t { kSkRegion = 0, kSkBoundingBox = 1, kSkMesh = 2 };

struct SkAttachment {
    std::string name;
    int32_t type = kSkRegion;
    const SkAtlasRegion* region = nullptr;
    int32_t texture = -1;  // the region's page texture
    // Region: placement on the bone, size, and its four corners in bone
    // space (bottom left, top left, top right, bottom right) with their uvs.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    float offset[8] = {};
    float uvs[8] = {};
    // Mesh and bounding box: points in bone space; mesh uvs and triangles.
    // A weighted one binds each point to several bones instead: bones holds,
    // per point, its bone count and then that many bone indices, and
    // vertices an x, y and weight in each of those bones' space.
    std::vector<float> vertices;
    std::vector<int32_t> bones;
    std::vector<float> meshUVs;
    std::vector<uint16_t> triangles;
};
using SkAttachmentPtr = std::shared_ptr<SkAttachment>;

struct SkSkin {
    std::string name;
    // By slot index and attachment name.
    std::map<std::pair<int32_t, std::string>, SkAttachmentPtr> attachments;
};

enum SkTimelineKind : int32_t { kSkRotate, kSkTranslate, kSkScale, kSkAttachmentKeys, kSkColour };

struct SkKey {
    float time = 0;
    float value[4] = {};
    bool stepped = false;
    // A bezier from this key to the next: control points (x1, y1, x2, y2)
    // in the unit square of time share and value share.
    bool curved = false;
    float curve[4] = {};
    std::string name;  // attachment keys; empty clears the slot
};

struct SkTimeline {
    int32_t kind = kSkRotate;
    int32_t target = 0;  // bone or slot index
    std::vector<SkKey> keys;
};

struct SkEventKey {
    float time = 0;
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct SkAnimation {
    std::string name;
    float duration = 0;
    std::vector<SkTimeline> timelines;
    std::vector<SkEventKey> events;
};

struct SkSkeletonData {
    std::vector<SkBoneData> bones;
    std::vector<SkSlotData> slots;
    std::vector<SkSkin> skins;
    int32_t defaultSkin = -1;
    std::vector<SkAnimation> animations;
};

// Reads the JSON text over the atlas; false with the reason for a damaged
// document: bad JSON, nesting too deep, a missing or unknown bone, slot,
// region or parent, counts or indices that do not agree.
bool SkSkeletonData_Read(const char* json, size_t length, const SkAtlas& atlas, SkSkeletonData& out,
                         std::string& error);

int32_t SkSkeletonData_FindBone(const SkSkeletonData& data, const std::string& name);
int32_t SkSkeletonData_FindSlot(const SkSkeletonData& data, const std::string& name);
const SkSkin* SkSkeletonData_FindSkin(const SkSkeletonData& data, const std::string& name);
const SkAnimation* SkSkeletonData_FindAnimation(const SkSkeletonData& data, const std::string& name);
const SkAttachment* SkSkin_Find(const SkSkin* skin, int32_t slot, const std::string& name);
// A region attachment's corners and uvs from its region, placement and size.
void SkRegionAttachment_UpdateOffsets(SkAttachment& attachment);
