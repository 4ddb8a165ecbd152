// 3D models without a device: the text form written to a file and to a
// buffer and read back, and the refusals of a damaged model file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/Buffer_Manager.h"
#include "draw/Model3D.h"
#include "support/BuiltinCall.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"

namespace {

// Models and buffers are reached through builtins by number, as scripts reach them, and the
// console, errors and file folders are redirected or captured so that a test can inspect them.
class Model3DTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Models and buffers sit in tables outside the fixture, so they are emptied here. The
        // member scopes are destroyed only after TearDown returns.
        Model3D_FreeAll();
        Buffer_FreeAll();
    }
    static double Call(const char* name, const std::vector<double>& numbers = {})
    {
        return CallForReal(name, numbers);
    }
    static double CallNamed(const char* name, double model, const char* file)
    {
        // The number is copied out before the result is released, since the release may clear the
        // value.
        RValue result = CallBuiltin(name, {MakeReal(model), MakeText(file)});
        const double value = result.val;
        RValue_Release(&result);
        return value;
    }
    std::string ReadSaved(const char* name)
    {
        // Binary mode keeps the \r\n pairs as written, which the exact comparison depends on. A
        // file that can't be opened gives an empty string.
        std::ifstream in(m_files.save + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteGameFile(const char* name, const std::string& text)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a load can open the file.
        std::ofstream(m_files.game + "/" + name, std::ios::binary) << text;
    }

    BuiltinRegistryScope m_builtins;
    FileRulesScope m_files{"model3d"};
    ErrorCapture m_errors;
};

TEST_F(Model3DTest, AModelRoundTripsThroughAFileAndABuffer)
{
    const double model = Call("d3d_model_create");
    // The block passes eight numbers but a command holds ten, so the saved line ends in two zeros.
    // Each number is a space and then a field ten wide with four decimals: 32 becomes "
    // 32.0000".
    Call("d3d_model_block", {model, 0, 0, 0, 32, 32, 32, 1, 1});
    EXPECT_EQ(CallNamed("d3d_model_save", model, "block.d3d"), 1.0);
    EXPECT_EQ(ReadSaved("block.d3d"),
              "100\r\n1\r\n10     0.0000     0.0000     0.0000    32.0000    32.0000    32.0000     1.0000     1.0000"
              "     0.0000     0.0000\r\n");

    Call("d3d_model_cylinder", {model, 1.5, -2.25, 3, 4, 5, 6, 2, 3, 1, 24});
    Call("d3d_model_primitive_begin", {model, 5});
    Call("d3d_model_vertex_normal_texture_colour", {model, 1, 2, 3, 0, 0, -1, 0.5, 0.25, 0xFFFFFF, 0.5});
    Call("d3d_model_primitive_end", {model});
    Call("d3d_model_ellipsoid", {model, 0, 0, 0, 1, 1, 1, 1, 1, 7});
    // This reference is read again after two more models are created, so the test relies on a
    // model staying at its address while others are added.
    const CModel3D& saved = *Model3D_Get(int32_t(model));
    ASSERT_EQ(CallNamed("d3d_model_save", model, "sub/shapes.d3d"), 1.0) << "missing folders are made";

    const double fromFile = Call("d3d_model_create");
    // Sixteen bytes are fewer than the saved text needs, so the save has to enlarge the buffer. No
    // seek comes between the save and the load below.
    const double buffer = Call("buffer_create", {16, 1, 1});
    const double fromBuffer = Call("d3d_model_create");
    EXPECT_EQ(CallNamed("d3d_model_load", fromFile, "sub/shapes.d3d"), 1.0);
    EXPECT_EQ(Call("d3d_model_save_buffer", {model, buffer}), 1.0);
    EXPECT_EQ(Call("d3d_model_load_buffer", {fromBuffer, buffer}), 1.0);
    for (double loaded : {fromFile, fromBuffer}) {
        const CModel3D& m = *Model3D_Get(int32_t(loaded));
        // Sizes must match before the loop, which indexes both lists by the same i.
        ASSERT_EQ(m.commands.size(), saved.commands.size());
        for (size_t i = 0; i < m.commands.size(); ++i) {
            EXPECT_EQ(m.commands[i].kind, saved.commands[i].kind) << i;
            // Four decimals round a value by at most half of 0.0001, hence the tolerance of 5e-5.
            for (int v = 0; v < 10; ++v)
                EXPECT_NEAR(m.commands[i].values[v], saved.commands[i].values[v], 5e-5) << i << " value " << v;
        }
    }
    EXPECT_TRUE(m_errors.Take().empty());
}

TEST_F(Model3DTest, DamagedModelFilesLoadNothing)
{
    const double model = Call("d3d_model_create");
    // An empty error means that nothing may be reported. The unknown version fails silently, a
    // count larger than the lines present fails with a message, and a negative count succeeds with
    // no commands.
    struct Case {
        const char* name;
        std::string text;
        double result;
        size_t commands;
        const char* error;
    } cases[] = {
        {"last line without a break", "100\n2\n2 1 2 3\n2 4 5", 1, 2, ""},
        {"another version", "101\n1\n2 1 2 3\n", 0, 0, ""},
        {"a count past its commands", "100\n3\n2 1 2 3\n1\n", 0, 0, "count says 3"},
        {"a count far past its commands", "100\n2000000000\n1\n", 0, 0, "count says 2000000000"},
        {"a negative count", "100\n-5\n2 1 2 3\n", 1, 0, ""},
    };
    for (const Case& c : cases) {
        // The model is never empty before a load, so a count of 0 shows that even a failed load
        // drops the old commands, and 2 in the first case shows that loading replaces rather than
        // appends.
        Call("d3d_model_block", {model, 0, 0, 0, 1, 1, 1, 1, 1});
        WriteGameFile("model.d3d", c.text);
        EXPECT_EQ(CallNamed("d3d_model_load", model, "model.d3d"), c.result) << c.name;
        EXPECT_EQ(Model3D_Get(int32_t(model))->commands.size(), c.commands) << c.name;
        // Take also empties the capture, so a message from one case can't reach the next.
        const std::string errors = m_errors.Take();
        if (*c.error == '\0') EXPECT_TRUE(errors.empty()) << c.name << ": " << errors;
        else EXPECT_NE(errors.find(c.error), std::string::npos) << c.name << ": " << errors;
    }
    // Values a line lacks keep those of the line before.
    WriteGameFile("model.d3d", "100\n2\n3 1 2 3 255 0.5\n3 7\n");
    ASSERT_EQ(CallNamed("d3d_model_load", model, "model.d3d"), 1.0);
    const Model3DCommand& second = Model3D_Get(int32_t(model))->commands[1];
    // "3 7" supplies just the first value, so 7 replaces 1 while 255 at index 3 is carried over
    // from the line before.
    EXPECT_EQ(second.values[0], 7.0);
    EXPECT_EQ(second.values[3], 255.0);

    // An absent file is reported on the debug console, so that is captured from here on. The load
    // returns 0 and the message repeats the name it was given.
    ScopedConsoleCapture debug{g_pDebugConsole};
    EXPECT_EQ(CallNamed("d3d_model_load", model, "absent.d3d"), 0.0);
    EXPECT_NE(debug.console.text.find("d3d_model_load - unable to find file absent.d3d"), std::string::npos);
}

} // namespace
