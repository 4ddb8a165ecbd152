// The events of obj_game_start, compiled: the game's first values, the
// player's settings, the music, the save files' names and the online-records
// link; then the start room is left for the start menu. No records server is
// configured, so the game plays offline, which the debug console is told
// once; data that reaches a records connection goes to the records client.
#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "data/Ini_Main.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Online_Common.h"
#include "game/Ship_Common.h"
#include "game/Start_Common.h"
#include "world/Instance_Commands.h"
#include "world/Room_Main.h"

namespace {

constexpr double kDataEvent = 3;
constexpr double kWindows = 0;

void SetText(int32_t global, const char* text)
{
    RValue_SetString(Access_Global(global), text);
}

// The extension function this platform does not have: its stub's 0.
double AbsentExtension(CInstance* self, CInstance* other)
{
    return Access_Call(self, other, bf::extension_stubfunc_real, {});
}

void FirstValues(CInstance* self, CInstance* other, GameFrame& frame)
{
    frame.SetLine(2);
    Access_SetGlobalReal(gv::vibrator, AbsentExtension(self, other));
    Access_SetGlobalReal(gv::editor, 0);
    Access_SetGlobalReal(gv::editor_selected, kNoone);
    Access_SetGlobalReal(gv::UIToggle, 1);
    SetText(gv::version, "Beta 0.9A");
    Access_SetGlobalReal(gv::androidDebug, 0);
    Access_SetGlobalReal(gv::UIeditorslider, 0);
    frame.SetLine(3);
    const char* keys[] = {"Q", "W", "E", "A", "S", "D"};
    for (int32_t i = 0; i < 6; ++i) Access_SetCellString(Access_Global(gv::keymap), 0, i, keys[i]);
    frame.SetLine(4);
    Access_SetGlobalReal(gv::zone, 1);
    Access_SetGlobalReal(gv::ship, 1);
    SetText(gv::game_mode, "Normal");
    // Zones 0 to 4 and the training zone; the elements between stay unset.
    const struct { int32_t zone; double levels; } counts[] = {{0, 4}, {1, 4}, {2, 4}, {3, 5}, {4, 3}, {100, 15}};
    for (const auto& count : counts) Access_SetItemReal(Access_Global(gv::levelcount), count.zone, count.levels);
    frame.SetLine(5);
    Access_SetGlobalReal(gv::scroll, 0);
    // The older level-select and ship rooms read the list's scroll before any
    // level screen has set it: reached first, they start at the top instead
    // of stopping the game on an unset value.
    Access_SetGlobalReal(gv::uiscroll, 0);
    Access_SetGlobalReal(gv::uiscroll_max, 0);
    Access_SetGlobalReal(gv::zoom_start, 1);
    Access_SetGlobalReal(gv::game_speed, 0.8);
    Access_SetGlobalReal(gv::last_level, 30);
    Access_SetGlobalReal(gv::time_mode, 0);
    SetText(gv::options_file, "options");
}

void StartMusic(CInstance* self, CInstance* other)
{
    if (!Access_Equals(Access_Global(gv::music_play), 1)) return;
    GameTemp sound, priority, loop, music, gain, fade, ignored;
    RValue_SetReal(&sound, Snd::sound1);
    RValue_SetReal(&priority, 1);
    RValue_SetBool(&loop, true);
    Game_Call(self, other, &music, bf::audio_play_sound, {&sound, &priority, &loop});
    Access_Assign(Access_Global(gv::music), &music);
    RValue_SetReal(&gain, Access_GlobalReal(gv::master_volume) * Access_GlobalReal(gv::music_volume));
    RValue_SetReal(&fade, 0);
    Game_Call(self, other, &ignored, bf::audio_sound_gain, {Access_Global(gv::music), &gain, &fade});
}

// The link to the records server, when the player configured one: the start room waits up to 60 steps for the
// server's greeting. The connect does not wait for the server: its answer
// comes as data during the steps, so no step is held up. Without a server
// the start room is left after one step.
void PlayOffline(CInstance* self)
{
    g_pDebugConsole->Output("No online-records server is configured: the game plays offline.\n");
    Ship_SetAlarm(self, 0, 1);
}

void OpenRecordsLink(CInstance* self, CInstance* other)
{
    const RecordsServer server = Online_ServerSetting(self, other);
    // The address is the player's own setting, so it is tried whatever the
    // system says of its network (this runner cannot tell yet).
    if (server.host.empty()) {
        PlayOffline(self);
        return;
    }
    constexpr double kFixed = 0, kTcp = 0, kConnectTimeout = 0, kNonBlocking = 1;
    Ship_SetAlarm(self, 0, 60);
    Access_SetGlobalReal(gv::buffer, Access_Call(self, other, bf::buffer_create, {1024, kFixed, 1}));
    Access_SetGlobalReal(gv::socket, Access_Call(self, other, bf::network_create_socket, {kTcp}));
    Access_Call(self, other, bf::network_set_config, {kConnectTimeout, 240});
    Access_Call(self, other, bf::network_set_config, {kNonBlocking, 1});
    GameTemp socket, host, port, connection;
    RValue_SetReal(&socket, Access_GlobalReal(gv::socket));
    RValue_SetString(&host, server.host.c_str());
    RValue_SetReal(&port, server.port);
    Game_Call(self, other, &connection, bf::network_connect, {&socket, &host, &port});
    Access_Assign(Access_Var(self, iv::connection), &connection);
}

} // namespace

