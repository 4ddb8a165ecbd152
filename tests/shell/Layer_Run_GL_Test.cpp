// A whole run of a small newer-model game that changes its layers as it
// plays: a background, a sprite and an instance under a white cover move to
// a layer in front of it (and back), the game is saved and loaded, the
// persistent room is left and entered again; a layer's shader colours its
// sprite, a layer's begin and end scripts run around its elements, and an
// old-style tile map draws its tiles. Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Game_LinkRecord.h"
#include "code/Variable_BuiltIn.h"
#include "draw/Graphics_Builtins.h"
#include "foundation/RefArray.h"
#include "foundation/Shell_Services.h"
#include "support/BuiltinRegistry.h"
#include "support/FormWriter.h"
#include "support/GameRunGL.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Layer_Main.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int32_t kBack = 1, kCover = 2, kFront = 3, kShaded = 4, kSprites = 10, kActors = 11;
constexpr int32_t kBox = 100001;

// What the watcher saw at each reading.
struct Sight {
    std::vector<uint32_t> frame;
    std::vector<std::string> log;  // scripts and the box's draw event since the last reading
    std::vector<int32_t> frontKinds;  // the kinds of the front layer's elements, sorted
    std::vector<int32_t> frontElementLayers;  // the layer each of them names
    int32_t boxLayer = 0;
    float boxDepth = 0.0f;
};

int s_steps = 0;
int s_phase = 0;
int32_t s_background = -1, s_sprite = -1;
std::vector<std::string> s_log;
std::vector<Sight> s_sights;

double Real(const char* name, std::vector<RValue> args)
{
    RValue result = Builtin_Call(name, std::move(args));
    const double value = result.val;
    RValue_Release(&result);
    return value;
}

void Call(const char* name, std::vector<RValue> args)
{
    RValue result = Builtin_Call(name, std::move(args));
    RValue_Release(&result);
}

void Note(const char* what)
{
    s_log.push_back(std::string(what) + " " + std::to_string(g_CurrentEventObject) + " " +
                    std::to_string(g_CurrentEventType) + " " + std::to_string(g_CurrentEventNumber));
}

RValue* fsl_Script_scr_layer_begin(CInstance*, CInstance*, RValue* result, int, RValue**)
{
    Note("begin");
    return result;
}

RValue* fsl_Script_scr_layer_end(CInstance*, CInstance*, RValue* result, int, RValue**)
{
    Note("end");
    return result;
}

void fsl_box_Draw(CInstance* self, CInstance*)
{
    s_log.push_back("box");
    Instance_DrawSelf(self);
}

// The three movable things onto a layer: two elements by layer_element_move,
// the box by its layer variable.
void MoveTo(int32_t layer)
{
    Call("layer_element_move", {Builtin_Real(s_background), Builtin_Real(layer)});
    Call("layer_element_move", {Builtin_Real(s_sprite), Builtin_Real(layer)});
    RValue value = Builtin_Real(layer);
    const BuiltinVariableEntry& entry = Variable_BuiltInEntry(Variable_BuiltInFind("layer"));
    entry.setter(Instance_FindById(kBox), ARRAY_INDEX_NONE, &value);
}

// An old-style tile map of two tiles from the sheet: the red corner doubled,
// and a white corner made green.
void AddOldTiles()
{
    auto* map = static_cast<CLayerOldTilemapElement*>(LayerPool_TakeElement(kLayerOldTilemap));
    map->tiles = {{0, 16, 0, 8, 0, 4, 4, 0, 1, 2.0f, 2.0f, 0xFFFFFF, 1.0f, 1},
                  {16, 16, 0, 0, 0, 4, 4, 0, 2, 1.0f, 1.0f, 0x00FF00, 1.0f, 1}};
    Layer_AddElement(Run_Room, Room_FindLayerById(Run_Room, kBack), map, true);
}

