// The events of obj_music_play, compiled: the music switch; switching it on starts the music from its beginning, off stops every voice of it.
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Switches.h"

namespace {

const SettingSwitch kSetting{gv::music_play, "music", "play", 1, false};

} // namespace

void fsl_Object_obj_music_play_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("fsl_Object_obj_music_play_Create_0");
    Switch_Create(self, kSetting);
}

void fsl_Object_obj_music_play_Mouse_7(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_music_play_Mouse_7");
    const int32_t flipped = Switch_Flip(self, kSetting);
    frame.SetLine(2);
    if (flipped < 0) Access_Call(self, other, bf::audio_stop_sound, {double(Snd::sound1)});
    if (flipped > 0) Access_Call(self, other, bf::audio_play_sound, {double(Snd::sound1), 1, 1});
}

void fsl_Object_obj_music_play_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_music_play_Draw_73");
    Switch_Caption(self, other, Fnt::font48, {{-48, 0, "Music"}});
}
