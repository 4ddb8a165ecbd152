// Fuzz target of the skeleton readers over arbitrary bytes: the input is
// split at its first zero byte into an atlas text and a skeleton document;
// each is read whole or refused, and a document that was read can be posed,
// animated (its events fired), its attachments placed and bounded without
// reading outside what it holds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "draw/skeleton/Skeleton_Atlas.h"
#include "draw/skeleton/Skeleton_Data.h"
#include "draw/skeleton/Skeleton_Pose.h"
#include "foundation/Console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DummyConsole s_quiet;
    g_pDebugConsole = &s_quiet;

    const char* text = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(data, 0, size);
    const size_t atlasLength = zero != nullptr ? size_t(static_cast<const uint8_t*>(zero) - data) : 0;
    const size_t jsonStart = zero != nullptr ? atlasLength + 1 : 0;

    SkAtlas atlas;
    std::string error;
    if (atlasLength > 0 && !SkAtlas_Read(text, atlasLength, atlas, error)) return 0;
    auto skeletonData = std::make_shared<SkSkeletonData>();
    if (!SkSkeletonData_Read(text + jsonStart, size - jsonStart, atlas, *skeletonData, error)) return 0;

    SkSkeleton skeleton;
    SkSkeleton_Init(skeleton, skeletonData);
    SkAnimationState state;
    state.data = skeletonData;
    for (const SkSkin& skin : skeletonData->skins) SkSkeleton_SetSkin(skeleton, skin.name);
    size_t fired = 0;
    const SkTrackEventSink sink = [&fired](int32_t, const SkEventKey&) { ++fired; };
    for (const SkAnimation& anim : skeletonData->animations) {
        SkAnimationState_SetAnimation(state, 0, &anim, true);
        SkAnimationState_Update(state, 0.37f);
        SkAnimationState_Apply(state, skeleton, &sink);
    }
    SkSkeleton_UpdateWorldTransform(skeleton);
    // Region and mesh points, weighted ones through their bones.
    std::vector<float> points;
    for (size_t i = 0; i < skeleton.slots.size(); ++i)
        if (const SkAttachment* a = skeleton.slots[i].attachment) SkSkeleton_WorldVertices(skeleton, int32_t(i), *a, points);
    SkBounds bounds;
    SkBounds_Update(bounds, skeleton);
    SkBounds_ContainsPoint(bounds, 0.0f, 0.0f);
    return 0;
}
