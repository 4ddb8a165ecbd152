// A whole run of a small bytecode game in a real window on the offscreen
// video driver: its object's create, step and draw events are bytecode of the
// CODE chunk, with their variables named in VARI and their builtins in FUNC.
// The step moves a rectangle that the draw event draws; on its third step the
// game saves the screen and ends. Golden pixels of the saved frame. Skipped
// where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "code/VM_Mode.h"
#include "data/Save_Area.h"
#include "draw/Image_File.h"
#include "draw/Screen_Save.h"
#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "shell/Run_Main.h"
#include "shell/Run_Services.h"
#include "shell/Runner_Form.h"
#include "shell/Window_Main.h"
#include "support/BuiltinRegistry.h"
#include "support/CaptureConsole.h"
#include "support/FormWriter.h"
#include "support/GLDeviceScope.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"
#include "support/VMAssembler.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr uint32_t kRoomColour = 0x402010;  // stored order: blue in bits 16-23

// px is instance variable 0 (id 100000), steps instance variable 1.
const char* const kCreate = R"(
    push.int 8
    conv.i.v
    pop.v.v self 100000
    push.int 0
    conv.i.v
    pop.v.v self 100001
)";
// if (steps == 2) { action_snapshot("shots/frame.png"); game_end(); }
// steps += 1; px += 4;
const char* const kStep = R"(
    push.v self 100001
    push.int 2
    conv.i.v
    set.v.v eq
    bf @move
    push.s FRAME_NAME
    conv.s.v
    call.i action_snapshot 1
    popz.v
    call.i game_end 0
    popz.v
@move:
    push.v self 100001
    push.int 1
    add.i.v
    pop.v.v self 100001
    push.v self 100000
    push.int 4
    add.i.v
    pop.v.v self 100000
)";
// draw_set_colour(c_red); draw_rectangle(px, 10, px + 11, 21, false);
const char* const kDraw = R"(
    push.int 255
    conv.i.v
    call.i draw_set_colour 1
    popz.v
    push.bool 0
    conv.b.v
    push.int 21
    conv.i.v
    push.v self 100000
    push.int 11
    add.i.v
    push.int 10
    conv.i.v
    push.v self 100000
    call.i draw_rectangle 5
    popz.v
)";

std::vector<uint8_t> GameData()
{
    FormWriter form;
    Form_AddGameHead(form, kWidth, kHeight);
    // The snapshot's name, from the string table.
    std::string step = kStep;
    step.replace(step.find("FRAME_NAME"), 10, std::to_string(form.StringIndex("shots/frame.png")));
    FormCode code;
    code.blocks = {VM_Assemble(kCreate), VM_Assemble(step), VM_Assemble(kDraw)};
    code.entries = {{"fsl_Object_obj_mover_Create_0", 0}, {"fsl_Object_obj_mover_Step_0", 1},
                    {"fsl_Object_obj_mover_Draw_0", 2}};
    form.AddCODE(code);
    // VARI: no globals, two instance variables, no locals; names without references.
    FormChunk& vari = form.Chunk("VARI");
    vari.u32(0);
    vari.u32(2);
    vari.u32(0);
    for (uint32_t i = 0; i < 2; ++i) {
        vari.StringRef(i == 0 ? "px" : "steps");
        vari.u32(uint32_t(-1));
        vari.u32(i);
        vari.u32(0);
        vari.u32(0);
    }
    vari.u32(0);
    for (int i = 0; i < 4; ++i) vari.u32(0);
    // FUNC: the builtins the code calls, without references; no local names.
    FormChunk& func = form.Chunk("FUNC");
    const char* functions[] = {"action_snapshot", "game_end", "draw_set_colour", "draw_rectangle"};
    func.u32(4);
    for (const char* name : functions) {
        func.StringRef(name);
        func.u32(0);
        func.u32(0);
    }
    func.u32(0);
    FormObject mover;
    mover.name = "obj_mover";
    mover.events[0] = {{0, {0}}};
    mover.events[3] = {{0, {1}}};
    mover.events[8] = {{0, {2}}};
    form.AddOBJT({mover});
    FormRoom room;
    room.name = "rm_bytecode";
    room.width = kWidth;
    room.height = kHeight;
    room.colour = kRoomColour;
    room.instances = {{0, 0, 0, 100001}};
    form.AddROOM({room});
    form.AddSTRG();
    return form.Finish();
}

class RunBytecodeGL : public testing::Test {
protected:
    void SetUp() override
    {
        m_headless = g_Headless;
        {
            GLDeviceScope probe(kWidth, kHeight);
            if (probe.Device() == nullptr) GTEST_SKIP() << "no GL context can be made here";
        }
        g_Headless = false;
        m_compiled = g_CompiledCode;
        g_CompiledCode = false;
        clock.SetStep(1000);
        SaveArea_SetFolder(m_folder.Join("save"));
        // The assembler resolves builtin names in the registry the runner fills alike.
        Builtins_RegisterAll();
        m_game = m_folder.Write("mover.fgd", GameData());
        Function_Free();
    }
    void TearDown() override
    {
        g_CompiledCode = m_compiled;
        Screen_SetReadHook(nullptr);
        SaveArea_SetFolder("");
        g_RunServices = RunServices{};
        g_Headless = m_headless;
        Window_ResetForTests();
    }

    ManualClock clock;
    ScopedConsoleCapture trace{g_pTraceConsole};
    ScopedConsoleCapture debug{g_pDebugConsole};
    ScopedConsoleCapture output{g_pOutputConsole};
    TempFolder m_folder{"run_bytecode_gl"};
    std::string m_game;

private:
    bool m_headless = false;
    bool m_compiled = true;
};

TEST_F(RunBytecodeGL, TheBytecodeObjectDrawsWhereItsCodeSays)
{
    std::string arguments[] = {"orbit-courier", "-game", m_game};
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data()};
    ASSERT_EQ(Run_Main(3, argv), 0) << debug.Text() << output.Text();
    EXPECT_EQ(output.Text().find("ERROR"), std::string::npos) << output.Text();

    const std::string png = TempFolder::Read(m_folder.Join("save/shots/frame.png"));
    DecodedImage image;
    ASSERT_TRUE(Image_Decode(png.data(), png.size(), image)) << debug.Text() << output.Text();
    ASSERT_EQ(image.width, kWidth);
    auto at = [&](int x, int y) { return image.pixels[size_t(y) * kWidth + size_t(x)] & 0x00FFFFFFu; };
    // The second draw put the rectangle at px = 16: x 16 to 27, y 10 to 21.
    const uint32_t room = 0x102040, red = 0xFF0000;
    struct Check {
        int x, y;
        uint32_t rgb;
    } checks[] = {{17, 11, red}, {26, 20, red}, {21, 15, red}, {13, 15, room}, {30, 15, room},
                  {21, 7, room}, {21, 24, room}, {2, 2, room}};
    for (const Check& c : checks) {
        const uint32_t got = at(c.x, c.y);
        for (int shift : {0, 8, 16}) {
            const int want = int((c.rgb >> shift) & 0xFF), have = int((got >> shift) & 0xFF);
            EXPECT_NEAR(have, want, 1) << "(" << c.x << ", " << c.y << ") got " << std::hex << got;
        }
    }
}

} // namespace
