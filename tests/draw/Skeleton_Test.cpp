// The skeleton runtime: a skeleton document and atlas of our own read into
// skeleton data, an arm animated and posed at a time putting its hand's
// attachment where the bone chain says, skins swapping attachments, mixing
// from one animation into another, bounding boxes, and damaged documents and
// atlases refused with a message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "draw/skeleton/Skeleton_Atlas.h"
#include "draw/skeleton/Skeleton_Data.h"
#include "draw/skeleton/Skeleton_Pose.h"
#include "support/SkeletonFixture.h"

namespace {

class SkeletonRuntime : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(SkAtlas_Read(kSkeletonFixtureAtlas, std::strlen(kSkeletonFixtureAtlas), m_atlas, error)) << error;
        auto data = std::make_shared<SkSkeletonData>();
        ASSERT_TRUE(SkSkeletonData_Read(kSkeletonFixtureJson, std::strlen(kSkeletonFixtureJson), m_atlas, *data, error))
            << error;
        m_data = data;
        SkSkeleton_Init(m_skeleton, m_data);
        m_state.data = m_data;
        m_skeleton.x = 100;
        m_skeleton.y = 100;
    }

    // The centre of the region attachment on the "hand" slot, in the world.
    void HandCentre(float& x, float& y)
    {
        SkSkeleton_UpdateWorldTransform(m_skeleton);
        const int32_t slot = SkSkeletonData_FindSlot(*m_data, "hand");
        const SkAttachment* a = m_skeleton.slots[size_t(slot)].attachment;
        ASSERT_NE(a, nullptr);
        std::vector<float> v;
        SkSkeleton_WorldVertices(m_skeleton, slot, *a, v);
        ASSERT_EQ(v.size(), 8u);
        x = (v[0] + v[2] + v[4] + v[6]) / 4;
        y = (v[1] + v[3] + v[5] + v[7]) / 4;
    }

    void Advance(float seconds)
    {
        SkAnimationState_Update(m_state, seconds);
        SkAnimationState_Apply(m_state, m_skeleton, nullptr);
    }

    float ArmRotation() { return m_skeleton.bones[size_t(SkSkeletonData_FindBone(*m_data, "arm"))].rotation; }

    SkAtlas m_atlas;
    std::shared_ptr<const SkSkeletonData> m_data;
    SkSkeleton m_skeleton;
    SkAnimationState m_state;
};

TEST_F(SkeletonRuntime, AnAnimationPosedAtATimePutsTheHandWhereTheBonesSay)
{
    // The arm starts 10 right of the root and turns from 0 to 90 degrees in a
    // second; the hand bone sits 20 along the arm and its attachment 4 further.
    // Up the screen is -y. At 0.5 s the arm is at 45 degrees:
    // (100 + 10 + 24 cos 45, 100 - 24 sin 45).
    struct Case {
        float time, x, y;
    } cases[] = {
        {0.0f, 134.0f, 100.0f},
        {0.5f, 110.0f + 24.0f * std::cos(0.785398f), 100.0f - 24.0f * std::sin(0.785398f)},
        {0.75f, 110.0f + 24.0f * std::cos(1.178097f), 100.0f - 24.0f * std::sin(1.178097f)},
    };
    for (const Case& c : cases) {
        SkSkeleton_SetBonesToSetupPose(m_skeleton);
        SkAnimationState_SetAnimation(m_state, 0, SkSkeletonData_FindAnimation(*m_data, "wave"), true);
        Advance(c.time);
        float x = 0, y = 0;
        HandCentre(x, y);
        EXPECT_NEAR(x, c.x, 1e-3f) << "at " << c.time;
        EXPECT_NEAR(y, c.y, 1e-3f) << "at " << c.time;
    }
    EXPECT_FLOAT_EQ(SkSkeletonData_FindAnimation(*m_data, "wave")->duration, 1.0f);

    // Flipped in x, the hand is as far left of the root.
    m_skeleton.flipX = true;
    float x = 0, y = 0;
    HandCentre(x, y);
    EXPECT_NEAR(x, 100.0f - 24.0f * std::cos(1.178097f) - 10.0f, 1e-3f);
}

