#include "draw/Screen_Save.h"

#include <string>

#include "code/Code_Error.h"
#include "data/Save_Area.h"
#include "draw/Colour.h"
#include "draw/Image_File.h"
#include "foundation/Console.h"

namespace {

ScreenReadHook s_readHook = nullptr;

bool ReadScreen(ScreenPixels& screen)
{
    if (s_readHook == nullptr || !s_readHook(screen)) return false;
    return screen.width > 0 && screen.height > 0 &&
           screen.pixels.size() >= size_t(screen.width) * size_t(screen.height) * 4;
}

} // namespace

void Screen_SetReadHook(ScreenReadHook hook)
{
    s_readHook = hook;
}

bool Screen_SaveToFile(const char* name)
{
    if (name == nullptr || *name == '\0') {
        Error_ReportRuntime("Trying to save screen to empty image file name.", false);
        return false;
    }
    ScreenPixels screen;
    if (!ReadScreen(screen)) {
        g_pDebugConsole->Output("no screen to save\n");
        return false;
    }
    std::string path;
    if (!SaveArea_ResolveWrite(name, &path)) return false;
    if (screen.bgra) Pixels_SwapRedBlue(screen.pixels.data(), screen.width, screen.height);
    if (!Image_WritePNG(path, screen.pixels.data(), screen.width, screen.height)) {
        g_pDebugConsole->Output("Cannot write the image file '%s'\n", path.c_str());
        return false;
    }
    return true;
}