void Look()
{
    Sight sight;
    GameRun_ReadFrame(kWidth, kHeight, sight.frame);
    sight.log = s_log;
    s_log.clear();
    // Element ids are new after a load: the elements are found again.
    RValue all = Builtin_Call("layer_get_all_elements", {Builtin_Real(kFront)});
    const int32_t count = all.kind == VALUE_ARRAY ? Array_RowLength(all.pRefArray, 0) : -1;
    for (int32_t i = 0; i < count; ++i) {
        const double id = Array_FindElement(all.pRefArray, 0, i)->val;
        sight.frontKinds.push_back(int32_t(Real("layer_get_element_type", {Builtin_Real(id)})));
        sight.frontElementLayers.push_back(int32_t(Real("layer_get_element_layer", {Builtin_Real(id)})));
    }
    RValue_Release(&all);
    std::sort(sight.frontKinds.begin(), sight.frontKinds.end());
    const CInstance* box = Instance_FindById(kBox);
    sight.boxLayer = box != nullptr ? box->layer : -2;
    sight.boxDepth = box != nullptr ? box->depth : 0.0f;
    s_sights.push_back(sight);
}

// Each phase acts, then waits a step for its picture to be drawn.
void fsl_watcher_Step(CInstance*, CInstance*)
{
    if (++s_steps % 2 != 0) return;
    switch (s_phase++) {
    case 0:
        s_background = int32_t(Real("layer_background_get_id", {Builtin_Real(kBack)}));
        s_sprite = int32_t(Real("layer_sprite_get_id", {Builtin_Real(kSprites), Builtin_Text("el_green")}));
        Call("layer_shader", {Builtin_Real(kShaded), Builtin_Real(0)});
        Call("layer_script_begin", {Builtin_Real(kActors), Builtin_Real(0)});
        Call("layer_script_end", {Builtin_Real(kActors), Builtin_Real(1)});
        AddOldTiles();
        s_log.clear();
        break;
    case 1:
        Look();  // all under the cover
        MoveTo(kFront);
        break;
    case 2:
        Look();  // all in front
        Call("game_save", {Builtin_Text("layers.sav")});
        MoveTo(kBack);
        break;
    case 3:
        Look();  // under again
        Call("game_load", {Builtin_Text("layers.sav")});
        break;
    case 4:
        Look();  // in front as saved
        Call("room_goto", {Builtin_Real(1)});
        break;
    case 5: Call("room_goto", {Builtin_Real(0)}); break;
    case 6:
        Look();  // in front as left
        g_PendingRoomChange = kRoomChangeEndGame;
        break;
    default: break;
    }
}

LinkCodeEntry s_codeTable[] = {
    {"fsl_watcher_Step", {fsl_watcher_Step}},
    {"fsl_box_Draw", {fsl_box_Draw}},
    {"fsl_Script_scr_layer_begin", {.script = fsl_Script_scr_layer_begin}, nullptr, LinkCodeKind::Script},
    {"fsl_Script_scr_layer_end", {.script = fsl_Script_scr_layer_end}, nullptr, LinkCodeKind::Script},
};

// Sets every pixel to its constant colour.
const char* const kEngineVertex = R"(#version 330 core
in vec4 in_Position;
uniform mat4 fg_Matrices[5];
uniform vec2 u_pixelShift;
uniform float u_yDirection;
void main()
{
    vec4 clip = fg_Matrices[4] * in_Position;
    clip.xy += u_pixelShift * clip.w;
    clip.y *= u_yDirection;
    gl_Position = clip;
})";
const char* const kMagentaPixel = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(1.0, 0.0, 1.0, 1.0); })";

// A 16 x 8 sheet: the left half white (the block sprite), the right half
// white with a red 4 x 4 top-left corner.
std::vector<uint8_t> Sheet()
{
    std::vector<uint8_t> pixels(16 * 8 * 4, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 8; x < 12; ++x) {
            uint8_t* p = &pixels[size_t(y * 16 + x) * 4];
            p[1] = p[2] = 0;
        }
    return pixels;
}

FormLayer Layer(const char* name, int32_t id, int32_t type, int32_t depth)
{
    FormLayer layer;
    layer.name = name;
    layer.id = id;
    layer.type = type;
    layer.depth = depth;
    return layer;
}

