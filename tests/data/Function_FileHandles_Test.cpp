// The binary, text and older single-file builtins over a game folder and a
// save area: line ends, numbers, handles and their limits, and what reaches
// the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/FileBuiltinsFixture.h"

namespace {

// Drives the builtins by name through the fixture's Real, Text and Call helpers and compares their
// results with the bytes left under the fixture's game, save and root folders. Most tests open a
// handle, use it and close it before looking at the disk, because written text appears there at
// the close. Failures are checked twice where it matters: by the returned value, such as -1 from
// an open, and by the message found in the debug or error output. ReadLines is the shared way to
// walk a text handle to its end.
class FileHandles : public FileBuiltinsTest {
protected:
    // Every line as game code reads it: the text, then past the line end.
    std::vector<std::string> ReadLines(double handle)
    {
        // The guard stops after 100 lines, so an end of file that is not reported makes a
        // comparison fail instead of hanging the run. A handle that is already at its end gives an
        // empty list.
        std::vector<std::string> lines;
        for (int guard = 0; guard < 100 && Real("file_text_eof", {MakeReal(handle)}) == 0.0; ++guard) {
            lines.push_back(Text("file_text_read_string", {MakeReal(handle)}));
            Call("file_text_readln", {MakeReal(handle)});
        }
        return lines;
    }
};

// Each case holds the same four lines. A last line without an end still counts ("four" in the
// first case), and an end after the last line does not start a fifth one ("four\r\n" in the
// second).
TEST_F(FileHandles, TextLinesReadAlikeWhateverTheirLineEnds)
{
    // The last case mixes three kinds of line end and starts with the three bytes of a UTF-8 mark,
    // which must not show up in "one". Its lone \r after "two\r\n" is what makes the empty third
    // line.
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"LF", "one\ntwo\n\nfour"},
        {"CRLF", "one\r\ntwo\r\n\r\nfour\r\n"},
        {"CR alone", "one\rtwo\r\rfour\r"},
        {"byte-order mark", "\xEF\xBB\xBFone\ntwo\r\n\rfour"},
    };
    for (const Case& c : cases) {
        files.Write("game/lines.txt", c.bytes);
        const double handle = Real("file_text_open_read", {MakeText("lines.txt")});
        // A handle below 1 means the open failed, and reading on would only repeat that failure,
        // so the test ends here.
        ASSERT_GE(handle, 1.0) << c.label;
        EXPECT_EQ(ReadLines(handle), (std::vector<std::string>{"one", "two", "", "four"})) << c.label;
        Call("file_text_close", {MakeReal(handle)});
    }
}

// Follows one file through writing and reading. The order of the reads matters, since each one
// starts where the last one stopped: the text, its line end, two numbers, then the blank that is
// left over.
TEST_F(FileHandles, WrittenTextReadsBackWithItsLineEnd)
{
    const double out = Real("file_text_open_write", {MakeText("notes/a.txt")});
    Call("file_text_write_string", {MakeReal(out), MakeText("score")});
    Call("file_text_writeln", {MakeReal(out)});
    // Each number is followed by one blank, which keeps 0.5 and the next number apart. Six
    // significant digits are kept, so 1234567 is stored as 1.23457e+06 and comes back as 1234570.
    Call("file_text_write_real", {MakeReal(out), MakeReal(0.5)});
    Call("file_text_write_real", {MakeReal(out), MakeReal(1234567)});
    EXPECT_FALSE(files.Exists("save/notes/a.txt")) << "nothing reaches the disk before the close";
    Call("file_text_close", {MakeReal(out)});
    EXPECT_EQ(files.Read("save/notes/a.txt"), "score\r\n0.5 1.23457e+06 ");

    const double in = Real("file_text_open_read", {MakeText("notes/a.txt")});
    EXPECT_EQ(Text("file_text_read_string", {MakeReal(in)}), "score");
    // At the line end eoln is 1 and another string read gives an empty text. It takes readln to
    // move on, and readln returns what it passed, here the two bytes of the line end.
    EXPECT_EQ(Real("file_text_eoln", {MakeReal(in)}), 1.0);
    EXPECT_EQ(Text("file_text_read_string", {MakeReal(in)}), "") << "a line end is not passed";
    EXPECT_EQ(Text("file_text_readln", {MakeReal(in)}), "\r\n");
    EXPECT_EQ(Real("file_text_read_real", {MakeReal(in)}), 0.5);
    EXPECT_EQ(Real("file_text_read_real", {MakeReal(in)}), 1234570.0);
    // Reading a number stops right behind its last digit, so the end of the file is reached after
    // this readln and not before it. A further readln at the end gives an empty text.
    EXPECT_EQ(Text("file_text_readln", {MakeReal(in)}), " ") << "the blank after the last number";
    EXPECT_EQ(Real("file_text_eof", {MakeReal(in)}), 1.0);
    EXPECT_EQ(Text("file_text_readln", {MakeReal(in)}), "");
}

