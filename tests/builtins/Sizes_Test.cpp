// What game code asks for by size or by file, across the builtins that make
// a block from an argument or an asset from a file: a size past the bound is
// refused with a line naming the builtin, before anything is allocated, and
// a file the whole-file reader refuses answers as a missing one does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/Sound_Legacy.h"
#include "code/Code_Error.h"
#include "data/IBuffer.h"
#include "draw/Background_Main.h"
#include "draw/Sprite_Main.h"
#include "gpu/VertexBuffer.h"
#include "world/MotionPlanning.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"

namespace {

std::vector<RValue> Reals(std::initializer_list<double> values)
{
    std::vector<RValue> args;
    for (double v : values) args.push_back(MakeReal(v));
    return args;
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
        {"vertex_create_buffer_ext", {2147483748.0}, "vertex_create_buffer_ext: Illegal size 2147483748"},
        {"vertex_create_buffer_ext", {-1}, "vertex_create_buffer_ext: Illegal size -1"},
        {"vertex_create_buffer_ext", {double(kVertexBufferMaxSize) + 1}, "Illegal size 2147482624"},
        {"vertex_create_buffer_ext", {10}, nullptr},
        {"ds_grid_create", {100000, 100000}, "ds_grid_create :: 100000 x 100000 cells are more than the 67108864"},
        {"ds_grid_create", {8193, 8192}, "ds_grid_create :: 8193 x 8192 cells"},
        {"ds_grid_create", {-5, 3e9}, nullptr},  // a negative side makes no cells
        {"ds_grid_create", {3, 2}, nullptr},
        {"mp_grid_create", {0, 0, 1e9, 1e9, 16, 16}, "mp_grid_create :: 1000000000 x 1000000000 cells"},
        {"mp_grid_create", {0, 0, 16385, 16384, 16, 16}, "mp_grid_create :: 16385 x 16384 cells"},
        {"mp_grid_create", {0, 0, 4, 3, 16, 16}, nullptr},
        {"background_create_gradient", {1e6, 4, 0, 0xFFFFFF, 0}, "background_create_gradient: 1000000 x 4 is larger"},
        {"background_create_gradient", {4, 3e9, 0, 0xFFFFFF, 0}, "background_create_gradient: 4 x 2147483647"},
        {"background_create_gradient", {4, 3, 0, 0xFFFFFF, 0}, nullptr},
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
    EXPECT_NE(errors.Take().find("ds_grid_resize :: 100000 x 100000 cells"), std::string::npos);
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

}  // namespace