TEST_F(SkeletonRuntime, CurvedKeysEaseBetweenTheirValues)
{
    // The arm turns from 0 to 90 degrees in a second along the key's curve.
    // Control times 1/3 and 2/3 keep the curve's parameter equal to the time,
    // so at 0.25 the value share is 3 (0.75) (0.0625) + 0.015625 = 0.15625.
    // Control points (0.5, 0, 0.5, 1) reach time 0.248 at parameter 0.2,
    // where the value share is 3 (0.04) - 2 (0.008) = 0.104.
    struct Case {
        const char* curve;
        float time, angle;
    } cases[] = {
        {"", 0.25f, 22.5f},
        {R"(, "curve": "stepped")", 0.75f, 0.0f},
        {R"(, "curve": [0.3333333, 0, 0.6666667, 1])", 0.25f, 90.0f * 0.15625f},
        {R"(, "curve": 0.3333333, "c2": 0, "c3": 0.6666667, "c4": 1)", 0.25f, 90.0f * 0.15625f},
        {R"(, "curve": [0.5, 0, 0.5, 1])", 0.248f, 90.0f * 0.104f},
        {R"(, "curve": [0.5, 0, 0.5, 1])", 1.0f, 90.0f},
    };
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
            "animations": {"turn": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0)") +
                                 c.curve + R"(}, {"time": 1, "angle": 90}]}}}}})";
        auto data = std::make_shared<SkSkeletonData>();
        std::string error;
        ASSERT_TRUE(SkSkeletonData_Read(json.data(), json.size(), m_atlas, *data, error)) << c.curve << ": " << error;
        SkSkeleton skeleton;
        SkSkeleton_Init(skeleton, data);
        SkAnimation_Apply(data->animations[0], skeleton, -1.0f, c.time, false, 1.0f, nullptr);
        EXPECT_NEAR(skeleton.bones[1].rotation, c.angle, 1e-3f) << c.curve << " at " << c.time;
    }
}

TEST_F(SkeletonRuntime, AWeightedMeshPointLiesAtTheWeightedSumOfItsBones)
{
    // Bone a sits 10 right of the root; bone b 20 up, turned 90 degrees (its
    // x runs up the screen). Point 0 is (2, 0) in a at weight 0.25 and
    // (4, 0) in b at 0.75: (112, 100) / 4 + 3 (100, 76) / 4 = (103, 82).
    const char* json = R"({"bones": [{"name": "root"}, {"name": "a", "parent": "root", "x": 10},
        {"name": "b", "parent": "root", "y": 20, "rotation": 90}],
        "slots": [{"name": "skin", "bone": "root", "attachment": "m"}],
        "skins": {"default": {"skin": {"m": {"type": "mesh", "path": "hand", "uvs": [0, 0, 1, 0, 0, 1],
            "triangles": [0, 1, 2], "vertices": [2, 1, 2, 0, 0.25, 2, 4, 0, 0.75,  1, 1, 0, 0, 1,  1, 2, 0, 5, 1]}}}}})";
    auto data = std::make_shared<SkSkeletonData>();
    std::string error;
    ASSERT_TRUE(SkSkeletonData_Read(json, std::strlen(json), m_atlas, *data, error)) << error;
    SkSkeleton skeleton;
    SkSkeleton_Init(skeleton, data);
    skeleton.x = 100;
    skeleton.y = 100;
    SkSkeleton_UpdateWorldTransform(skeleton);
    ASSERT_NE(skeleton.slots[0].attachment, nullptr);
    std::vector<float> v;
    SkSkeleton_WorldVertices(skeleton, 0, *skeleton.slots[0].attachment, v);
    const float expected[] = {103, 82, 110, 100, 95, 80};
    ASSERT_EQ(v.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(v[i], expected[i], 1e-3f) << "coordinate " << i;
}

TEST_F(SkeletonRuntime, SkinsSwapTheAttachmentsTheSlotsShow)
{
    const int32_t hand = SkSkeletonData_FindSlot(*m_data, "hand");
    const SkAttachment* plain = m_skeleton.slots[size_t(hand)].attachment;
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->region->name, "hand");

    ASSERT_TRUE(SkSkeleton_SetSkin(m_skeleton, "red"));
    const SkAttachment* red = m_skeleton.slots[size_t(hand)].attachment;
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->region->name, "hand_red");
    EXPECT_FLOAT_EQ(red->uvs[2], 8.0f / 64.0f) << "the top-left corner lies on the red region";
    // The bounding box only the default skin has stays reachable.
    EXPECT_TRUE(SkSkeleton_SetAttachment(m_skeleton, "box", "box"));

    EXPECT_FALSE(SkSkeleton_SetSkin(m_skeleton, "blue"));
    EXPECT_EQ(m_skeleton.slots[size_t(hand)].attachment, red) << "an unknown skin changes nothing";
    EXPECT_FALSE(SkSkeleton_SetAttachment(m_skeleton, "hand", "glove"));
    EXPECT_FALSE(SkSkeleton_SetAttachment(m_skeleton, "foot", "hand"));
    EXPECT_TRUE(SkSkeleton_SetAttachment(m_skeleton, "hand", ""));
    EXPECT_EQ(m_skeleton.slots[size_t(hand)].attachment, nullptr);
}

TEST_F(SkeletonRuntime, MixingFadesFromOneAnimationIntoTheNext)
{
    ASSERT_TRUE(SkAnimationState_SetMix(m_state, "wave", "rest", 1.0f));
    EXPECT_FALSE(SkAnimationState_SetMix(m_state, "wave", "dance", 1.0f));
    SkAnimationState_SetAnimation(m_state, 0, SkSkeletonData_FindAnimation(*m_data, "wave"), true);
    Advance(0.5f);
    EXPECT_NEAR(ArmRotation(), 45.0f, 1e-3f);

    // A quarter into the mix: wave has gone on to 67.5 degrees and rest (0)
    // takes a quarter of the way from there.
    SkAnimationState_SetAnimation(m_state, 0, SkSkeletonData_FindAnimation(*m_data, "rest"), true);
    Advance(0.25f);
    EXPECT_NEAR(ArmRotation(), 67.5f * 0.75f, 1e-3f);
    // Past the mix only rest poses.
    Advance(1.0f);
    EXPECT_NEAR(ArmRotation(), 0.0f, 1e-3f);

    // Without a mix for the pair the new animation replaces at once.
    SkAnimationState_SetAnimation(m_state, 0, SkSkeletonData_FindAnimation(*m_data, "wave"), true);
    Advance(0.5f);
    EXPECT_NEAR(ArmRotation(), 45.0f, 1e-3f);
}

