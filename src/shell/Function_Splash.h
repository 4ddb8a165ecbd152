// The splash settings: what splash_set_* and the show_image/video/text
// builtins store. No splash, picture or video is shown on this platform, so
// nothing but those builtins reads them. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct SplashSettings {
    std::string caption;  // empty: none
    bool fullscreen = false;
    int32_t width = 640, height = 480;
    bool adapt = true, border = true, top = true, main = true, cursor = true;
    bool interrupt = true, stopKey = true, stopMouse = true;
    int32_t colour = 0;
    double scale = -1.0;
};
extern SplashSettings g_SplashSettings;
