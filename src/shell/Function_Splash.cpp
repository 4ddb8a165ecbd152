// The splash builtins: the setters of the splash settings, and the splash,
// picture, text and video shows, which only store their flags and forget the
// input that came meanwhile, as a shown window would.
#include "shell/Function_Splash.h"

#include "code/Code_Function.h"
#include "foundation/RValue.h"
#include "shell/Function_Input.h"
#include "shell/IO_Main.h"

SplashSettings g_SplashSettings;

namespace {

template <bool SplashSettings::*Flag>
void F_SplashSetFlag(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    g_SplashSettings.*Flag = VVGetBool(BuiltinArgs(argc, args), 0);
}

void F_SplashSetCaption(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    g_SplashSettings.caption = VVGetString(BuiltinArgs(argc, args), 0);
}

void F_SplashSetSize(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    g_SplashSettings.width = VVGetInt32(view, 0);
    g_SplashSettings.height = VVGetInt32(view, 1);
}

void F_SplashSetColour(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    g_SplashSettings.colour = VVGetInt32(BuiltinArgs(argc, args), 0);
}

void F_SplashSetScale(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    g_SplashSettings.scale = VVGetReal(BuiltinArgs(argc, args), 0);
}

// splash_show_video, splash_show_image, splash_show_text: nothing is shown,
// so no file is ever missing.
void F_SplashShow(RValue&, CInstance*, CInstance*, int, RValue*)
{
    IO_Clear();
}

// show_video, show_image, show_text and action_show_video: the second
// argument is the full-screen flag, which also decides the main flag; show_text
// keeps its background colour too.
template <bool WithColour>
void F_Show(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const BuiltinArgs view(argc, args);
    const bool fullscreen = VVGetBool(view, 1);
    g_SplashSettings.fullscreen = fullscreen;
    g_SplashSettings.main = !fullscreen;
    if (WithColour) g_SplashSettings.colour = VVGetInt32(view, 2);
    IO_Clear();
}

}  // namespace

void Function_Splash_Register()
{
    const struct {
        const char* name;
        TRoutine routine;
    } kBindings[] = {
        {"splash_set_caption", F_SplashSetCaption},
        {"splash_set_fullscreen", F_SplashSetFlag<&SplashSettings::fullscreen>},
        {"splash_set_border", F_SplashSetFlag<&SplashSettings::border>},
        {"splash_set_size", F_SplashSetSize},
        {"splash_set_adapt", F_SplashSetFlag<&SplashSettings::adapt>},
        {"splash_set_top", F_SplashSetFlag<&SplashSettings::top>},
        {"splash_set_color", F_SplashSetColour},
        {"splash_set_main", F_SplashSetFlag<&SplashSettings::main>},
        {"splash_set_scale", F_SplashSetScale},
        {"splash_set_cursor", F_SplashSetFlag<&SplashSettings::cursor>},
        {"splash_set_interrupt", F_SplashSetFlag<&SplashSettings::interrupt>},
        {"splash_set_stop_key", F_SplashSetFlag<&SplashSettings::stopKey>},
        {"splash_set_stop_mouse", F_SplashSetFlag<&SplashSettings::stopMouse>},
        {"splash_show_video", F_SplashShow},
        {"splash_show_image", F_SplashShow},
        {"splash_show_text", F_SplashShow},
        {"show_video", F_Show<false>},
        {"show_image", F_Show<false>},
        {"show_text", F_Show<true>},
        {"action_show_video", F_Show<false>},
    };
    for (const auto& binding : kBindings) Function_Bind(binding.name, binding.routine);
}
