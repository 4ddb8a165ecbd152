// What game code asks for by size or by file, across the builtins that make
// a block from an argument or an asset from a file: a size past the bound is
// refused with a line naming the builtin, before anything is allocated, and
// a file the whole-file reader refuses answers as a missing one does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/Sound_Legacy.h"
#include "data/Ds_Containers.h"
#include "code/Code_Error.h"
#include "data/IBuffer.h"
#include "draw/Background_Main.h"
#include "draw/Function_Surface.h"
#include "draw/GR_TPE.h"
#include "draw/Sprite_Class.h"
#include "draw/Sprite_Main.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Frame.h"
#include "gpu/VertexBuffer.h"
#include "world/MotionPlanning.h"
#include "world/Room_Backgrounds.h"
#include "../world/RoomDrawWorld.h"
#include "../gpu/NullDeviceScope.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"

namespace {

std::vector<RValue> Reals(const std::vector<double>& values)
{
    std::vector<RValue> args;
    for (double v : values) args.push_back(MakeReal(v));
    return args;
}

int32_t SpriteCount()
{
    int32_t count = 0;
    for (int32_t i = 0; i < 64; ++i) count += Sprite_Exists(i) ? 1 : 0;
    return count;
}

class Sizes : public testing::Test {
protected:
    void TearDown() override
    {
        VertexBuffer_FreeAll();
        MPGrid_DestroyAll();
        Background_DeleteAll();
        Sprite_FreeAll();
        Sound_FreeAll();
        g_ErrorExitCode = 0;
    }