TEST_F(FileHandles, ReadsPreferTheSaveAreaAndAppendsLeaveTheGameFolderAlone)
{
    // Both folders hold the name with different contents, so the text read shows which copy was
    // opened.
    files.Write("game/level.txt", "shipped");
    files.Write("save/level.txt", "edited");
    double handle = Real("file_text_open_read", {MakeText("level.txt")});
    EXPECT_EQ(Text("file_text_read_string", {MakeReal(handle)}), "edited");
    Call("file_text_close", {MakeReal(handle)});

    // The name exists in the game folder alone. The append carries its content over to the save
    // area first and adds to that copy, and the carried "\n" stays as it is instead of becoming
    // "\r\n".
    files.Write("game/log.txt", "first\n");
    handle = Real("file_text_open_append", {MakeText("log.txt")});
    Call("file_text_write_string", {MakeReal(handle), MakeText("second")});
    Call("file_text_close", {MakeReal(handle)});
    EXPECT_EQ(files.Read("game/log.txt"), "first\n");
    EXPECT_EQ(files.Read("save/log.txt"), "first\nsecond");
}

TEST_F(FileHandles, OpenFromStringReadsTheTextAndWritesNothing)
{
    // readln gives back the line end as the string has it, a single "\n", unlike the "\r\n" that
    // writeln puts into files.
    const double handle = Real("file_text_open_from_string", {MakeText("a b\n7")});
    EXPECT_EQ(Text("file_text_readln", {MakeReal(handle)}), "a b\n");
    EXPECT_EQ(Real("file_text_read_real", {MakeReal(handle)}), 7.0);
    Call("file_text_close", {MakeReal(handle)});
    EXPECT_TRUE(std::filesystem::is_empty(files.game));
    // Not even the save folder is made, so closing such a handle has nothing to store.
    EXPECT_FALSE(files.Exists("save"));
    // A number in place of the text is refused with -1 and a message, and is not turned into the
    // text "3".
    EXPECT_EQ(Real("file_text_open_from_string", {MakeReal(3)}), -1.0);
    EXPECT_NE(debug.Text().find("wrong type for filename"), std::string::npos);
}

// Mode 0 needs an existing file, mode 1 creates one in the save area, and mode 2 reads and writes
// while keeping the content.
TEST_F(FileHandles, BinaryBytesSizeAndRewrite)
{
    EXPECT_EQ(Real("file_bin_open", {MakeText("missing.bin"), MakeReal(0)}), -1.0);
    EXPECT_NE(debug.Text().find("Error opening binary file missing.bin"), std::string::npos);

    double handle = Real("file_bin_open", {MakeText("data.bin"), MakeReal(1)});
    // The low eight bits of a value are stored: 256 + 7 = 263 ends up as the byte 7.
    for (int byte : {1, 255, 256 + 7}) Call("file_bin_write_byte", {MakeReal(handle), MakeReal(byte)});
    Call("file_bin_close", {MakeReal(handle)});
    EXPECT_EQ(files.Read("save/data.bin"), std::string("\x01\xFF\x07", 3));

    // The three bytes are 1, 255 and 7. One read moves to position 1, the seek to 2 skips the 255,
    // and the read after the last byte gives 0 together with an error.
    handle = Real("file_bin_open", {MakeText("data.bin"), MakeReal(2)});
    EXPECT_EQ(Real("file_bin_read_byte", {MakeReal(handle)}), 1.0);
    EXPECT_EQ(Real("file_bin_size", {MakeReal(handle)}), 3.0);
    EXPECT_EQ(Real("file_bin_position", {MakeReal(handle)}), 1.0) << "the size leaves the position";
    Call("file_bin_seek", {MakeReal(handle), MakeReal(2)});
    EXPECT_EQ(Real("file_bin_read_byte", {MakeReal(handle)}), 7.0);
    EXPECT_EQ(Real("file_bin_read_byte", {MakeReal(handle)}), 0.0);
    EXPECT_NE(errors.Take().find("Error reading byte."), std::string::npos);
    // Rewriting empties the file and goes back to its start. Without the emptying, the old second
    // and third bytes would still follow the "A".
    Call("file_bin_rewrite", {MakeReal(handle)});
    Call("file_bin_write_byte", {MakeReal(handle), MakeReal(65)});
    Call("file_bin_close", {MakeReal(handle)});
    EXPECT_EQ(files.Read("save/data.bin"), "A");
}