std::vector<uint8_t> GameData()
{
    FormWriter form;
    FormGen8 header;
    header.width = kWidth;
    header.height = kHeight;
    header.roomOrder = {0, 1};
    header.runtimeModel = 2;
    form.AddGEN8(header);
    form.AddOPTN(FormOptions{});
    FormBackground sheet;
    sheet.name = "bg_sheet";
    Form_AddBlockAndSheet(form, Sheet(), sheet);
    FormShader magenta;
    magenta.name = "shd_magenta";
    magenta.texts[2] = kEngineVertex;
    magenta.texts[3] = kMagentaPixel;
    form.AddSHDR({magenta});
    FormCode code;
    code.blocks = {{0, 0, 0, 0}};
    code.entries = {{"fsl_watcher_Step", 0}, {"fsl_box_Draw", 0}, {"fsl_Script_scr_layer_begin", 0},
                    {"fsl_Script_scr_layer_end", 0}};
    form.AddCODE(code);
    form.AddSCPT({{"scr_layer_begin", 2}, {"scr_layer_end", 3}});
    FormObject box;
    box.name = "obj_box";
    box.sprite = 0;
    box.events[8] = {{0, {1}}};
    FormObject watcher;
    watcher.name = "obj_watcher";
    watcher.events[3] = {{0, {0}}};
    form.AddOBJT({box, watcher});

    FormRoom room;
    room.name = "rm_layers";
    room.width = kWidth;
    room.height = kHeight;
    room.persistent = true;
    room.layerFormat = 2;
    // Row 0: a blue background at x 0, a green sprite at 16 and the red box
    // at 32, all under a white cover 48 wide; the shaded layer's white
    // sprite at 48.
    FormLayer back = Layer("Back", kBack, 1, 100);
    back.words = {1, 0, 0, 0, 0, 0, 0xFFFF0000u, 0, 0, 0};
    FormLayer sprites = Layer("Sprites", kSprites, 3, 100);
    FormLayerSprite green{"el_green", 0, 16, 0};
    green.colour = 0xFF00FF00u;
    sprites.sprites = {green};
    FormLayer actors = Layer("Actors", kActors, 2, 100);
    actors.words = {1, uint32_t(kBox)};
    FormLayer cover = Layer("Cover", kCover, 3, 0);
    FormLayerSprite white{"el_cover", 0, 0, 0};
    white.xscale = 6.0f;
    cover.sprites = {white};
    FormLayer front = Layer("Front", kFront, 0, -100);
    FormLayer shaded = Layer("Shaded", kShaded, 3, 10);
    shaded.sprites = {FormLayerSprite{"el_shaded", 0, 48, 0}};
    room.layers = {back, sprites, actors, cover, front, shaded};
    room.instances = {{32, 0, 0, kBox}, {0, 0, 1, 100002}};
    room.instances[0].colour = 0xFF0000FFu;
    FormRoom other;
    other.name = "rm_other";
    other.width = kWidth;
    other.height = kHeight;
    other.layerFormat = 2;
    other.instances = {{0, 0, 1, 100003}};
    form.AddROOM({room, other});
    form.AddSTRG();
    return form.Finish();
}

class LayerRunGL : public GameRunGL {
protected:
    void SetUp() override
    {
        s_steps = s_phase = 0;
        s_background = s_sprite = -1;
        s_log.clear();
        s_sights.clear();
        Start(kWidth, kHeight, GameData(), GameRun_FillRecord<s_codeTable>);
    }
    static uint32_t At(const Sight& sight, int x, int y) { return sight.frame[size_t(y) * kWidth + size_t(x)] & 0xFFFFFFu; }
};

