// Emulated files: the modes, the byte-order mark, line ends, and the write
// back to the save area at close or at game end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/IBuffer.h"
#include "data/LoadSaveF.h"
#include "support/FileRulesScope.h"

namespace {

class FileEmulation : public testing::Test {
protected:
    void TearDown() override { LoadSaveF_CloseAll(); }

    std::string ReadAll(LoadSaveF* file)
    {
        std::string text;
        for (int32_t c = LoadSaveF_GetChar(file); c >= 0; c = LoadSaveF_GetChar(file)) text += char(c);
        return text;
    }

    FileRulesScope files{"file-emulation"};
};

TEST_F(FileEmulation, TextModeSkipsTheByteOrderMarkAndBinaryModeKeepsIt)
{
    files.Write("game/marked.txt", "\xEF\xBB\xBFhi");
    LoadSaveF* text = LoadSaveF_Open("marked.txt", "rt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ReadAll(text), "hi");
    EXPECT_EQ(LoadSaveF_GetChar(text), -1);
    LoadSaveF* binary = LoadSaveF_Open("marked.txt", "rb");
    EXPECT_EQ(LoadSaveF_GetChar(binary), 0xEF);
    EXPECT_TRUE(LoadSaveF_Close(text));
    EXPECT_TRUE(LoadSaveF_Close(binary));
    EXPECT_FALSE(std::filesystem::exists(files.save + "/marked.txt")) << "a read-only file writes nothing";

    files.Write("game/short.txt", "\xEF\xBB");
    LoadSaveF* shortFile = LoadSaveF_Open("short.txt", "rt");
    EXPECT_EQ(LoadSaveF_Tell(shortFile), 0);
    LoadSaveF_Close(shortFile);
    EXPECT_EQ(LoadSaveF_Open("missing.txt", "r"), nullptr);
}

// A file larger than a buffer holds is not opened, in the game folder or the
// save area: read, it would not fit; opened empty to append to, the close
// would write it over. The file is sparse: it takes no room and is not read.
TEST_F(FileEmulation, AFileLargerThanABufferHoldsIsNotOpened)
{
    const uint64_t size = (uint64_t(2) << 30) - 512;
    for (const std::string place : {"game", "save"}) {
        const std::string path = files.root + "/" + place + "/big.txt";
        files.Write(place + "/big.txt", "");
        std::filesystem::resize_file(path, size);
        for (const char* mode : {"r", "rb", "a", "a+", "r+"}) {
            LoadSaveF* file = LoadSaveF_Open("big.txt", mode);
            EXPECT_EQ(file, nullptr) << place << " " << mode;
            if (file != nullptr) LoadSaveF_Close(file);
        }
        EXPECT_EQ(std::filesystem::file_size(path), size) << place;
        std::filesystem::remove(path);
    }
}

TEST_F(FileEmulation, ModesDecideWhatIsLoadedAndWhereWritingStarts)
{
    struct Case {
        const char* mode;
        std::string written;
        std::string result;  // the save area's file after the close
    } cases[] = {
        {"w", "new", "new"},
        {"a+", "++", "old text++"},
        {"rw", "NEW", "NEW text"},
        {"r+", "x", "xld text"},
    };
    for (const Case& c : cases) {
        files.Write("game/file.txt", "old text");
        std::filesystem::remove(files.save + "/file.txt");
        LoadSaveF* file = LoadSaveF_Open("file.txt", c.mode);
        ASSERT_NE(file, nullptr) << c.mode;
        LoadSaveF_Write(c.written.data(), 1, int32_t(c.written.size()), file);
        ASSERT_TRUE(LoadSaveF_Close(file)) << c.mode;
        // Written back to the save area, never to the game folder.
        EXPECT_EQ(files.Read("save/file.txt"), c.result) << c.mode;
        EXPECT_EQ(files.Read("game/file.txt"), "old text") << c.mode;
    }
}

TEST_F(FileEmulation, LineFeedsAreWrittenAsCarriageReturnLineFeed)
{
    LoadSaveF* file = LoadSaveF_Open("lines.txt", "w");
    EXPECT_EQ(LoadSaveF_WriteText(file, "\na\r\nb\n"), 8);
    EXPECT_EQ(LoadSaveF_WriteText(file, ""), 0);
    LoadSaveF_Close(file);
    EXPECT_EQ(files.Read("save/lines.txt"), "\r\na\r\nb\r\n");

    // A write-back the save mapping refuses is told to the closer.
    LoadSaveF* refused = LoadSaveF_Open("/elsewhere/lines.txt", "w");
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(LoadSaveF_Close(refused));
}

TEST_F(FileEmulation, SeeksNumbersAndLineEnds)
{
    files.Write("game/numbers.txt", "  12.5e1\r\n-3x");
    LoadSaveF* file = LoadSaveF_Open("numbers.txt", "r");
    double value = 0;
    EXPECT_EQ(LoadSaveF_ReadReal(file, &value), 6);
    EXPECT_EQ(value, 125.0);
    EXPECT_TRUE(LoadSaveF_Eoln(file));
    EXPECT_EQ(LoadSaveF_Tell(file), 8);
    EXPECT_EQ(LoadSaveF_ReadReal(file, &value), 2);
    EXPECT_EQ(value, -3.0);
    EXPECT_EQ(LoadSaveF_ReadReal(file, &value), 0);
    EXPECT_EQ(value, 0.0);

    EXPECT_EQ(LoadSaveF_Seek(file, 2, 2), 11);
    EXPECT_EQ(LoadSaveF_Seek(file, -40, 1), 0);
    EXPECT_EQ(LoadSaveF_Seek(file, 5, 9), 0);
    LoadSaveF_Seek(file, 0, 2);
    EXPECT_TRUE(LoadSaveF_Eof(file));
    EXPECT_TRUE(LoadSaveF_Eoln(file));
    double none = 7;
    EXPECT_EQ(LoadSaveF_ReadReal(file, &none), 0);  // a number at the very end ends there
    char bytes[4];
    EXPECT_EQ(LoadSaveF_Read(bytes, 1, 4, file), 0);
    LoadSaveF_Close(file);

    files.Write("game/end.txt", "42");
    LoadSaveF* end = LoadSaveF_Open("end.txt", "r");
    EXPECT_EQ(LoadSaveF_ReadReal(end, &value), 2);
    EXPECT_EQ(value, 42.0);
    LoadSaveF_Close(end);
}

TEST_F(FileEmulation, FilesLeftOpenAreWrittenAtGameEnd)
{
    LoadSaveF* first = LoadSaveF_Open("left-open.txt", "w");
    LoadSaveF_WriteText(first, "kept");
    LoadSaveF_Open("other.txt", "w");
    LoadSaveF_CloseAll();
    EXPECT_EQ(files.Read("save/left-open.txt"), "kept");
    EXPECT_TRUE(std::filesystem::exists(files.save + "/other.txt"));
}

} // namespace