void fsl_Object_obj_game_start_Other_2(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_game_start_Other_2", 1);
    Access_Call(self, other, bf::randomize, {});
    Access_Call(self, other, bf::application_surface_enable, {1});
    FirstValues(self, other, frame);
    frame.SetLine(6);
    Start_ReadSettings();
    frame.SetLine(7);
    for (int32_t sandbox : {gv::fric, gv::slow, gv::stop, gv::die, gv::gun}) Access_SetGlobalReal(sandbox, 0);
    Access_SetGlobalReal(gv::ui_top, 1184);
    Access_SetGlobalReal(gv::ui_top2, 164);
    Access_SetGlobalReal(gv::ui_left, 2304);
    frame.SetLine(8);
    StartMusic(self, other);
    frame.SetLine(9);
    Ini_Open("save_change");
    SetText(gv::normal_stars_file, "alpha_stars3");
    SetText(gv::normal_times_file, "alpha_times3");
    SetText(gv::sandbox_file, "alpha_sandbox3");
    SetText(gv::sandbox_ship_file, "alpha_sandbox_ship1");
    Ini_Close();
    frame.SetLine(10);
    Access_SetGlobalReal(gv::online, 0);
    GameTemp width, height;
    RValue_SetReal(&width, 0);
    RValue_SetReal(&height, 0);
    Start_CallNamed(self, other, Access_Global(gv::board), "ds_grid_create", {&width, &height});
    frame.SetLine(11);
    OpenRecordsLink(self, other);
}

void fsl_Object_obj_game_start_Alarm_0(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_game_start_Alarm_0", 13);
    Room_RequestNext(Game_RealToInt32(Access_Builtin(self, bv::room)));
    frame.SetLine(14);
    if (Access_Equals(Access_Global(gv::online), 0)) Ship_Destroy(self, other, kSelf);
    frame.SetLine(15);
    const double os = Access_Builtin(self, bv::os_type);
    if (Game_RealLess(os, kWindows) || Game_RealGreater(os, kWindows)) return;
    Access_Call(self, other, bf::window_set_fullscreen, {1});
}

void fsl_Object_obj_game_start_Other_68(CInstance* self, CInstance* other)
{
    GameFrame frame("fsl_Object_obj_game_start_Other_68", 16);
    GameStringArg received("packet recieved");
    Debug_PrintMessage(received.Value());
    frame.SetLine(17);
    GameTemp map, found;
    RValue_SetReal(&map, Access_Builtin(self, bv::async_load));
    GameStringArg type("type");
    Game_Call(self, other, &found, bf::ds_map_find_value, {&map, type.Value()});
    Access_Assign(Access_Var(self, iv::type_event), &found);
    frame.SetLine(18);
    if (Game_ToInt32(Access_Var(self, iv::type_event)) != kDataEvent) return;
    GameStringArg buffer("buffer");
    Game_Call(self, other, &found, bf::ds_map_find_value, {&map, buffer.Value()});
    Access_Assign(Access_Var(self, iv::buffer), &found);
    Access_Call(self, other, bf::buffer_seek, {Access_Real(self, iv::buffer), 0, 0});
    GameTemp ignored;
    Game_CallScript(fsl_Script_scr_packet_client, self, other, &ignored, {Access_Var(self, iv::buffer)});
}