TEST_F(LayerRunGL, ElementsMoveBetweenLayersAndSurviveSaveLoadAndAPersistentRoom)
{
    ASSERT_EQ(Run(), 0) << debug.Text();
    ASSERT_EQ(s_sights.size(), 5u) << debug.Text();
    ASSERT_GE(s_background, 0);
    ASSERT_GE(s_sprite, 0);
    const uint32_t white = 0xFFFFFF, green = 0x00FF00, magenta = 0xFF00FF;
    const uint32_t blue = At(s_sights[1], 4, 4), red = At(s_sights[1], 36, 4);
    ASSERT_NE(blue, red);
    for (uint32_t colour : {blue, red}) {
        EXPECT_NE(colour, white);
        EXPECT_NE(colour, green);
        EXPECT_NE(colour, 0u);
    }

    struct Case {
        const char* what;
        size_t sight;
        bool inFront;
        int32_t box;  // the box's layer when not in front
    };
    for (const Case& c : {Case{"at the start", 0, false, kActors}, Case{"moved to the front", 1, true, 0},
                          Case{"moved back", 2, false, kBack}, Case{"after the load", 3, true, 0},
                          Case{"after entering the kept room again", 4, true, 0}}) {
        SCOPED_TRACE(c.what);
        const Sight& s = s_sights[c.sight];
        EXPECT_EQ(At(s, 4, 4), c.inFront ? blue : white);
        EXPECT_EQ(At(s, 20, 4), c.inFront ? green : white);
        EXPECT_EQ(At(s, 36, 4), c.inFront ? red : white);
        const std::vector<int32_t> moved = {kLayerBackground, kLayerInstance, kLayerSprite};
        EXPECT_EQ(s.frontKinds, c.inFront ? moved : std::vector<int32_t>());
        EXPECT_EQ(s.frontElementLayers, std::vector<int32_t>(s.frontKinds.size(), kFront));
        EXPECT_EQ(s.boxLayer, c.inFront ? kFront : c.box);
        EXPECT_FLOAT_EQ(s.boxDepth, c.inFront ? -100.0f : 100.0f);
        // The shaded layer's shader colours its white sprite.
        EXPECT_EQ(At(s, 52, 4), magenta);
    }
}

// The actors layer's scripts run around its elements in the normal draw
// pass (the layer's id as event_object), after a load and after the kept
// room is entered again too.
TEST_F(LayerRunGL, LayerScriptsRunAroundTheirLayersElements)
{
    ASSERT_EQ(Run(), 0) << debug.Text();
    ASSERT_EQ(s_sights.size(), 5u) << debug.Text();
    const std::string begin = "begin " + std::to_string(kActors) + " 8 0";
    const std::string end = "end " + std::to_string(kActors) + " 8 0";
    auto runs = [&](const std::vector<std::string>& log, const std::vector<std::string>& seq) {
        for (size_t i = 0; i + seq.size() <= log.size(); ++i)
            if (std::equal(seq.begin(), seq.end(), log.begin() + long(i))) return true;
        return false;
    };
    auto joined = [](const std::vector<std::string>& log) {
        std::string text;
        for (const std::string& line : log) text += line + "; ";
        return text;
    };
    EXPECT_TRUE(runs(s_sights[0].log, {begin, "box", end})) << joined(s_sights[0].log);
    for (size_t sight : {1u, 3u, 4u}) {
        SCOPED_TRACE(sight);
        // The box is in front by then.
        EXPECT_TRUE(runs(s_sights[sight].log, {begin, end})) << joined(s_sights[sight].log);
    }
}

// An old-style tile map draws each tile's region of its background with the
// tile's scale and colour.
TEST_F(LayerRunGL, OldStyleTileMapsDrawTheirTiles)
{
    ASSERT_EQ(Run(), 0) << debug.Text();
    ASSERT_EQ(s_sights.size(), 5u) << debug.Text();
    const Sight& s = s_sights[0];
    const uint32_t red = At(s_sights[1], 36, 4);
    EXPECT_EQ(At(s, 0, 16), red);  // the red corner, doubled to 8 x 8
    EXPECT_EQ(At(s, 7, 23), red);
    EXPECT_EQ(At(s, 8, 20), 0u);
    EXPECT_EQ(At(s, 16, 16), 0x00FF00u);  // white made green, 4 x 4
    EXPECT_EQ(At(s, 19, 19), 0x00FF00u);
    EXPECT_EQ(At(s, 20, 20), 0u);
}

}  // namespace
