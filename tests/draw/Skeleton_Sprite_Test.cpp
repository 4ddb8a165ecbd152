// Skeleton sprites: a ".json" file with its atlas and page picture added with
// sprite_add, an instance's state driven by the skeleton builtins (animations,
// frames at the room's rate, skins, attachments, bounds, bones set through
// maps, lists of the skeleton's parts, attachments made from sprite frames),
// the instance drawn posed at a frame with its hand region where the bones put
// it, and damaged or missing files refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../gpu/NullDeviceScope.h"
#include "data/Ds_Containers.h"
#include "data/Ds_EventMaps.h"
#include "draw/Image_File.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "draw/skeleton/Skeleton_Events.h"
#include "draw/skeleton/Skeleton_Instance.h"
#include "foundation/RefArray.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Frame.h"
#include "gpu/GR_StateCache.h"
#include "gpu/GR_Texture.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/DrawnVertices.h"
#include "support/DsMapRead.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"
#include "support/SkeletonFixture.h"
#include "world/Collision_Main.h"
#include "world/Instance_Class.h"
#include "world/Room_Draw.h"
#include "world/World_Services.h"

namespace {

// Laid over the raw vertex bytes that DrawnVertices reads back from the null device, so the order
// and sizes of the fields must match the layout drawn with: three floats of position, a packed
// colour, two texture coordinates, 24 bytes in all.
struct SkeletonVert {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// The box the vertices span: left, top, right, bottom.
std::vector<float> Extent(const std::vector<SkeletonVert>& v)
{
    // Seeded from the first vertex instead of zero, so a box that does not reach the origin comes
    // out right; v must therefore hold at least one vertex.
    std::vector<float> box = {v[0].x, v[0].y, v[0].x, v[0].y};
    for (const SkeletonVert& p : v)
        box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x), std::max(box[3], p.y)};
    return box;
}

// Each test starts from a null device, a file folder holding the "hero" skeleton, and one
// instance, m_self, that has no sprite yet. A test adds a sprite, gives its index to m_self, and
// then drives it through Call, Real and Text or draws it with DrawSelf.
class SkeletonSprites : public testing::Test {
protected:
    void SetUp() override
    {
        GR_State_Init();
        // Only the ".json" name is given to sprite_add; the atlas is looked for beside it under
        // the same base name, so the two files must be written as a pair.
        Write("hero.json", kSkeletonFixtureJson);
        Write("hero.atlas", kSkeletonFixtureAtlas);
        // An opaque white page of 64 x 64 pixels, 4 bytes each. Its size matters: the texture
        // coordinates the tests expect are fractions of 64.
        const std::vector<uint8_t> page(64 * 64 * 4, 255);
        ASSERT_TRUE(Image_WritePNG(m_files.game + "/body.png", page.data(), 64, 64));
        m_device->draws.clear();
    }
    void TearDown() override
    {
        // The instance's skeleton goes before the sprites it was made from. It is made on demand
        // by the builtins or a draw, and deleting it is left to the test.
        CSkeletonInstance_Delete(m_self.skeleton);
        // m_self is a member and outlives TearDown, so it must not keep a pointer to the deleted
        // skeleton.
        m_self.skeleton = nullptr;
        Sprite_FreeAll();
        // What is still batched is sent first, then the batches go, and the textures they may name
        // go last.
        GR_FlushBatch();
        GR_Batch_FreeAll();
        GR_Texture_FreeAll();
    }

    void Write(const std::string& name, const std::string& text)
    {
        // Binary mode keeps the line ends as written on every platform. The stream is a temporary,
        // so the file is closed, and complete on disk, when the statement ends.
        std::ofstream(m_files.game + "/" + name, std::ios::binary) << text;
    }

    // Adds a picture or skeleton as a sprite of one image, with no background removal or
    // smoothing, and answers its index, or -1 if the file is refused.
    double Add(const char* name, double xorigin = 0, double yorigin = 0)
    {
        return CallBuiltinReal("sprite_add", {MakeText(name), MakeReal(1), MakeReal(0), MakeReal(0),
                                              MakeReal(xorigin), MakeReal(yorigin)});
    }