    BuiltinRegistryScope registry;
    ErrorCapture errors;
};

TEST_F(Sizes, ASizePastTheBoundIsRefusedWithALineAndNothingMade)
{
    struct Case {
        const char* builtin;
        std::vector<double> args;
        const char* line;  // null: made
    } const cases[] = {
        {"vertex_create_buffer_ext", {2147483748.0}, "vertex_create_buffer_ext :: Illegal size 2147483748 bytes"},
        {"vertex_create_buffer_ext", {-1}, "vertex_create_buffer_ext :: Illegal size -1 bytes (at least 0)"},
        {"vertex_create_buffer_ext", {double(kVertexBufferMaxSize) + 1}, "Illegal size 2147482624 bytes (at most"},
        {"vertex_create_buffer_ext", {10}, nullptr},
        {"ds_grid_create", {100000, 100000}, "ds_grid_create :: Illegal size 100000 x 100000 cells (at most 67108864)"},
        {"ds_grid_create", {8193, 8192}, "ds_grid_create :: Illegal size 8193 x 8192 cells"},
        {"ds_grid_create", {-5, 3e9}, nullptr},  // a negative side makes no cells
        {"ds_grid_create", {3, 2}, nullptr},
        {"mp_grid_create", {0, 0, 1e9, 1e9, 16, 16}, "mp_grid_create :: Illegal size 1000000000 x 1000000000 cells"},
        {"mp_grid_create", {0, 0, 16385, 16384, 16, 16}, "mp_grid_create :: Illegal size 16385 x 16384 cells"},
        {"mp_grid_create", {0, 0, 4, 3, 16, 16}, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double v : c.args) args.push_back(MakeReal(v));
        const double made = CallBuiltinReal(c.builtin, args);
        const bool fatal = g_ErrorExitCode != 0;
        const std::string text = errors.Take();
        g_ErrorExitCode = 0;
        if (c.line == nullptr) {
            EXPECT_GE(made, 0) << c.builtin << " " << c.args[0];
            EXPECT_TRUE(text.empty()) << text;
            if (std::string(c.builtin) == "ds_grid_create") CallBuiltin("ds_grid_destroy", Reals({made}));
            continue;
        }
        EXPECT_EQ(made, -1) << c.line;
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_TRUE(fatal) << c.line;
    }

    // A grid keeps its cells when a resize past the bound is refused.
    const double grid = CallBuiltinReal("ds_grid_create", Reals({3, 2}));
    CallBuiltin("ds_grid_resize", Reals({grid, 100000, 100000}));
    EXPECT_NE(errors.Take().find("ds_grid_resize :: Illegal size 100000 x 100000 cells"), std::string::npos);
    g_ErrorExitCode = 0;
    EXPECT_EQ(CallBuiltinReal("ds_grid_width", Reals({grid})), 3);
    CallBuiltin("ds_grid_destroy", Reals({grid}));

    // Writing grows a vertex buffer only up to the bound: past it the vertex
    // is refused, nothing allocated.
    VertexBuffer full;
    full.writeOffset = kVertexBufferMaxSize - 8;
    EXPECT_FALSE(VertexBuffer_Reserve(full, 12));
    EXPECT_TRUE(full.data.empty());
    full.writeOffset = 0;
    EXPECT_TRUE(VertexBuffer_Reserve(full, 12));
    EXPECT_GE(full.Capacity(), 12);
}

// Images that game code sizes (a background of one colour or a gradient, a
// sprite or background taken from the screen or a surface, a frame added from
// them) are bounded as textures are: a side past the largest texture is
// refused with the line, before a slot or a pixel is taken. Without a device
// the largest texture is 8192 a side, which is also the bound of pixels.
TEST_F(Sizes, AnImageSizePastTheLargestTextureIsRefusedBeforeASlotIsTaken)
{
    const double sprite = CallBuiltinReal("sprite_create_from_screen", Reals({0, 0, 4, 4, 0, 0, 0, 0}));
    errors.Take();
    g_ErrorExitCode = 0;
    struct Case {
        const char* builtin;
        std::vector<double> args;
        bool background;  // else a sprite
        const char* line;  // null: not refused
    } const cases[] = {
        {"background_create_colour", {8192, 4, 0xFF}, true, nullptr},
        {"background_create_colour", {8193, 4, 0xFF}, true,
         "background_create_colour :: Illegal size 8193 x 4 pixels (at most 8192 a side)"},
        {"background_create_colour", {1e6, 1e6, 0xFF}, true, "background_create_colour :: Illegal size 1000000 x 1000000"},
        {"background_create_colour", {4, 3e9, 0xFF}, true, "background_create_colour :: Illegal size 4 x 2147483647"},
        {"background_create_color", {-4, 3, 0xFF}, true, nullptr},
        {"background_create_gradient", {1e6, 4, 0, 0xFFFFFF, 0}, true, "background_create_gradient :: Illegal size 1000000 x 4"},
        {"background_create_gradient", {4, 8193, 0, 0xFFFFFF, 0}, true, "background_create_gradient :: Illegal size 4 x 8193"},
        {"background_create_gradient", {4, 3, 0, 0xFFFFFF, 0}, true, nullptr},
        {"background_create_from_screen", {0, 0, 8193, 8192, 0, 0}, true,
         "background_create_from_screen :: Illegal size 8193 x 8192 pixels"},
        {"background_create_from_screen", {0, 0, 4, 8192, 0, 0}, true, nullptr},
        {"background_create_from_surface", {0, 0, 0, 1e6, 1e6, 0, 0}, true,
         "background_create_from_surface :: Illegal size 1000000 x 1000000 pixels"},
        {"sprite_create_from_screen", {0, 0, 1e6, 1e6, 0, 0, 0, 0}, false,
         "sprite_create_from_screen :: Illegal size 1000000 x 1000000 pixels"},
        {"sprite_create_from_screen", {0, 0, 8192, 8193, 0, 0, 0, 0}, false,
         "sprite_create_from_screen :: Illegal size 8192 x 8193 pixels"},
        {"sprite_create_from_screen", {0, 0, 8192, 4, 0, 0, 0, 0}, false, nullptr},
        {"sprite_create_from_surface", {0, 0, 0, 2147483647, 1, 0, 0, 0, 0}, false,
         "sprite_create_from_surface :: Illegal size 2147483647 x 1 pixels"},
        {"sprite_add_from_screen", {sprite, 0, 0, 8193, 1, 0, 0}, false,
         "sprite_add_from_screen :: Illegal size 8193 x 1 pixels"},
    };
    for (const Case& c : cases) {
        const int32_t backgrounds = Background_Count(), sprites = SpriteCount();
        RValue made = CallBuiltin(c.builtin, Reals(c.args));
        const double answer = RValue_Kind(&made) == VALUE_REAL ? made.val : -1;
        RValue_Release(&made);
        const bool fatal = g_ErrorExitCode != 0;
        const std::string text = errors.Take();
        g_ErrorExitCode = 0;
        if (c.line == nullptr) {
            EXPECT_FALSE(fatal) << c.builtin << " " << c.args[0] << ": " << text;
            continue;
        }
        // Stopped at the first size let through, before a larger one is
        // allocated.
        ASSERT_EQ(answer, -1) << c.line;
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_TRUE(fatal) << c.line;
        EXPECT_EQ(Background_Count(), backgrounds) << c.line;
        EXPECT_EQ(SpriteCount(), sprites) << c.line;
        EXPECT_EQ(Sprite_Data(int32_t(sprite))->frameCount, 0) << c.line;
    }
}

// On a device whose textures are larger, the sides go as far as its
// textures, and the pixels are bounded all the same.
TEST_F(Sizes, AnImageOfALargeTexturesDeviceIsBoundedInPixels)
{
    NullDeviceScope device;
    device->caps.maxTextureSize = 16384;
    struct Case {
        std::vector<double> args;
        const char* line;  // null: made
    } const cases[] = {
        {{16384, 16, 0xFF}, nullptr},
        {{16385, 16, 0xFF}, "background_create_colour :: Illegal size 16385 x 16 pixels (at most 16384 a side)"},
        {{16384, 4097, 0xFF}, "background_create_colour :: Illegal size 16384 x 4097 pixels (at most 67108864)"},
        {{8193, 8192, 0xFF}, "background_create_colour :: Illegal size 8193 x 8192 pixels (at most 67108864)"},
    };
    for (const Case& c : cases) {
        const int32_t backgrounds = Background_Count();
        const double made = CallBuiltinReal("background_create_colour", Reals(c.args));
        const std::string text = errors.Take();
        if (c.line == nullptr) {
            EXPECT_GE(made, 0) << text;
            continue;
        }
        ASSERT_EQ(made, -1) << c.line;
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_EQ(Background_Count(), backgrounds) << c.line;
    }
}

// A list extends to a position set past its end; a position past the bound of
// a list is refused with the line, the list as it was.
TEST_F(Sizes, AListIsNotExtendedPastItsBound)
{
    const double list = CallBuiltinReal("ds_list_create", {});
    for (const char* builtin : {"ds_list_set", "ds_list_set_pre", "ds_list_set_post"}) {
        CallBuiltin(builtin, {MakeReal(list), MakeReal(double(kDsListMaxSize)), MakeReal(7)});
        const std::string text = errors.Take();
        // Stopped here when it was let through, before a larger one.
        ASSERT_EQ(CallBuiltinReal("ds_list_size", Reals({list})), 0) << builtin;
        EXPECT_NE(text.find(std::string(builtin) + " :: Illegal size 67108865 values (at most 67108864)"),
                  std::string::npos)
            << builtin;
        CallBuiltin(builtin, Reals({list, 3e9, 7}));
        EXPECT_NE(errors.Take().find(" :: Illegal size 2147483648 values"), std::string::npos) << builtin;
    }
    CallBuiltin("ds_list_set", Reals({list, 9, 7}));
    EXPECT_TRUE(errors.Empty());
    EXPECT_EQ(CallBuiltinReal("ds_list_size", Reals({list})), 10);
    CallBuiltin("ds_list_destroy", Reals({list}));
}

// A picture or sound file the whole-file reader will not take (past the
// size a buffer holds, or a folder by a file's name) answers -1 and takes no
// slot, as a missing file does.
TEST_F(Sizes, EveryAdderAnswersARefusedFileAsAMissingOne)
{
    FileRulesScope files("refused-adders");
    const std::string big = files.Write("game/big.png", "");
    const std::string bigSound = files.Write("game/big.wav", "");
    // Sparse: no disk is taken.
    std::filesystem::resize_file(big, uint64_t(kBufferMaxSize) + 1);
    std::filesystem::resize_file(bigSound, uint64_t(kBufferMaxSize) + 1);
    std::filesystem::create_directories(files.game + "/folder.png");
    ScopedConsoleCapture debug(g_pDebugConsole);

    struct Case {
        const char* builtin;
        std::vector<RValue> args;
    };
    for (const char* name : {"big.png", "folder.png", "missing.png", "big.wav"}) {
        const Case cases[] = {
            {"background_add", {MakeText(name), MakeReal(0), MakeReal(0)}},
            {"sprite_add", {MakeText(name), MakeReal(1), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0)}},
            {"sound_add", {MakeText(name), MakeReal(0), MakeReal(0)}},
        };
        for (const Case& c : cases)
            EXPECT_EQ(CallBuiltinReal(c.builtin, c.args), -1.0) << c.builtin << "(" << name << ")";
    }
    EXPECT_EQ(Background_Count(), 0);
    EXPECT_NE(debug.Text().find("File " + big + " is not read"), std::string::npos) << debug.Text();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
}