// A shipped file changed through a binary handle is read back changed by the
// next open, wherever the game was started from: from its own folder or from
// a folder above it (a launch from the home folder). The shipped copy stays.
TEST_F(FileHandles, ABinaryFileWrittenIsWhatTheNextOpenReads)
{
    // The shipped file is "AB". Mode 2 starts from a copy of it, so writing X at position 0 leaves
    // "XB". Mode 1 starts empty and leaves "X", and so does a rewrite on a handle opened for
    // reading.
    struct Case {
        const char* label;
        int mode;
        bool rewrite;  // file_bin_rewrite before the write
        std::string saved;
    } cases[] = {
        {"read and write", 2, false, "XB"},
        {"write", 1, false, "X"},
        {"read, then rewrite", 0, true, "X"},
    };
    for (const std::string& current : {files.game, files.root}) {
        FileRulesScope::EnterFolder(current);
        for (const Case& c : cases) {
            const std::string label = std::string(c.label) + " from " + current;
            // The save area wins over the game folder, so a copy left by the case before would be
            // opened in place of the shipped file.
            std::filesystem::remove_all(files.save);
            files.Write("game/ship.bin", "AB");
            double handle = Real("file_bin_open", {MakeText("ship.bin"), MakeReal(c.mode)});
            ASSERT_GE(handle, 1.0) << label;
            if (c.rewrite) Call("file_bin_rewrite", {MakeReal(handle)});
            Call("file_bin_write_byte", {MakeReal(handle), MakeReal('X')});
            Call("file_bin_close", {MakeReal(handle)});

            handle = Real("file_bin_open", {MakeText("ship.bin"), MakeReal(0)});
            ASSERT_GE(handle, 1.0) << label;
            EXPECT_EQ(Real("file_bin_size", {MakeReal(handle)}), double(c.saved.size())) << label;
            EXPECT_EQ(Real("file_bin_read_byte", {MakeReal(handle)}), double('X')) << label;
            Call("file_bin_close", {MakeReal(handle)});
            EXPECT_EQ(files.Read("save/ship.bin"), c.saved) << label;
            EXPECT_EQ(files.Read("game/ship.bin"), "AB") << label;
        }
    }
    // The loop ends in the root folder, so the current folder is set back to the game's.
    FileRulesScope::EnterFolder(files.game);
}

// Numbers are handed out from 1 to 31 in order, even when the same name is opened again and again.
// The 32nd open gives -1 and an error.
TEST_F(FileHandles, ThirtyOneHandlesOfEachKindAtMost)
{
    for (const char* open : {"file_bin_open", "file_text_open_write"}) {
        for (int i = 1; i <= 31; ++i)
            EXPECT_EQ(Real(open, {MakeText("many.txt"), MakeReal(1)}), double(i)) << open;
        EXPECT_EQ(Real(open, {MakeText("many.txt"), MakeReal(1)}), -1.0) << open;
        EXPECT_NE(errors.Take().find("Cannot open another file (maximum exceeded)."), std::string::npos) << open;
        // Gives all handles back, so the next kind counts from 1 again.
        File_CloseAll();
    }
}

