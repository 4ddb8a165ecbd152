// The asset queries by name over asset tables of the test's own: each kind's
// finder knows a few names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "code/Code_Constant.h"
#include "support/BuiltinCall.h"

namespace {

// The names are template arguments so that each instantiation is a plain function with its own
// answers, which fits a function pointer in the services table. A is compared before B, and an
// unknown name gives -1.
template <const char* A, const char* B, int32_t IndexOfA, int32_t IndexOfB> int32_t Knows(const char* name)
{
    if (std::strcmp(name, A) == 0) return IndexOfA;
    if (std::strcmp(name, B) == 0) return IndexOfB;
    return -1;
}

// Named arrays are needed here because a string literal cannot be a template argument.
constexpr char kShared[] = "thing";  // both an object and a sprite
constexpr char kObject[] = "obj_ship", kSprite[] = "spr_ship", kSound[] = "snd_old", kAudio[] = "snd_boom",
               kBackground[] = "bg_sky", kPath[] = "pth_loop", kFont[] = "fnt_main", kTimeLine[] = "tl_intro",
               kScript[] = "scr_go", kRoom[] = "rm_first", kShader[] = "sh_glow", kNone[] = "";

class AssetQueries : public testing::Test {
protected:
    void SetUp() override
    {
        // The services table is global, so the whole of it is saved before its finders are
        // replaced and put back in TearDown. Otherwise later tests would query these made-up
        // assets.
        m_saved = g_ConstantServices;
        ConstantServices& s = g_ConstantServices;
        // The shared name has index 4 as an object and 7 as a sprite, so the answer shows which
        // finder was used.
        s.objectFind = Knows<kShared, kObject, 4, 2>;
        s.spriteFind = Knows<kShared, kSprite, 7, 3>;
        // Old sounds and audio have separate finders but report the same kind, 2. Where kNone
        // fills the second slot its index is -1, the same as not found.
        s.soundFind = Knows<kSound, kNone, 1, -1>;
        s.audioFind = Knows<kAudio, kNone, 5, -1>;
        s.backgroundFind = Knows<kBackground, kNone, 0, -1>;
        s.pathFind = Knows<kPath, kNone, 0, -1>;
        s.fontFind = Knows<kFont, kNone, 0, -1>;
        s.timeLineFind = Knows<kTimeLine, kNone, 0, -1>;
        s.scriptFind = Knows<kScript, kNone, 6, -1>;
        s.roomFind = Knows<kRoom, kNone, 0, -1>;
        s.shaderFind = Knows<kShader, kNone, 2, -1>;
    }
    void TearDown() override { g_ConstantServices = m_saved; }

    BuiltinRegistryScope m_registry;
    ConstantServices m_saved;
};

} // namespace

TEST_F(AssetQueries, KindAndIndexByName)
{
    struct Case {
        const char* name;
        double type, index;
    } cases[] = {
        {kShared, 0, 7},  // an object first for the kind; the sprite is asked first for the index
        {kObject, 0, 2},     {kSprite, 1, 3}, {kSound, 2, 1},    {kAudio, 2, 5},  {kBackground, 4, 0},
        {kPath, 5, 0},       {kFont, 7, 0},   {kTimeLine, 8, 0}, {kScript, 6, 6}, {kRoom, 3, 0},
        {kShader, 10, 2},    {"nothing", -1, -1},
    };
    // Index 0 is a real asset, so a finder's result counts as missing at -1, not at zero.
    for (const Case& c : cases) {
        EXPECT_EQ(CallBuiltinReal("asset_get_type", {MakeText(c.name)}), c.type) << c.name;
        EXPECT_EQ(CallBuiltinReal("asset_get_index", {MakeText(c.name)}), c.index) << c.name;
    }
}
