// Short strings drawn per frame, as the game's menus and HUD draw them, with
// the default font and with a font rasterised from a font file, on the null
// device (recording every draw) and on an offscreen GL context when one can
// be made. Reports strings per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "DrawingScene.h"
#include "data/Save_Area.h"
#include "draw/Font_Class.h"
#include "draw/Font_Main.h"
#include "draw/GR_TextureData.h"
#include "draw/Graphics_Text.h"
#include "gpu/GR_Batch.h"
#include "gpu/GR_Device.h"
#include "gpu/GR_Texture.h"

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A device in place as the run's device, and the font the strings use: the
// default font, or the system's DejaVu Sans at 12 points.
class TextScene {
public:
    TextScene(std::unique_ptr<IGRDevice> device, bool fontFile) : m_device(std::move(device))
    {
        if (!m_device.Made()) return;
        Texture_SetDecoder(Texture_DecodeImage);
        Font_Reset();
        GR_Text_Reset();
        if (fontFile) {
            if (access(kFontFile, R_OK) != 0) return;
            // Font files are read from the save area: the system's font by its folder.
            SaveArea_SetFolder("/usr/share/fonts/truetype/dejavu");
            const int32_t font = Font_AddFreeType("DejaVuSans.ttf", 12, false, false, 32, 127);
            SaveArea_SetFolder("");
            if (Font_Get(font) == nullptr || Font_Get(font)->glyphs.empty()) return;
            GR_Text_SetFont(font);
        }
        m_ready = true;
    }
    ~TextScene()
    {
        GR_Text_Free();
        Font_Reset();
        Texture_SetDecoder(nullptr);
    }
    bool Ready() const { return m_ready; }

    void Frame(int count)
    {
        Device()->BeginFrame();
        char text[32];
        for (int i = 0; i < count; ++i) {
            std::snprintf(text, sizeof(text), i % 2 == 0 ? "Level %d" : "Time %d.%02d", i % 60, i % 100);
            GR_Text_Draw(float((i * 37) % 1000), float((i * 53) % 750), text, -1, -1);
        }
        GR_FlushBatch();
        GR_Batch_EndFrame();
        Device()->EndFrame();
        Font_FrameEnded();
    }
    IGRDevice* Device() const { return m_device.Get(); }

private:
    DrawingDevice m_device;
    bool m_ready = false;
};

void RunNull(benchmark::State& state, bool fontFile)
{
    TextScene scene(GR_CreateNullDevice(), fontFile);
    TimeFrames(state, scene, "the scene could not be set up", "strings");
}

void RunGL(benchmark::State& state, bool fontFile)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TextScene scene(GR_CreateGLDevice(), fontFile);
    TimeFrames(state, scene, "no GL context can be made here", "strings");
}

void BM_TextDefaultFontNullDevice(benchmark::State& state) { RunNull(state, false); }
void BM_TextFontFileNullDevice(benchmark::State& state) { RunNull(state, true); }
void BM_TextDefaultFontOffscreenGL(benchmark::State& state) { RunGL(state, false); }
void BM_TextFontFileOffscreenGL(benchmark::State& state) { RunGL(state, true); }
BENCHMARK(BM_TextDefaultFontNullDevice)->Arg(1000);
BENCHMARK(BM_TextFontFileNullDevice)->Arg(1000);
BENCHMARK(BM_TextDefaultFontOffscreenGL)->Arg(1000);
BENCHMARK(BM_TextFontFileOffscreenGL)->Arg(1000);

}  // namespace