// The cases cover numbers below the range (0 and -1), above it (32 and 40) and inside it but not
// open (3, 5 and 9). The text handle in use is open for reading, so writing to it is refused too.
// The older builtins take no handle and complain when no file is open.
TEST_F(FileHandles, BadHandlesAreReportedAndChangeNothing)
{
    const double reading = Real("file_text_open_from_string", {MakeText("x")});
    struct Case {
        const char* builtin;
        std::vector<double> args;
        const char* message;
    } cases[] = {
        {"file_bin_seek", {5, 0}, "File is not opened."},
        {"file_bin_size", {0}, "File is not opened."},
        {"file_bin_read_byte", {32}, "File is not opened."},
        {"file_bin_rewrite", {3}, "Trying to rewrite unopened file."},
        {"file_bin_close", {-1}, "Trying to close unopened file."},
        {"file_text_close", {40}, "Trying to close text file that has not been opened."},
        {"file_text_read_string", {9}, "File is not opened for reading."},
        {"file_text_eof", {0}, "File is not opened for reading."},
        {"file_text_write_string", {reading, 1}, "File not opened for writing."},
        {"file_read_string", {}, "File not opened for reading."},
        {"file_eof", {}, "File is not opened for reading."},
        {"file_write_real", {1}, "File not opened for writing."},
    };
    for (const Case& c : cases) {
        RValue result = CallBuiltinReals(c.builtin, nullptr, c.args);
        // The caller owns the result and has to release it, also when the builtin failed.
        RValue_Release(&result);
        EXPECT_NE(errors.Take().find(c.message), std::string::npos) << c.builtin;
    }
    EXPECT_FALSE(files.Exists("save"));
}

// These builtins work on one current file without a handle, so each file is closed before the next
// is opened.
TEST_F(FileHandles, OlderBuiltinsKeepToTheSaveAreaAndReadWholeLines)
{
    // An absolute name outside the game's places is refused, as every other
    // write is: nothing is written there.
    const std::string outside = files.root + "/outside.txt";
    Call("file_open_write", {MakeText(outside)});
    Call("file_write_string", {MakeText("x")});
    Call("file_close");
    EXPECT_FALSE(files.Exists("outside.txt"));

    // The line is far longer than a small fixed buffer would hold. The byte 255 equals the
    // end-of-file value when read as a signed char, so a careless reader would stop there. The
    // literal is split before "b" because b is a hex digit and would otherwise join the escape.
    const std::string longLine(3000, 'a');
    Call("file_open_write", {MakeText("old.txt")});
    Call("file_write_string", {MakeText(longLine + "\xFF" "b")});
    Call("file_writeln");
    Call("file_write_real", {MakeReal(2.5)});
    Call("file_close");
    // The number is padded with blanks to ten characters and has four decimals, so 2.5 becomes
    // four blanks and "2.5000".
    EXPECT_EQ(files.Read("save/old.txt"), longLine + "\xFF" "b\r\n    2.5000");

    Call("file_open_append", {MakeText("old.txt")});
    Call("file_writeln");
    Call("file_close");
    Call("file_open_read", {MakeText("old.txt")});
    EXPECT_EQ(Text("file_read_string"), longLine + "\xFF" "b") << "no length limit, 255 is a byte";
    EXPECT_EQ(Text("file_readln"), "\n") << "the carriage return was taken with the line";
    EXPECT_EQ(Real("file_read_real"), 2.5);
    Call("file_close");

    // The file now exists, so the failed read comes from the refusal and not from a missing file.
    files.Write("outside.txt", "secret");
    Call("file_open_read", {MakeText(outside)});
    EXPECT_EQ(Text("file_read_string"), "<undefined>") << "a file outside is never opened";
    EXPECT_NE(errors.Take().find("File not opened for reading."), std::string::npos);
}

// Leaves one handle of each kind and the older current file open, then closes them in one call.
// All three contents must reach the save area, or a game that ends without closing its files would
// lose them.
TEST_F(FileHandles, FilesStillOpenAtGameEndAreWritten)
{
    const double text = Real("file_text_open_write", {MakeText("text.txt")});
    Call("file_text_write_string", {MakeReal(text), MakeText("kept")});
    const double binary = Real("file_bin_open", {MakeText("bin.dat"), MakeReal(1)});
    Call("file_bin_write_byte", {MakeReal(binary), MakeReal(9)});
    Call("file_open_write", {MakeText("older.txt")});
    Call("file_write_string", {MakeText("also")});
    File_CloseAll();
    EXPECT_EQ(files.Read("save/text.txt"), "kept");
    EXPECT_EQ(files.Read("save/bin.dat"), "\x09");
    EXPECT_EQ(files.Read("save/older.txt"), "also");
    // The handles are free again.
    EXPECT_EQ(Real("file_text_open_write", {MakeText("next.txt")}), 1.0);
}

} // namespace