    // Draws self's sprite at (100, 100) at the frame, with self drawing, and
    // answers what was drawn.
    std::vector<SkeletonVert> DrawSelf(int32_t frame)
    {
        m_device->draws.clear();
        // The drawing instance is a global, so it is put back after the draw; otherwise it would
        // still point at m_self once the test is gone.
        CInstance* saved = g_RoomDraw.drawingInstance;
        // CSprite_DrawExt is given no instance. The one named here is the one whose animation,
        // attachments and bone changes are drawn.
        g_RoomDraw.drawingInstance = &m_self;
        CSprite_DrawExt(Sprite_Data(m_self.sprite_index), frame, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
        g_RoomDraw.drawingInstance = saved;
        // Vertices wait in the batch until it is flushed, so the device has nothing complete to
        // read before this.
        GR_FlushBatch();
        return DrawnVertices<SkeletonVert>(*m_device);
    }

    // Runs the builtin with m_self as the calling instance. The caller owns the answer and
    // releases it if it holds a string or an array.
    RValue Call(const char* name, std::vector<RValue> args) { return CallBuiltin(name, std::move(args), &m_self); }
    // Reads the number and releases nothing, so it suits only builtins that answer a number.
    double Real(const char* name, std::vector<RValue> args) { return Call(name, std::move(args)).val; }
    // For answers that are strings: the text comes back in single quotes, so an empty string reads
    // as ''. The value is released only after it has been copied into text.
    std::string Text(const char* name, std::vector<RValue> args)
    {
        RValue v = Call(name, std::move(args));
        const std::string text = DescribeValue(v);
        RValue_Release(&v);
        return text;
    }

    // Members are made from here downwards before SetUp runs and destroyed after TearDown, so the
    // device and the folder exist for both.
    NullDeviceScope m_device;
    FileRulesScope m_files{"skeleton-sprites"};
    BuiltinRegistryScope m_builtins;
    // Stands at (100, 100), the same point DrawSelf draws at, so a bone's expected place is its
    // offset from the root added to 100, with y counted upwards.
    CInstance m_self{100.0f, 100.0f, 100001, 0, false};
};

// The steps build on each other: the animation, skin and attachment set in one are still in force
// in the next, so their order matters.
TEST_F(SkeletonSprites, AnInstanceDrivesItsSkeletonThroughTheBuiltins)
{
    // Without a skeleton sprite the builtins answer their defaults.
    EXPECT_EQ(Real("skeleton_animation_set", {MakeText("wave")}), 0.0);
    EXPECT_EQ(Real("skeleton_skin_set", {MakeText("red")}), -1.0);

    const double index = Add("hero.json");
    ASSERT_GE(index, 0.0);
    const CSprite* sprite = Sprite_Data(int32_t(index));
    EXPECT_EQ(sprite->kind, kSpriteKindSkeletal);
    // The sprite's frame count is a fixed number for skeletons, not the length of an animation;
    // that is asked for by name further down.
    EXPECT_EQ(sprite->frameCount, kSpriteSkeletonFrames);
    m_self.sprite_index = int32_t(index);
    // Any value but 0 will do here: it lets the check after skeleton_animation_set show that a new
    // animation starts again at frame 0.
    m_self.image_index = 7;

    EXPECT_EQ(Text("skeleton_animation_get", {}), "'wave'") << "the first animation is set at first use";
    EXPECT_EQ(Real("skeleton_animation_set", {MakeText("rest")}), 1.0);
    EXPECT_EQ(m_self.image_index, 0.0f);
    // Setting an animation without naming a track puts it on track 0.
    EXPECT_EQ(Text("skeleton_animation_get_ext", {MakeReal(0)}), "'rest'");
    EXPECT_FLOAT_EQ(float(Real("skeleton_animation_get_duration", {MakeText("wave")})), 1.0f);
    // The duration of one second times the room's 30 frames a second.
    EXPECT_EQ(Real("skeleton_animation_get_frames", {MakeText("wave")}), 30.0) << "at 30 frames a second";
    {
        // An unknown animation is a warning on the debug console and an answer of 0, not an error.
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_EQ(Real("skeleton_animation_get_frames", {MakeText("dance")}), 0.0);
        EXPECT_NE(debug.Text().find("WARNING: Could not find animation \"dance\""), std::string::npos);
    }

    EXPECT_EQ(Text("skeleton_skin_get", {}), "'default'");
    EXPECT_EQ(Real("skeleton_skin_set", {MakeText("red")}), 1.0);
    EXPECT_EQ(Text("skeleton_skin_get", {}), "'red'");
    // The skin is "red" by now, and the slot still shows its "hand" attachment under it.
    EXPECT_EQ(Text("skeleton_attachment_get", {MakeText("hand")}), "'hand'");
    EXPECT_EQ(Real("skeleton_attachment_set", {MakeText("hand"), MakeReal(-1)}), 1.0);
    EXPECT_EQ(Text("skeleton_attachment_get", {MakeText("hand")}), "''") << "a number that is no sprite clears";

    // Bones: the setup data, and the pose with its world place (the arm is
    // 10 right of the instance at (100, 100) until an animation turns it).
    const int32_t map = DsMap_CreateIndex();
    EXPECT_EQ(Real("skeleton_bone_data_get", {MakeText("arm"), MakeReal(map)}), 1.0);
    EXPECT_EQ(MapReal(map, "x"), 10.0);
    EXPECT_EQ(MapReal(map, "length"), 20.0);
    EXPECT_EQ(MapText(map, "parent"), "root");
    EXPECT_EQ(Real("skeleton_bone_data_get", {MakeText("leg"), MakeReal(map)}), 0.0);
    // The world fields come from a pose and nothing has been drawn yet, so one is made by hand:
    // frame 0 at (100, 100), unscaled and unturned. The current animation is "rest", which leaves
    // the arm at angle 0.
    CSkeletonInstance_Pose(m_self.skeleton, 0, 100, 100, 1, 1, 0);
    EXPECT_EQ(Real("skeleton_bone_state_get", {MakeText("arm"), MakeReal(map)}), 1.0);
    EXPECT_EQ(MapReal(map, "worldX"), 110.0);
    EXPECT_EQ(MapReal(map, "worldY"), 100.0);
    EXPECT_EQ(MapReal(map, "angle"), 0.0);
    CallBuiltin("ds_map_destroy", {MakeReal(map)});

    EXPECT_EQ(Real("skeleton_get_num_bounds", {}), 1.0);
    RValue bounds = Call("skeleton_get_bounds", {MakeReal(0)});
    // Two leading entries and four points of x and y: 2 + 4 * 2 = 10.
    EXPECT_EQ(Array_RowLength(bounds.pRefArray, 0), 10) << "count, name and four points";
    EXPECT_EQ(Array_FindElement(bounds.pRefArray, 0, 0)->val, 4.0);
    RValue_Release(&bounds);
    // There is only one box, so 3 is out of range. The answer is still an array, cut to the two
    // leading entries, and has to be released like the other.
    RValue none = Call("skeleton_get_bounds", {MakeReal(3)});
    EXPECT_EQ(Array_RowLength(none.pRefArray, 0), 2);
    RValue_Release(&none);
}

TEST_F(SkeletonSprites, TheInstanceIsDrawnPosedAtItsFrame)
{
    const double index = Add("hero.json");
    ASSERT_GE(index, 0.0);
    m_self.sprite_index = int32_t(index);
    ASSERT_EQ(Real("skeleton_animation_set", {MakeText("wave")}), 1.0);
    // The bounding box draws nothing; the hand is the only region. Frame 15
    // of 30 is half a second in: the arm at 45 degrees.
    const std::vector<SkeletonVert> v = DrawSelf(15);
    // One region is a quad drawn as two triangles.
    ASSERT_EQ(v.size(), 6u);
    // The mean of the six vertices is the quad's centre: the two corners shared by the triangles
    // count twice, but they lie opposite each other, so they do not pull it aside.
    float cx = 0, cy = 0;
    for (const SkeletonVert& p : v) {
        cx += p.x / 6;
        cy += p.y / 6;
    }
    // The centre lies 24 from the arm's start at (110, 100): 20 along the arm to the hand bone and
    // 4 more to the region's middle. At 45 degrees that is about 16.97 each way, so (126.97,
    // 83.03); y is subtracted because bones count it upwards and the screen downwards.
    EXPECT_NEAR(cx, 110.0f + 24.0f * std::cos(0.785398f), 1e-3f);
    EXPECT_NEAR(cy, 100.0f - 24.0f * std::sin(0.785398f), 1e-3f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(v[1].u, 8.0f / 64.0f) << "the region's right edge on the page";
}

TEST_F(SkeletonSprites, BonesTakeTheirSetupAndPoseFromMaps)
{
    // One map carries the values handed to the setters, the other receives what the getters
    // answer, so a check cannot pass by reading back its own input.
    const int32_t values = DsMap_CreateIndex(), read = DsMap_CreateIndex();
    for (const char* builtin : {"skeleton_bone_data_set", "skeleton_bone_state_set"})
        EXPECT_EQ(Real(builtin, {MakeText("arm"), MakeReal(values)}), -1.0) << builtin << " without a skeleton";
    m_self.sprite_index = int32_t(Add("hero.json"));
    ASSERT_GE(m_self.sprite_index, 0);
    for (const char* builtin : {"skeleton_bone_data_set", "skeleton_bone_state_set"}) {
        EXPECT_EQ(Real(builtin, {MakeText("leg"), MakeReal(values)}), 0.0) << builtin << ": no such bone";
        // read was the last map made, so no map stands at an index 5 beyond it.
        EXPECT_EQ(Real(builtin, {MakeText("arm"), MakeReal(read + 5)}), 0.0) << builtin << ": no such map";
    }

    // The hand's region sits 4 along the hand bone, 20 along the arm at
    // (110, 100): centred at (134, 100).
    std::vector<float> box = Extent(DrawSelf(0));
    EXPECT_FLOAT_EQ((box[0] + box[2]) / 2, 134.0f);
    EXPECT_FLOAT_EQ((box[1] + box[3]) / 2, 100.0f);

    // The values present in the map change; the others stay.
    using Pairs = std::vector<std::pair<const char*, double>>;
    // given is what the setter gets; read lists those values again together with some that were
    // not given and must keep their setup value.
    struct Case {
        const char* set;
        const char* get;
        const char* bone;
        Pairs given, read;
    } sets[] = {
        {"skeleton_bone_data_set", "skeleton_bone_data_get", "arm", {{"x", 12}, {"length", 25}},
         {{"x", 12}, {"length", 25}, {"y", 0}, {"xscale", 1}}},
        {"skeleton_bone_state_set", "skeleton_bone_state_get", "hand", {{"x", 30}, {"angle", 90}},
         {{"x", 30}, {"angle", 90}, {"y", 0}, {"yscale", 1}}},
    };
    for (const Case& c : sets) {
        // Without this the keys given for the arm would be handed on to the hand as well.
        DsMap_ClearIndex(values);
        for (const auto& [key, value] : c.given) DsMap_AddReal(values, key, value);
        EXPECT_EQ(Real(c.set, {MakeText(c.bone), MakeReal(values)}), 1.0) << c.set;
        ASSERT_EQ(Real(c.get, {MakeText(c.bone), MakeReal(read)}), 1.0) << c.get;
        for (const auto& [key, value] : c.read) EXPECT_EQ(MapReal(read, key), value) << c.set << " " << key;
    }

    // The hand moved to 30 along the arm and turned a quarter (y up): its
    // region is centred 4 above the bone at (140, 100).
    box = Extent(DrawSelf(0));
    EXPECT_NEAR((box[0] + box[2]) / 2, 140.0f, 1e-4f);
    EXPECT_NEAR((box[1] + box[3]) / 2, 96.0f, 1e-4f);
    EXPECT_NEAR(box[2] - box[0], 4.0f, 1e-4f) << "the 8 x 4 region stands upright";
    CallBuiltin("ds_map_destroy", {MakeReal(values)});
    CallBuiltin("ds_map_destroy", {MakeReal(read)});
}

TEST_F(SkeletonSprites, ListsNameTheSkeletonsAnimationsSkinsAndSlots)
{
    // The fixture with a third slot that shows nothing at setup.
    std::string json = kSkeletonFixtureJson;
    const std::string box = R"({"name": "box", "bone": "root", "attachment": "box"})";
    // If the fixture no longer holds this exact text, find gives npos and replace throws, so the
    // test fails at once instead of running without the third slot.
    json.replace(json.find(box), box.size(), box + R"(, {"name": "empty", "bone": "arm"})");
    Write("slots.json", json);
    Write("slots.atlas", kSkeletonFixtureAtlas);
    const double skeleton = Add("slots.json");
    ASSERT_GE(skeleton, 0.0);
    const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    ASSERT_TRUE(Image_WritePNG(m_files.game + "/dot.png", pixels.data(), 4, 4));
    // An ordinary picture sprite, for the calls that must refuse anything but a skeleton.
    const double picture = Add("dot.png");

    const int32_t list = DsList_CreateIndex();
    // Joins the list's entries with commas, each put into words by describe, and then empties the
    // list. The builtins add to the list they are given, so every check has to start from an empty
    // one.
    auto entries = [&](auto describe) {
        std::string out;
        const CDS_List* l = DsList_FromIndex(list);
        for (int32_t i = 0; i < CDS_List_Size(l); ++i) {
            if (i > 0) out += ',';
            out += describe(CDS_List_Get(l, i));
        }
        DsList_ClearIndex(list);
        return out;
    };
    auto text = [](const RValue* v) { return std::string(RValue_GetStringPtr(v)); };
    // The answer is -1 on success too, the same as for the refused calls below; only the list's
    // contents tell them apart.
    EXPECT_EQ(Real("skeleton_animation_list", {MakeReal(skeleton), MakeReal(list)}), -1.0);
    EXPECT_EQ(entries(text), "wave,rest");
    Real("skeleton_skin_list", {MakeReal(skeleton), MakeReal(list)});
    EXPECT_EQ(entries(text), "default,red");
    Real("skeleton_slot_data", {MakeReal(skeleton), MakeReal(list)});
    EXPECT_EQ(entries([](const RValue* v) {
                  // Each entry is the index of a map made for one slot. The map is read first and
                  // then destroyed here, as the test has no other use for it.
                  const int32_t map = int32_t(v->val);
                  const std::string out = MapText(map, "name") + "/" + MapText(map, "bone") + "/" +
                                          MapText(map, "attachment");
                  DsMap_DestroyIndex(map);
                  return out;
              }),
              "hand/hand/hand,box/root/box,empty/arm/(none)");

    // The expected texts are matched as reported: skeleton_slot_data names itself
    // skeleton_slot_map in its message. The index list + 3 is one at which no list was made.
    struct Case {
        const char* builtin;
        double sprite;
        int32_t list;
        const char* report;
    } refused[] = {
        {"skeleton_animation_list", picture, list, "skeleton_animation_list: Sprite is not a Skeleton"},
        {"skeleton_skin_list", -1, list, "skeleton_skin_list: Sprite is not a Skeleton"},
        {"skeleton_slot_data", picture, list, "skeleton_slot_map: Sprite is not a Skeleton"},
        {"skeleton_slot_data", skeleton, list + 3, "Data structure with index does not exist."},
        {"skeleton_animation_list", skeleton, -1, "Data structure with index does not exist."},
    };
    ErrorCapture errors;
    for (const Case& c : refused) {
        EXPECT_EQ(Real(c.builtin, {MakeReal(c.sprite), MakeReal(c.list)}), -1.0) << c.builtin;
        EXPECT_NE(errors.Take().find(c.report), std::string::npos) << c.builtin << ": " << c.report;
    }
    // The list was emptied by the last successful check, so anything in it now would come from a
    // refused call.
    EXPECT_EQ(entries(text), "") << "nothing listed";
    CallBuiltin("ds_list_destroy", {MakeReal(list)});
}

TEST_F(SkeletonSprites, SpriteFramesBecomeAttachmentsAtTheirSlot)
{
    const std::vector<uint8_t> pixels(8 * 4 * 4, 255);
    ASSERT_TRUE(Image_WritePNG(m_files.game + "/patch.png", pixels.data(), 8, 4));
    // The origin (4, 2) is the middle of the 8 x 4 picture.
    const double patch = Add("patch.png", 4, 2);
    ASSERT_GE(patch, 0.0);
    // Fixes the attachment's origin at (4, 2) and its vertical scale at 1, leaving the name,
    // sprite, frame, horizontal scale and rotation to the caller.
    auto create = [&](const char* name, double sprite, double frame, double xscale, double rotation) {
        return Real("skeleton_attachment_create", {MakeText(name), MakeReal(sprite), MakeReal(frame), MakeReal(4),
                                                   MakeReal(2), MakeReal(xscale), MakeReal(1), MakeReal(rotation)});
    };
    EXPECT_EQ(create("patch", patch, 0, 1, 0), -1.0) << "without a skeleton";
    const double hero = Add("hero.json");
    m_self.sprite_index = int32_t(hero);

    // A trimmed frame: its stored picture starts 2 right of and 1 below the
    // full image's corner, so it hangs at origin minus that on the bone.
    CSprite* source = Sprite_Data(int32_t(patch));
    // Written straight into the frame's entry to stand for trimming: the stored picture is still 8
    // x 4, only its place within the full image changes.
    source->entries[0]->XOffset = 2;
    source->entries[0]->YOffset = 1;
    const std::string name = source->name;
    // The second pass asks for the same sprite again, which must reuse the attachment made by the
    // first.
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(Real("skeleton_attachment_set", {MakeText("hand"), MakeReal(patch)}), 1.0);
        EXPECT_EQ(Text("skeleton_attachment_get", {MakeText("hand")}), "'" + name + "'");
    }
    EXPECT_EQ(m_self.skeleton->created.size(), 1u) << "made once, then found by the sprite's name";
    // The hand bone is at (130, 100); (4 - 2, 2 - 1) along it, y up.
    std::vector<SkeletonVert> v = DrawSelf(0);
    ASSERT_EQ(v.size(), 6u);
    std::vector<float> box = Extent(v);
    // The offset (2, 1) is where the picture's centre goes: 2 right of and 1 above the bone, (132,
    // 99). Half of 8 x 4 to each side gives 128 to 136 across and 97 to 101 down.
    EXPECT_EQ(box, (std::vector<float>{128, 97, 136, 101}));
    float u[2] = {v[0].u, v[0].u}, vv[2] = {v[0].v, v[0].v};
    for (const SkeletonVert& p : v) {
        u[0] = std::min(u[0], p.u), u[1] = std::max(u[1], p.u);
        vv[0] = std::min(vv[0], p.v), vv[1] = std::max(vv[1], p.v);
    }
    EXPECT_EQ(u[0], 0.0f);
    EXPECT_EQ(u[1], 1.0f) << "the whole frame";
    EXPECT_EQ(vv[1], 1.0f);
    // The slot no longer draws from the skeleton's page but from the texture page of the sprite's
    // own frame.
    EXPECT_EQ(m_device->draws[0].texture0, GR_Texture_Get(source->entries[0]->tp)->texture);

    // Made with a placement of its own (frame 3 wraps to the only one):
    // twice as wide and turned a quarter, it stands 4 wide and 16 tall.
    EXPECT_EQ(create("turned", patch, 3, 2, 90), 1.0);
    // Given a string, the builtin looks an attachment up by name; given a number, as above, it
    // takes it for a sprite.
    EXPECT_EQ(Real("skeleton_attachment_set", {MakeText("hand"), MakeText("turned")}), 1.0);
    box = Extent(DrawSelf(0));
    // The 8 x 4 picture scaled to 16 x 4 and turned a quarter is 4 wide and 16 tall. Scale and
    // rotation work about its centre, which stays at (132, 99) as before.
    EXPECT_NEAR(box[2] - box[0], 4.0f, 1e-4f);
    EXPECT_NEAR(box[3] - box[1], 16.0f, 1e-4f);
    EXPECT_NEAR((box[0] + box[2]) / 2, 132.0f, 1e-4f);
    EXPECT_NEAR((box[1] + box[3]) / 2, 99.0f, 1e-4f);

    EXPECT_EQ(create("none", -1, 0, 1, 0), -1.0) << "no such sprite";
    EXPECT_EQ(create("none", patch, -1, 1, 0), -1.0) << "a negative frame";
    ScopedConsoleCapture output(g_pOutputConsole);
    // The answer is 1 even though nothing is made, so the console line and the count after it are
    // what show the refusal.
    EXPECT_EQ(create("bones", hero, 0, 1, 0), 1.0);
    EXPECT_NE(output.Text().find("ERROR: Sprite '" + std::string(Sprite_Data(int32_t(hero))->name) +
                                 "' is not valid for use as an attachment"),
              std::string::npos);
    // The two are the one named after the patch sprite and "turned"; the three refused calls added
    // none.
    EXPECT_EQ(m_self.skeleton->created.size(), 2u) << "a skeleton sprite has no frame to make one from";
}

// What the instance's events saw: the subtype, the frame drawn, and the
// event map's fields while it ran.
struct SeenEvent {
    // frame is the value of g_drawnFrame when the event ran, which ties an event to the draw that
    // caused it.
    int32_t subtype, frame;
    std::string name, text;
    // Both are -1 in the record of an event that came without a map.
    double track, integer;
};
// RecordEvent gets no context from the test, so the two share these globals: the test empties
// g_seen before drawing and sets g_drawnFrame ahead of each draw.
std::vector<SeenEvent> g_seen;
int32_t g_drawnFrame = 0;

// Stands in for the world's event performer and notes each event instead of running code for it.
void RecordEvent(CInstance*, CInstance*, int32_t type, int32_t subtype)
{
    // A failed ASSERT leaves only this function; the test that drew the instance goes on.
    ASSERT_EQ(type, 7);
    const int32_t map = Skeleton_EventDataMap();
    // Only subtype 59, the animation's own events, comes with a data map; for any other the index
    // must read -1.
    if (subtype != 59) {
        EXPECT_EQ(map, -1);
        g_seen.push_back({subtype, g_drawnFrame, "", "", -1, -1});
        return;
    }
    // The fields are copied out now because the map is gone once the event is over.
    g_seen.push_back({subtype, g_drawnFrame, MapText(map, "name"), MapText(map, "string"), MapReal(map, "track"),
                      MapReal(map, "integer")});
}

TEST_F(SkeletonSprites, AnAnimationEventReachesTheInstanceOnceAPass)
{
    const double index = Add("hero.json");
    ASSERT_GE(index, 0.0);
    m_self.sprite_index = int32_t(index);
    ASSERT_EQ(Real("skeleton_animation_set", {MakeText("wave")}), 1.0);
    g_seen.clear();
    // Installed for the whole process, so it is taken out again after the draws, before another
    // test can reach RecordEvent.
    World_SetEventPerformer(RecordEvent);
    CInstance* saved = g_RoomDraw.drawingInstance;
    g_RoomDraw.drawingInstance = &m_self;
    // "clap" lies half way through the 30 frames of "wave": it is crossed
    // going from frame 14 to 15, once in each of two passes; drawing frame
    // 15 again crosses nothing.
    const int32_t frames[] = {0, 5, 14, 15, 15, 16, 29, 0, 10, 14, 15, 20};
    for (int32_t f : frames) {
        // Set before the draw because the events run inside it.
        g_drawnFrame = f;
        CSprite_DrawExt(Sprite_Data(int32_t(index)), f, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    }
    g_RoomDraw.drawingInstance = saved;
    World_SetEventPerformer(nullptr);
    GR_FlushBatch();

    std::vector<int32_t> clapped;
    size_t updates = 0;
    for (const SeenEvent& e : g_seen) {
        if (e.subtype == 58) {
            ++updates;
            continue;
        }
        ASSERT_EQ(e.subtype, 59);
        clapped.push_back(e.frame);
        EXPECT_EQ(e.name, "clap");
        EXPECT_EQ(e.text, "hands");
        EXPECT_EQ(e.track, 0.0);
        EXPECT_EQ(e.integer, 3.0);
    }
    // Frame 15 is drawn three times but "clap" is heard twice: the first and last time come from
    // frame 14, the middle one from 15 itself.
    EXPECT_EQ(clapped, (std::vector<int32_t>{15, 15}));
    // Twelve draws give twelve updates, the repeated frame included.
    EXPECT_EQ(updates, std::size(frames)) << "Animation Update on every pose of the instance";
    EXPECT_EQ(Skeleton_EventDataMap(), -1) << "no map after the event";
}

TEST_F(SkeletonSprites, InstancesCollideThroughTheSkeletonsBoundingBoxes)
{
    const double index = Add("hero.json");
    ASSERT_GE(index, 0.0);
    // The 10 x 10 box on the root, turned 45 degrees at (100, 100): a diamond
    // reaching 7.07 from the centre, inside the integer box 93..107.
    m_self.sprite_index = int32_t(index);
    m_self.image_angle = 45;
    // Called for its side effect: it brings the bounding box up to date for the new sprite and
    // angle. Half the diagonal is 5 * 1.414 = 7.07, so 92.93 and 107.07 become 93 and 107.
    Instance_CollisionPoint(&m_self, 0, 0, false);
    EXPECT_EQ(m_self.bbox_left, 93);
    EXPECT_EQ(m_self.bbox_bottom, 107);
    // A point is in the diamond if its x and y distances from (100, 100) add up to at most 7.07:
    // (106, 100) gives 6 and hits, (106, 94) gives 12 and misses, though it lies in the box.
    // Without precise only the box counts.
    struct Case {
        float x, y;
        bool precise, hit;
    } points[] = {
        {100, 100, true, true},
        {106, 100, true, true},
        {106, 94, true, false},  // in the box, off the diamond
        {106, 94, false, true},
        {109, 100, false, false},
    };
    for (const Case& c : points)
        EXPECT_EQ(Instance_CollisionPoint(&m_self, c.x, c.y, c.precise), c.hit) << c.x << ", " << c.y << " " << c.precise;
    EXPECT_TRUE(Instance_CollisionLine(&m_self, 90, 100, 120, 100, true));
    // The rectangle's corner nearest the centre is (105, 95), 5 + 5 = 10 away by the same sum.
    EXPECT_FALSE(Instance_CollisionRectangle(&m_self, 105, 93, 107, 95, true)) << "the box's corner, off the diamond";

    // Another skeleton instance, its box upright: overlapping the diamond's
    // right tip, then only the corner of its box.
    CInstance other{110.0f, 100.0f, 100002, 0, false};
    other.sprite_index = int32_t(index);
    EXPECT_TRUE(Instance_CollidesWith(&m_self, &other, true));
    // The box now spans 106 to 116 and 84 to 94. Its nearest corner (106, 94) is off the diamond
    // but still within the first instance's box of 93 to 107.
    other.x = 111;
    other.y = 89;
    // The position was written directly, so the box kept from the last test must be marked stale
    // or the old one would be compared.
    other.bbox_dirty = 1;
    EXPECT_FALSE(Instance_CollidesWith(&m_self, &other, true));
    EXPECT_TRUE(Instance_CollidesWith(&m_self, &other, false)) << "the boxes alone overlap";
    // TearDown deletes only m_self's skeleton, so this one is deleted before other goes out of
    // scope.
    CSkeletonInstance_Delete(other.skeleton);
    other.skeleton = nullptr;
}

TEST_F(SkeletonSprites, DamagedOrIncompleteSkeletonFilesAreNotSkeletons)
{
    // Well-formed JSON whose only bone names a parent that is not in the list, so it fails as a
    // skeleton and not as text.
    Write("broken.json", "{\"bones\": [{\"name\": \"a\", \"parent\": \"b\"}]}");
    // A good atlas beside it leaves the missing parent as the fault to be reported.
    Write("broken.atlas", kSkeletonFixtureAtlas);
    Write("lonely.json", kSkeletonFixtureJson);  // no atlas beside it
    ScopedConsoleCapture debug(g_pDebugConsole);
    EXPECT_EQ(Add("broken.json"), -1.0) << "nor a picture";
    EXPECT_NE(debug.Text().find("Error: parent bone not found: b"), std::string::npos) << debug.Text();
    EXPECT_EQ(Add("lonely.json"), -1.0);
    // A refused file must not leave a sprite behind.
    EXPECT_EQ(Sprite_Number(), 0);
}

}  // namespace