// A tiled drawing makes at most kTiledMaxTiles tiles: past that, however its
// count came (a tiny scale or a large view, a large room), the builtin is the
// game's fatal error with the count, and no tile is made, at once. A room's
// own tiled background is bounded the same and named as such.
TEST_F(Sizes, TiledDrawingPastItsTileCountIsRefusedWithALineAndNoTile)
{
    NullDeviceScope device;
    RoomDrawWorld world;  // its 8 x 8 sprite is a packed image, tiled over the view
    ASSERT_TRUE(world.loaded);
    Run_Room->m_Width = Run_Room->m_Height = 100000;  // images of their own tile over the room
    SurfaceBuiltinHooks hooks;
    hooks.roomSize = [](int32_t& width, int32_t& height) {
        width = Run_Room->m_Width;
        height = Run_Room->m_Height;
    };
    Surface_SetBuiltinHooks(hooks);
    const double background = CallBuiltinReal("background_create_colour", Reals({1, 1, 0xFFFFFF}));
    const double surface = CallBuiltinReal("surface_create", Reals({1, 1}));
    ASSERT_GE(background, 0);
    ASSERT_GE(surface, 0);
    const double s = RoomDrawWorld::kSprite, b = background, f = surface, white = 0xFFFFFF;
    // The sprite and the background tile over the view, the surface over the room.
    struct Case {
        const char* builtin;
        std::vector<double> args;
        float view;         // a side of the square view
        const char* line;   // null: drawn
    } const cases[] = {
        {"draw_sprite_tiled_ext", {s, 0, 0, 0, 1, 1, white, 1}, 320, nullptr},
        {"draw_sprite_tiled_ext", {s, 0, 0, 0, 1.0 / 8, 1.0 / 8, white, 1}, 320, nullptr},
        {"draw_sprite_tiled_ext", {s, 0, 0, 0, 1.0 / 512, 1.0 / 512, white, 1}, 320,
         "draw_sprite_tiled_ext :: Illegal size 20419 x 20419 tiles (at most 16777216)"},
        {"draw_sprite_tiled_ext", {s, 0, 0, 0, 0.0001, 0.0001, white, 1}, 320, "draw_sprite_tiled_ext :: Illegal size "},
        {"draw_sprite_tiled", {s, 0, 0, 0}, 320, nullptr},
        {"draw_sprite_tiled", {s, 0, 0, 0}, 32767, "draw_sprite_tiled :: Illegal size 4098 x 4098 tiles"},
        {"draw_background_tiled", {b, 0, 0}, 320, nullptr},
        {"draw_background_tiled", {b, 0, 0}, 32767, "draw_background_tiled :: Illegal size 32769 x 32769 tiles"},
        {"draw_background_tiled_ext", {b, 0, 0, 1.0 / 64, 1.0 / 64, white, 1}, 320,
         "draw_background_tiled_ext :: Illegal size 20419 x 20419 tiles"},
        {"draw_background_tiled_ext", {b, 0, 0, 1000, 1000, white, 1}, 32767, nullptr},
        {"draw_surface_tiled", {f, 0, 0}, 320, "draw_surface_tiled :: Illegal size 100000 x 100000 tiles"},
        {"draw_surface_tiled_ext", {f, 0, 0, 1, 1, white, 1}, 320,
         "draw_surface_tiled_ext :: Illegal size 100000 x 100000 tiles"},
        {"draw_surface_tiled_ext", {f, 0, 0, 1000, 1000, white, 1}, 320, nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        GR_SetViewArea(0, 0, c.view, c.view, 0);
        device->draws.clear();
        CallBuiltin(c.builtin, Reals(c.args));
        GR_FlushBatch();
        const bool fatal = g_ErrorExitCode != 0;
        const std::string text = errors.Take();
        const std::string name = std::string(c.builtin) + ", case " + std::to_string(i);
        if (c.line == nullptr) {
            EXPECT_TRUE(text.empty()) << name << ": " << text;
            EXPECT_FALSE(device->draws.empty()) << name;
            continue;
        }
        EXPECT_NE(text.find(c.line), std::string::npos) << name << ": " << text;
        EXPECT_NE(text.find(" tiles (at most 16777216)"), std::string::npos) << name << ": " << text;
        EXPECT_TRUE(fatal) << name;
        EXPECT_TRUE(device->draws.empty()) << name;
    }

    // The room's background slot, drawn with no builtin running.
    Background_InstallRoomHooks();
    RoomBackground slot;
    slot.visible = true;
    slot.index = int32_t(background);
    GR_SetViewArea(0, 0, 32767, 32767, 0);
    device->draws.clear();
    Room_GetDrawHooks().drawBackgroundTiled(slot, 0, 0, 32767, 32767);
    GR_FlushBatch();
    const std::string roomLine = errors.Take();
    EXPECT_NE(roomLine.find("room background :: Illegal size 32769 x 32769 tiles (at most 16777216)"),
              std::string::npos)
        << roomLine;
    EXPECT_TRUE(device->draws.empty());
    GR_SetViewArea(0, 0, 320, 320, 0);
    Room_GetDrawHooks().drawBackgroundTiled(slot, 0, 0, 320, 320);
    GR_FlushBatch();
    EXPECT_TRUE(errors.Empty()) << errors.Take();
    EXPECT_FALSE(device->draws.empty());

    Surface_SetBuiltinHooks(SurfaceBuiltinHooks{});
    CallBuiltin("surface_free", Reals({surface}));
}

}  // namespace
