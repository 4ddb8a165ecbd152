#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/Save_Area.h"
#include "draw/Image_File.h"
#include "draw/Screen_Save.h"
#include "support/CaptureConsole.h"
#include "support/ErrorCapture.h"

namespace {

namespace fs = std::filesystem;

// The file's pixels as 8-bit RGBA; empty when it is not such a PNG file.
std::vector<uint8_t> ReadPNG(const std::string& path, uint32_t& width, uint32_t& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    std::vector<uint8_t> pixels;
    if (image.format == PNG_FORMAT_RGBA) {
        pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    }
    png_image_free(&image);
    width = image.width;
    height = image.height;
    return pixels;
}

// Three by two pixels, every byte different, alpha included.
const std::vector<uint8_t> kPixels = {
    255, 0,  0,  255, 0,  200, 0,  128, 0,  0,  150, 0,
    10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 120,
};

class ImageFiles : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/image-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        SaveArea_SetFolder(root + "/save");
    }
    void TearDown() override
    {
        Screen_SetReadHook(nullptr);
        SaveArea_SetFolder("");
        fs::remove_all(root);
    }
    std::string root;
};

TEST_F(ImageFiles, PNGRoundTripKeepsEveryByte)
{
    const std::string path = root + "/image.png";
    ASSERT_TRUE(Image_WritePNG(path, kPixels.data(), 3, 2));
    uint32_t width = 0, height = 0;
    EXPECT_EQ(ReadPNG(path, width, height), kPixels);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);

    EXPECT_FALSE(Image_WritePNG(root + "/missing/image.png", kPixels.data(), 3, 2));
    EXPECT_FALSE(Image_WritePNG(root + "/empty.png", kPixels.data(), 0, 2));
    EXPECT_FALSE(fs::exists(root + "/empty.png"));
}

// The screen the hook hands out: kPixels, as BGRA when asked.
bool g_screenIsBGRA = false;
bool ReadTestScreen(ScreenPixels& screen)
{
    screen.width = 3;
    screen.height = 2;
    screen.bgra = g_screenIsBGRA;
    screen.pixels = kPixels;
    return true;
}

TEST_F(ImageFiles, SnapshotsAreWrittenBelowTheSaveFolderInRGBAOrder)
{
    Screen_SetReadHook(ReadTestScreen);
    for (bool bgra : {false, true}) {
        g_screenIsBGRA = bgra;
        ASSERT_TRUE(Screen_SaveToFile("shots/screen.png"));
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> read = ReadPNG(root + "/save/shots/screen.png", width, height);
        ASSERT_EQ(read.size(), kPixels.size());
        for (size_t i = 0; i < read.size(); i += 4) {
            EXPECT_EQ(read[i], kPixels[bgra ? i + 2 : i]) << i;
            EXPECT_EQ(read[i + 1], kPixels[i + 1]) << i;
            EXPECT_EQ(read[i + 2], kPixels[bgra ? i : i + 2]) << i;
            EXPECT_EQ(read[i + 3], kPixels[i + 3]) << i;
        }
    }
}

TEST_F(ImageFiles, SnapshotsThatCannotBeTakenWriteNothing)
{
    {
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_FALSE(Screen_SaveToFile("screen.png"));
        EXPECT_EQ(debug.Text(), "no screen to save\n");
    }
    Screen_SetReadHook(ReadTestScreen);
    for (const char* name : {"../screen.png", "/tmp/screen.png", "a//screen.png"}) {
        ScopedConsoleCapture debug(g_pDebugConsole);
        EXPECT_FALSE(Screen_SaveToFile(name)) << name;
        EXPECT_NE(debug.Text().find("not allowing save"), std::string::npos) << name;
    }
    ErrorCapture errors;
    EXPECT_FALSE(Screen_SaveToFile(""));
    EXPECT_FALSE(Screen_SaveToFile(nullptr));
    EXPECT_NE(errors.Take().find("Trying to save screen to empty image file name."), std::string::npos);
    EXPECT_EQ(g_ErrorExitCode, 0);  // not fatal
    EXPECT_FALSE(fs::exists(root + "/save/screen.png"));
    EXPECT_FALSE(fs::exists(root + "/screen.png"));
}

} // namespace
