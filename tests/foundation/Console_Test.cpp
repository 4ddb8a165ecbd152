/*
 * Runs the output, debug and trace consoles against captured standard output and log files in a
 * temporary folder, then tests a console that gathers its text in memory. The file paths and the
 * two mode flags are global, so a fixture sets and restores them around each test. The flags
 * change only what reaches standard output; the files get the text as it was written.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Console.h"
#include "foundation/Shell_Services.h"
#include "support/TempFolder.h"

namespace {

// A temporary folder for the "-output" and "-debugoutput" files, the
// console switches and flags put back afterwards.
class ConsoleFiles : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedHeadless = g_Headless;
        m_savedNewerModel = g_NewerRuntimeModel;
        g_Headless = false;
        g_NewerRuntimeModel = false;
    }

    void TearDown() override
    {
        // A null path switches the file off. This comes before the members are destroyed, so no
        // console still points into the temporary folder when it goes away.
        Console_SetOutputFile(nullptr);
        Console_SetDebugOutputFile(nullptr);
        g_Headless = m_savedHeadless;
        g_NewerRuntimeModel = m_savedNewerModel;
    }

    void SetBothFiles()
    {
        Console_SetOutputFile(m_outputPath.c_str());
        Console_SetDebugOutputFile(m_debugPath.c_str());
    }

    static std::string Read(const std::string& path) { return TempFolder::Read(path); }

    bool DirEmpty() const { return std::filesystem::is_empty(m_folder.path); }

    // The folder must be declared before the two paths, because members are initialised in this
    // order and the paths are built from it.
    TempFolder m_folder{"console_test"};
    const std::string m_outputPath = m_folder.Join("output.log");
    const std::string m_debugPath = m_folder.Join("debug.log");

private:
    bool m_savedHeadless = false;
    bool m_savedNewerModel = false;
};

TEST_F(ConsoleFiles, OutputFileReceivesEveryMessageInOrder)
{
    testing::internal::CaptureStdout();
    g_pOutputConsole->Output("before the switch\n");
    // Without a path set, a message goes to standard output alone and no file is made.
    EXPECT_TRUE(DirEmpty());

    Console_SetOutputFile(m_outputPath.c_str());
    g_pOutputConsole->Output("first %d\n", 1);
    // Readable at once: the file is closed after each message.
    EXPECT_EQ(Read(m_outputPath), "first 1\n");
    g_pDebugConsole->Output("to the debug console\n");
    g_pOutputConsole->Output("%s\n", "second");
    EXPECT_EQ(Read(m_outputPath), "first 1\nsecond\n");

    // Opened anew for every message.
    std::filesystem::remove(m_outputPath);
    // The file was deleted between two messages, so this passes only if the console opens it by
    // name again and creates it when it is gone.
    g_pOutputConsole->Output("third\n");
    EXPECT_EQ(Read(m_outputPath), "third\n");

    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "before the switch\nfirst 1\nto the debug console\nsecond\nthird\n");
    EXPECT_FALSE(std::filesystem::exists(m_debugPath));
}

TEST_F(ConsoleFiles, DebugOutputFileWakesTheTraceConsole)
{
    testing::internal::CaptureStdout();
    g_pTraceConsole->Output("silent trace\n");
    Console_SetOutputFile(m_outputPath.c_str());
    g_pTraceConsole->Output("still silent\n");
    EXPECT_TRUE(DirEmpty());

    // Setting the debug file is what wakes the trace console, yet its text goes to the output
    // file. The debug file receives only the debug console's messages, and taking its path away
    // silences the trace console again.
    Console_SetDebugOutputFile(m_debugPath.c_str());
    g_pTraceConsole->Output("trace\n");
    g_pDebugConsole->Output("debug\n");
    g_pOutputConsole->Output("output\n");
    Console_SetDebugOutputFile(nullptr);
    g_pTraceConsole->Output("silent again\n");

    EXPECT_EQ(testing::internal::GetCapturedStdout(), "trace\ndebug\noutput\n");
    EXPECT_EQ(Read(m_debugPath), "debug\n");
    EXPECT_EQ(Read(m_outputPath), "trace\noutput\n");
}

TEST_F(ConsoleFiles, HeadlessSilencesStandardOutputOnly)
{
    SetBothFiles();
    g_Headless = true;
    testing::internal::CaptureStdout();
    // Both models are tried because they write to standard output in different ways, and the flag
    // has to silence each of them. The files keep the full \r\n endings either way.
    for (bool newerModel : {false, true}) {
        g_NewerRuntimeModel = newerModel;
        g_pDebugConsole->Output("debug %d\r\n", int(newerModel));
        g_pOutputConsole->Output("output %d\r\n", int(newerModel));
        g_pTraceConsole->Output("trace %d\r\n", int(newerModel));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Read(m_debugPath), "debug 0\r\ndebug 1\r\n");
    EXPECT_EQ(Read(m_outputPath), "output 0\r\ntrace 0\r\noutput 1\r\ntrace 1\r\n");
}

TEST_F(ConsoleFiles, NewerModelJoinsLineEndingPairsOnStandardOutput)
{
    // The text is read from left to right, and two different ending characters in a row become one
    // \n. In "\n\r\n" the first two pair up and the last stands alone, giving two line ends. In
    // "\r\r\n\n" the first \r has no partner and stays, the next two join, and the last \n stays.
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"a\r\nb\n", "a\nb\n"},
        {"a\n\rb", "a\nb"},
        {"\n\r\n", "\n\n"},
        {"\r\r\n\n", "\r\n\n"},
        {"end\r", "end\r"},
        {"\r\n\r\n", "\n\n"},
    };
    Console_SetOutputFile(m_outputPath.c_str());
    std::string filed;
    g_NewerRuntimeModel = true;
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        g_pOutputConsole->Output("%s", c.text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown) << testing::PrintToString(c.text);
        filed += c.text;
    }
    // The file takes the text as it is.
    EXPECT_EQ(Read(m_outputPath), filed);

    g_NewerRuntimeModel = false;
    testing::internal::CaptureStdout();
    g_pOutputConsole->Output("a\r\nb\n\r");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\r\nb\n\r");
}

TEST_F(ConsoleFiles, LongMessagesArriveWhole)
{
    SetBothFiles();
    std::string body(10000, 'x');
    // The two letters sit on either side of index 4096, so characters swapped or repeated around
    // that point would show in the comparison, which a run of equal letters would hide.
    body[4095] = 'M';
    body[4096] = 'N';
    testing::internal::CaptureStdout();
    g_pDebugConsole->Output("<%s|%d>\n", body.c_str(), 42);
    std::string expected = "<" + body + "|42>\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    EXPECT_EQ(Read(m_debugPath), expected);
}

TEST_F(ConsoleFiles, LinesOfTwoThreadsDoNotMix)
{
    // The newer model writes a line to standard output in pieces, so a line
    // stays whole only while the console holds its lock.
    g_NewerRuntimeModel = true;
    Console_SetOutputFile(m_outputPath.c_str());
    static constexpr int kLines = 200;
    static constexpr size_t kWidth = 6000;
    testing::internal::CaptureStdout();
    auto writer = [](char letter) {
        std::string line(kWidth, letter);
        for (int i = 0; i < kLines; ++i) g_pOutputConsole->Output("%s\r\n", line.c_str());
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    // Both threads must have finished before the captured text is taken, or the last lines could
    // be missing from it.
    a.join();
    b.join();
    std::string shown = testing::internal::GetCapturedStdout();

    // The assertions end only this lambda and not the test, so a fault in one text still lets the
    // other be checked. A line passes if it has the full width and holds a single letter, and the
    // counts show that none was lost.
    auto checkLines = [](const std::string& text, const char* ending, const char* where) {
        int counts[2] = {0, 0};
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(ending, start);
            ASSERT_NE(end, std::string::npos) << where;
            std::string line = text.substr(start, end - start);
            ASSERT_EQ(line.size(), kWidth) << where << " line at " << start;
            ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos)
                << where << " line at " << start;
            ++counts[line[0] == 'a' ? 0 : 1];
            start = end + std::string(ending).size();
        }
        EXPECT_EQ(counts[0], kLines) << where;
        EXPECT_EQ(counts[1], kLines) << where;
    };
    // The newer model joins \r\n into \n on standard output, while the file keeps both characters,
    // so each text is split by its own ending.
    checkLines(shown, "\n", "standard output");
    checkLines(Read(m_outputPath), "\r\n", "output file");
}

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

TEST(ErrStreamConsole, CollectsMessagesCutToTheScratch)
{
    TErrStreamConsole console;
    EXPECT_STREQ(console.Text(), "");
    console.Output("%s-%d ", "line", 7);

    // Longer than the scratch: only what fits with its zero arrives.
    std::string huge = Repeat('x', 20000);
    console.Output("%s", huge.c_str());
    // Each message is cut on its own, to the scratch size less the closing zero. The earlier
    // "line-7 " takes nothing away from the room for the long one.
    std::string expected = "line-7 " + Repeat('x', TErrStreamConsole::kScratchSize - 1);
    EXPECT_EQ(console.Text(), expected);
    EXPECT_EQ(console.Capacity(), TErrStreamConsole::kInitialCapacity);
}

TEST(ErrStreamConsole, GrowsByTheMessageAndAKilobyte)
{
    TErrStreamConsole console;
    std::string piece = Repeat('y', 16000);
    std::string expected;
    for (int i = 0; i < 6; ++i) {
        // A different first digit marks each piece, so a piece lost, repeated or out of order
        // while the buffer grows would be seen.
        piece[0] = char('0' + i);
        console.Output("%s", piece.c_str());
        expected += piece;
    }
    // Six pieces need 96000 characters, which is still under the first capacity of 102400. The
    // seventh would not fit, and the buffer then grows by that message's 16000 and 1024 more, to
    // 119424, with the earlier text kept.
    EXPECT_EQ(console.Capacity(), TErrStreamConsole::kInitialCapacity);
    piece[0] = '6';
    console.Output("%s", piece.c_str());  // 16000 + 96000 + 2 reaches 102400
    expected += piece;
    EXPECT_EQ(console.Capacity(), 102400 + 16000 + 1024);
    EXPECT_EQ(console.Text(), expected);
}

}  // namespace
