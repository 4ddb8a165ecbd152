// The ini builtins, called by name through the registry as compiled code
// calls them, and the entry points the compiled game calls directly, over a
// game folder and a save area of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/IniFile.h"
#include "data/Ini_Main.h"
#include "data/LoadSave.h"
#include "foundation/RValue.h"
#include "support/BuiltinCall.h"
#include "support/BuiltinRegistry.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"
#include "support/FileRulesScope.h"

namespace {

// Each test starts with the builtins registered and ends with no ini open. All tests work on the
// single currently open ini, so they run as open, read or write, close, and the text returned by
// the close shows what would be stored. The helpers wrap the call by name and reduce the result to
// a C++ value, so that the tests compare plain strings and doubles.
class IniBuiltins : public testing::Test {
protected:
    void SetUp() override { Builtins_RegisterAll(); }
    void TearDown() override
    {
        // A test stopped halfway by an ASSERT can leave an ini open, and closing it may write a
        // file. TearDown runs before the fixture's members are destroyed, so the folders of
        // `files` still exist at this point.
        Ini_CloseAtEnd();
        Function_Free();
    }

    // Calls the builtin for its effect alone.
    static void Call(const char* name, std::vector<RValue> arguments = {})
    {
        RValue result = CallBuiltin(name, std::move(arguments), nullptr, nullptr);
        RValue_Release(&result);
    }
    // A string result as its text, a real as its number.
    static std::string CallText(const char* name, std::vector<RValue> arguments = {})
    {
        RValue result = CallBuiltin(name, std::move(arguments), nullptr, nullptr);
        // The text is copied into the std::string before the release below, because the pointer
        // belongs to the result. A result of another kind gives a marker that no expected text
        // equals.
        std::string text = RValue_Kind(&result) == VALUE_STRING ? RValue_GetStringPtr(&result)
                                                                : "<not a string>";
        RValue_Release(&result);
        return text;
    }
    static double CallReal(const char* name, std::vector<RValue> arguments = {})
    {
        RValue result = CallBuiltin(name, std::move(arguments), nullptr, nullptr);
        // NAN compares unequal to everything, itself included, so a result that is not a real
        // fails any EXPECT_EQ instead of passing by chance.
        return RValue_Kind(&result) == VALUE_REAL ? result.val : NAN;
    }