TEST_F(SkeletonRuntime, BoundingBoxesFollowThePoseAndAnswerPointsAndSegments)
{
    SkSkeleton_UpdateWorldTransform(m_skeleton);
    SkBounds bounds;
    SkBounds_Update(bounds, m_skeleton);
    ASSERT_EQ(bounds.polygons.size(), 1u);
    EXPECT_EQ(bounds.names[0], "box");
    // The box is 10 wide around the root at (100, 100).
    EXPECT_FLOAT_EQ(bounds.minX, 95);
    EXPECT_FLOAT_EQ(bounds.maxY, 105);
    struct Case {
        float x1, y1, x2, y2;
        bool point, segment;
    } cases[] = {
        {100, 100, 100, 100, true, true},
        {106, 100, 120, 100, false, false},
        {90, 100, 110, 100, false, true},  // through the box
        {94, 94, 94, 120, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkBounds_ContainsPoint(bounds, c.x1, c.y1), c.point) << c.x1 << ", " << c.y1;
        EXPECT_EQ(SkBounds_IntersectsSegment(bounds, c.x1, c.y1, c.x2, c.y2), c.segment) << c.x1 << ", " << c.y1;
    }
}

TEST_F(SkeletonRuntime, DamagedDocumentsAndAtlasesAreRefusedWithAMessage)
{
    std::string deep(200, '[');
    struct Case {
        std::string json;
        const char* message;
    } cases[] = {
        {"{", "bad JSON"},
        {"{\"bones\": " + deep, "bad JSON"},
        {"[]", "not an object"},
        {"{\"bones\": []}", "no bones"},
        {R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "parent bone not found: b"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})", "slot bone not found: x"},
        {R"({"bones": [{"name": "a"}], "skins": {"default": {"s": {}}}})", "skin slot not found: s"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"h": {"path": "none"}}}}})",
         "region not found in atlas: none"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"m": {"type": "mesh", "path": "hand", "uvs": [0,0, 1,0, 0,1],
            "vertices": [0,0, 1,0, 0,1], "triangles": [0, 1, 3]}}}}})",
         "triangle index outside the vertices"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"b": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0]}}}}})",
         "vertices do not match their count"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"z": {"rotate": [{"time": 0}]}}}}})",
         "animation bone not found: z"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [{"time": 1}, {"time": 0}]}}}}})",
         "out of order"},
        {R"({"bones": [{"name": "a"}]} x)", "text after the document"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"m": {"type": "mesh", "path": "hand", "uvs": [0,0, 1,0, 0,1],
            "vertices": [1, 0, 0,0,1, 1, 1, 1,0,1, 1, 0, 0,1,1], "triangles": [0, 1, 2]}}}}})",
         "weighted vertex bone outside the bones"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"m": {"type": "mesh", "path": "hand", "uvs": [0,0, 1,0, 0,1],
            "vertices": [1, 0, 0,0,1, 1, 0, 1,0,1, 9, 0, 0,1,1], "triangles": [0, 1, 2]}}}}})",
         "bone count"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"b": {"type": "boundingbox", "vertexCount": 2,
            "vertices": [1, 0, 0,0,1, 1, 0, 1,0,1, 1, 0, 0,1,1]}}}}})",
         "vertices do not match their count"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [{"time": 0, "curve": [0.5, 0]}]}}}}})",
         "curve is not 4 numbers"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [{"time": 0, "curve": [2, 0, 0.5, 1]}]}}}}})",
         "curve leaves its time span"},
    };
    for (const Case& c : cases) {
        SkSkeletonData data;
        std::string error;
        EXPECT_FALSE(SkSkeletonData_Read(c.json.data(), c.json.size(), m_atlas, data, error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << ": " << error;
        EXPECT_TRUE(data.bones.empty()) << "nothing half-read stays";
    }

    struct AtlasCase {
        const char* text;
        const char* message;
    } atlases[] = {
        {"size: 4,4\n", "a setting before any page"},
        {"page.png\nsize: 4\n", "page size"},
        {"page.png\nsize: 4,4\nhand\n  xy: one, two\n", "region numbers"},
        {"page.png\nsize: 4,4\nhand\n  xy: -1, 0\n", "region rectangle"},
        {"", "no page"},
    };
    for (const AtlasCase& c : atlases) {
        SkAtlas atlas;
        std::string error;
        EXPECT_FALSE(SkAtlas_Read(c.text, std::strlen(c.text), atlas, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
}

}  // namespace