    FileRulesScope files{"ini_builtins"};
};

TEST_F(IniBuiltins, WritesLandInTheSaveAreaAsQuotedLines)
{
    files.Write("game/settings.ini", "[audio]\nvolume=0.5\n[video]\nfull=1\n");
    Call("ini_open", {MakeText("settings.ini")});
    EXPECT_EQ(CallReal("ini_read_real", {MakeText("audio"), MakeText("volume"), MakeReal(1)}), 0.5);
    // A value holding double quotes is expected between single quotes in the file; the other
    // values get double quotes.
    Call("ini_write_string", {MakeText("player"), MakeText("name"), MakeText("Ada \"Ace\"")});
    Call("ini_write_real", {MakeText("audio"), MakeText("volume"), MakeReal(1)});
    Call("ini_write_real", {MakeText("audio"), MakeText("third"), MakeReal(1.0 / 3.0)});
    // Read back before the close: the write is visible in memory at once, already in its stored
    // form with six decimals.
    EXPECT_EQ(CallText("ini_read_string", {MakeText("audio"), MakeText("volume"), MakeText("")}), "1.000000");
    EXPECT_EQ(CallReal("ini_read_real", {MakeText("audio"), MakeText("third"), MakeReal(0)}), 0.333333)
        << "six decimals";

    // New sections and keys go to the front, both while the file is parsed and when they are
    // written. The file's audio, video becomes video, audio, and player, added last, comes first.
    // In audio, third lands ahead of volume, which keeps its place because writing it only
    // replaced its value.
    const std::string expected = "[player]\r\nname='Ada \"Ace\"'\r\n"
                                 "[video]\r\nfull=\"1\"\r\n"
                                 "[audio]\r\nthird=\"0.333333\"\r\nvolume=\"1.000000\"\r\n";
    EXPECT_EQ(CallText("ini_close"), expected);
    EXPECT_EQ(files.Read("save/settings.ini"), expected);
    EXPECT_EQ(files.Read("game/settings.ini"), "[audio]\nvolume=0.5\n[video]\nfull=1\n");
    EXPECT_EQ(CallText("ini_close"), "") << "none is open";
}

TEST_F(IniBuiltins, ReadsTakeTheSaveAreaCopyFirstAndFallBackOnDefaults)
{
    files.Write("game/progress.ini", "[zone]\nstars=1\n");
    files.Write("save/progress.ini", "[zone]\nstars=3\nname=x\n");
    Call("ini_open", {MakeText("progress.ini")});
    EXPECT_EQ(CallReal("ini_read_real", {MakeText("zone"), MakeText("stars"), MakeReal(0)}), 3);
    // The key exists but its text "x" is no number, so the result is 0 and not the default 7; the
    // default serves only a missing key, as on the next line.
    EXPECT_EQ(CallReal("ini_read_real", {MakeText("zone"), MakeText("name"), MakeReal(7)}), 0) << "not a number";
    EXPECT_EQ(CallReal("ini_read_real", {MakeText("zone"), MakeText("none"), MakeReal(7)}), 7);
    // A real given as the default comes back as text: a whole number without decimals, a fraction
    // with two.
    EXPECT_EQ(CallText("ini_read_string", {MakeText("zone"), MakeText("none"), MakeReal(2)}), "2");
    EXPECT_EQ(CallText("ini_read_string", {MakeText("zone"), MakeText("none"), MakeReal(2.5)}), "2.50");
    EXPECT_EQ(CallText("ini_read_string", {MakeText("zone"), MakeText("none"), MakeText("d")}), "d");
    EXPECT_EQ(CallReal("ini_key_exists", {MakeText("zone"), MakeText("name")}), 1);
    // Section names are case-sensitive: "Zone" does not find "zone".
    EXPECT_EQ(CallReal("ini_key_exists", {MakeText("Zone"), MakeText("name")}), 0);
    EXPECT_EQ(CallReal("ini_section_exists", {MakeText("zone")}), 1);
    Call("ini_key_delete", {MakeText("zone"), MakeText("name")});
    EXPECT_EQ(CallReal("ini_key_exists", {MakeText("zone"), MakeText("name")}), 0);
    Call("ini_section_delete", {MakeText("zone")});
    EXPECT_EQ(CallReal("ini_section_exists", {MakeText("zone")}), 0);
    EXPECT_EQ(CallText("ini_close"), "");
    EXPECT_EQ(files.Read("save/progress.ini"), "");
}

TEST_F(IniBuiltins, FilesAreMadeOnlyByAWriteAndOnlyBelowTheSaveArea)
{
    // Opening a name that exists nowhere works and gives an empty ini; closing it unchanged leaves
    // neither file nor folder behind.
    Call("ini_open", {MakeText("levels/new/one.ini")});
    Call("ini_close");
    EXPECT_FALSE(files.Exists("save/levels"));

    Call("ini_open", {MakeText("levels/new/one.ini")});
    Call("ini_write_real", {MakeText("best"), MakeText("time"), MakeReal(12.5)});
    Call("ini_close");
    EXPECT_EQ(files.Read("save/levels/new/one.ini"), "[best]\r\ntime=\"12.500000\"\r\n");
    EXPECT_FALSE(files.Exists("game/levels")) << "no folder is made from the name as given";

    // A flush writes the file while it stays open; the command is not stored.
    Call("ini_open", {MakeText("flushed.ini")});
    Call("ini_write_string", {MakeText("a"), MakeText("k"), MakeText("v")});
    Call("ini_write_string", {MakeText("SYSTEM_COMMAND"), MakeText("INI_FILE_FLUSH"), MakeText("NOW")});
    EXPECT_EQ(files.Read("save/flushed.ini"), "[a]\r\nk=\"v\"\r\n");
    // Written after the flush, so it stays in memory until the close. The real 2 is stored as "2"
    // here, while ini_write_real would give it six decimals.
    Call("ini_write_string", {MakeText("a"), MakeText("j"), MakeReal(2)});
    EXPECT_EQ(files.Read("save/flushed.ini"), "[a]\r\nk=\"v\"\r\n");
    Call("ini_close");
    EXPECT_EQ(files.Read("save/flushed.ini"), "[a]\r\nj=\"2\"\r\nk=\"v\"\r\n");
}

TEST_F(IniBuiltins, AFileReadAndWrittenAgainComesOutInReverseOrder)
{
    files.Write("game/order.ini", "[A]\nk=1\nj=2\n[B]\nm=3\n");
    // Parsing puts every section and key at the front, so A, B is held as B, A and k, j as j, k.
    // The new key n then goes ahead of j.
    const std::string flipped = "[B]\r\nm=\"3\"\r\n[A]\r\nn=\"4\"\r\nj=\"2\"\r\nk=\"1\"\r\n";
    // Parsing the flipped file turns it round again, to A, B and k, j, n. By now n exists, so
    // writing it moves nothing.
    const std::string back = "[A]\r\nk=\"1\"\r\nj=\"2\"\r\nn=\"4\"\r\n[B]\r\nm=\"3\"\r\n";
    // Round i saves texts[i], and the reopened copy, parsed once more, reads as texts[i + 1]. The
    // last of the three rounds therefore needs a fourth entry.
    const std::string texts[] = {flipped, back, flipped, back};
    // Reopened each time, as the menus do: what was kept in memory must read
    // as the file on disk would.
    for (size_t i = 0; i < 3; ++i) {
        Call("ini_open", {MakeText("order.ini")});
        // From the second round on n already holds "4", yet the close still writes the file: a
        // write counts as a change even when the value is equal.
        Call("ini_write_string", {MakeText("A"), MakeText("n"), MakeText("4")});
        EXPECT_EQ(CallText("ini_close"), texts[i]) << i;
        EXPECT_EQ(files.Read("save/order.ini"), texts[i]) << i;
        Call("ini_open", {MakeText("order.ini")});
        EXPECT_EQ(CallText("ini_close"), texts[i + 1]) << "unchanged, " << i;
        EXPECT_EQ(files.Read("save/order.ini"), texts[i]) << "nothing written, " << i;
    }
}

TEST_F(IniBuiltins, ReopenedFilesFollowChangesOnDisk)
{
    files.Write("game/menu.ini", "[m]\nk=1\n");
    // The default -1 is none of the values used below, so a lost file or key cannot pass for a
    // real reading.
    const auto readK = [] {
        Ini_Open("menu.ini");
        const double k = Ini_ReadReal("m", "k", -1);
        Ini_Close();
        return k;
    };
    EXPECT_EQ(readK(), 1);
    files.Write("game/menu.ini", "[m]\nk=22\n");
    EXPECT_EQ(readK(), 22) << "changed in the game folder";
    ASSERT_TRUE(LoadSave_WriteToSaveArea("menu.ini", "[m]\nk=3\n", 8));
    EXPECT_EQ(readK(), 3) << "the save area's copy appeared";
    // Same length, 8 bytes, and written right after the last one, so a size or a coarse time stamp
    // alone would not reveal the change.
    ASSERT_TRUE(LoadSave_WriteToSaveArea("menu.ini", "[m]\nk=4\n", 8));
    EXPECT_EQ(readK(), 4) << "rewritten at once with the same size";
    ASSERT_TRUE(LoadSave_DeleteInSaveArea("menu.ini"));
    EXPECT_EQ(readK(), 22) << "the save area's copy is gone";
}

TEST_F(IniBuiltins, TheGameCallsReadAndWriteRealsDirectly)
{
    // A null name opens nothing and leaves no current ini.
    Ini_Open(nullptr);
    EXPECT_EQ(Ini_Current(), nullptr);
    Ini_Open("direct.ini");
    Ini_WriteReal("s", "big", 1e300);
    Ini_WriteReal("s", "tiny", 1e-7);
    Ini_WriteReal("s", "neg", -2.25);
    // Best times summed frame by frame: six decimals, so that a time on a
    // medal's threshold (par 20 times 1.05) reads back on it, not past it.
    Ini_WriteReal("s", "best", 23.820000000000107);
    // Stored as "21.000000", this reads back as 21 and meets the threshold; unrounded, it would
    // lie just above it.
    Ini_WriteReal("s", "gold", 21.000000000000107);
    EXPECT_EQ(Ini_ReadReal("s", "big", 0), 1e300);
    EXPECT_EQ(Ini_ReadReal("s", "tiny", 0), 0) << "six decimals";
    EXPECT_EQ(Ini_ReadReal("s", "neg", 0), -2.25);
    EXPECT_EQ(Ini_ReadReal("s", "best", 0), 23.82);
    EXPECT_LE(Ini_ReadReal("s", "gold", 0), 20 * 1.05);
    EXPECT_EQ(Ini_ReadReal("s", "none", 5), 5);

    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1, "1.000000"},     {0.5, "0.500000"}, {-2.25, "-2.250000"},
        {0.1, "0.100000"},   {1e-7, "0.000000"},   {2.0 / 3.0, "0.666667"},
        {123456.789, "123456.789000"}, {23.820000000000107, "23.820000"}, {-1e-9, "-0.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ini_FormatReal(c.value), c.text) << c.value;
    EXPECT_EQ(Ini_FormatReal(INFINITY), "inf");
    // 301 digits before the point, the point itself and six decimals make 308.
    EXPECT_EQ(Ini_FormatReal(1e300).size(), 308u) << "every digit of the largest values fits";
}

TEST_F(IniBuiltins, AFileLeftOpenAtTheEndIsWritten)
{
    Call("ini_open", {MakeText("left-open.ini")});
    Call("ini_write_string", {MakeText("s"), MakeText("k"), MakeText("v")});
    EXPECT_FALSE(files.Exists("save/left-open.ini"));
    // Closes as ini_close would, so the pending change reaches the save area. TearDown calls it
    // again with nothing open.
    Ini_CloseAtEnd();
    EXPECT_EQ(files.Read("save/left-open.ini"), "[s]\r\nk=\"v\"\r\n");
    EXPECT_EQ(Ini_Current(), nullptr);
}

TEST_F(IniBuiltins, TextsAreNeverWritten)
{
    Call("ini_open_from_string", {MakeText("[a]\nk=1\n")});
    EXPECT_EQ(CallReal("ini_read_real", {MakeText("a"), MakeText("k"), MakeReal(0)}), 1);
    Call("ini_write_string", {MakeText("a"), MakeText("k"), MakeText("2")});
    EXPECT_EQ(CallText("ini_close"), "[a]\r\nk=\"2\"\r\n");
    Ini_OpenFromString(nullptr);
    ASSERT_NE(Ini_Current(), nullptr) << "a null text is the empty text";
    EXPECT_EQ(CallText("ini_close"), "");
    // Not even the save folder was made, although the first text was changed before its close.
    EXPECT_FALSE(files.Exists("save"));
}

TEST_F(IniBuiltins, WithoutAnOpenFileTheBuiltinsReport)
{
    ErrorCapture errors;
    // The write builtins and the existence checks report the same "read" message as the reads;
    // only the two deletes speak of a change.
    struct Case {
        const char* name;
        std::vector<RValue> arguments;
        const char* message;
    } cases[] = {
        {"ini_read_string", {MakeText("s"), MakeText("k"), MakeText("d")}, "Trying to read from undefined INI file"},
        {"ini_read_real", {MakeText("s"), MakeText("k"), MakeReal(4)}, "Trying to read from undefined INI file"},
        {"ini_write_string", {MakeText("s"), MakeText("k"), MakeText("v")}, "Trying to read from undefined INI file"},
        {"ini_write_real", {MakeText("s"), MakeText("k"), MakeReal(1)}, "Trying to read from undefined INI file"},
        {"ini_key_exists", {MakeText("s"), MakeText("k")}, "Trying to read from undefined INI file"},
        {"ini_section_exists", {MakeText("s")}, "Trying to read from undefined INI file"},
        {"ini_key_delete", {MakeText("s"), MakeText("k")}, "Trying to change undefined INI file"},
        {"ini_section_delete", {MakeText("s")}, "Trying to change undefined INI file"},
    };
    // Taken by non-const reference because the arguments are moved out of each case into the call.
    for (Case& c : cases) {
        RValue result = CallBuiltin(c.name, std::move(c.arguments), nullptr, nullptr);
        EXPECT_NE(errors.Take().find(c.message), std::string::npos) << c.name;
        // Besides reporting, the read still returns the caller's default, here 4; the direct call
        // after the loop does the same with 9.
        if (std::string(c.name) == "ini_read_real") {
            EXPECT_EQ(result.val, 4);
        }
        RValue_Release(&result);
    }
    EXPECT_EQ(Ini_ReadReal("s", "k", 9), 9);
    EXPECT_NE(errors.Take().find("Trying to read from undefined INI file"), std::string::npos);
}

TEST_F(IniBuiltins, AFailedWriteIsReported)
{
    ScopedConsoleCapture debug(g_pDebugConsole);
    // Opening a name that climbs out of the save area succeeds; the refusal comes only when the
    // close tries to write. Two messages are expected, one for the refused name and one naming the
    // ini file that was lost.
    Call("ini_open", {MakeText("../elsewhere.ini")});
    Call("ini_write_string", {MakeText("s"), MakeText("k"), MakeText("v")});
    Call("ini_close");
    EXPECT_NE(debug.Text().find("Error! not allowing save with filename"), std::string::npos);
    EXPECT_NE(debug.Text().find("Error! could not write the ini file '../elsewhere.ini'."),
              std::string::npos);
    EXPECT_FALSE(files.Exists("elsewhere.ini"));
}

} // namespace
