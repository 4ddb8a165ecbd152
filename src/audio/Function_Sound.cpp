// The legacy sound, CD and media-control builtins. The sound builtins do
// nothing while the audio engine serves the game's sounds or with
// "-noaudio"; the 3D sound setters only check the sound; the CD builtins
// answer what the media control layer reports (no drive: 0 or false).
#include <cstring>
#include <string>

#include "audio/Audio_Main.h"
#include "audio/Function_Forms.h"
#include "audio/MCI_Main.h"
#include "audio/Sound_Legacy.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/RValue.h"

namespace {

using namespace audio_forms;

// Guard A: only the legacy system, and only with sound.
bool LegacyOff()
{
    return Audio_IsNewSystem() != 0 || Audio_NoAudio();
}

// The sound of the first argument, with the runtime error when there is none.
CSound* LookUp(const BuiltinArgs& args)
{
    CSound* sound = Sound_Get(VVGetInt32(args, 0));
    // The null is still handed back after the report, so each caller tests the result before using
    // the sound.
    if (sound == nullptr) Error_ReportRuntime("Sound does not exist.", false);
    return sound;
}

// One body serves sound_play and sound_loop. Loop is a template parameter so that both instances
// keep the plain signature Function_Bind takes.
template <bool Loop>
void F_SoundPlay(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (LegacyOff()) return;
    CSound* sound = LookUp(args);
    if (sound == nullptr) return;
    const int32_t entry = Sound_GetBackendId(sound);
    Sound_Play(sound->fileName, entry, Loop);
    // Sound_Play is not given a volume, so the one stored in the sound is sent right after it.
    // Without this line a level set earlier by sound_volume would not be passed on for the new
    // playback.
    Sound_SetVolume(entry, sound->volume, 1);
}

void F_SoundStop(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (LegacyOff()) return;
    if (CSound* sound = LookUp(args); sound != nullptr) Sound_Stop(sound->fileName, Sound_GetBackendId(sound));
}

void F_SoundStopAll(RValue&, CInstance*, CInstance*, int, RValue*)
{
    if (!LegacyOff()) Sound_StopAll();
}

void F_SoundIsPlaying(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Returning here leaves the result as the caller passed it, while an unknown sound gets an
    // explicit 0 below.
    if (LegacyOff()) return;
    // Sound_Get is called directly instead of LookUp, so asking about a sound that does not exist
    // answers 0 without a runtime error.
    CSound* sound = Sound_Get(VVGetInt32(args, 0));
    SetReal(result, sound != nullptr && Sound_IsPlaying(sound->fileName, Sound_GetBackendId(sound)) ? 1.0 : 0.0);
}

void F_SoundVolume(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (LegacyOff()) return;
    CSound* sound = LookUp(args);
    if (sound == nullptr) return;
    // The volume is kept in the sound as well as sent to its entry, because F_SoundPlay reads it
    // back at the next start.
    sound->volume = VVGetReal(args, 1);
    Sound_SetVolume(Sound_GetBackendId(sound), sound->volume, 1);
}

// Passes the target volume and the script's own third argument on, where F_SoundVolume passes a
// fixed 1. The target is not stored in the sound, so a later F_SoundPlay goes back to the volume
// sound_volume last set.
void F_SoundFade(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (LegacyOff()) return;
    if (CSound* sound = LookUp(args); sound != nullptr)
        Sound_SetVolume(Sound_GetBackendId(sound), VVGetReal(args, 1), VVGetInt32(args, 2));
}

// The sound is looked up and its entry prepared; the other arguments have no
// effect. Guard A unless Always.
template <int Numbers, bool Always>
void F_SoundNoEffect(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // With Always set, only "-noaudio" stops the call, so the check for a missing sound also runs
    // while the audio engine is in use.
    if (Always ? Audio_NoAudio() : LegacyOff()) return;
    CSound* sound = LookUp(args);
    // The values are dropped, but the arguments are still read as numbers, even when the sound is
    // missing. With Numbers at 7, as for sound_effect_chorus, arguments 1 to 7 are read.
    for (int i = 1; i <= Numbers; ++i) VVGetReal(args, i);
    if (sound != nullptr && !Always) Sound_GetBackendId(sound);
}

void F_SoundBackgroundTempo(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The argument is read as a number and then dropped, so the call changes no tempo.
    if (!LegacyOff()) VVGetReal(args, 0);
}

void F_SoundGlobalVolume(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (!LegacyOff()) Sound_SetMasterVolume(VVGetFloat(args, 0));
}

void F_SoundSetSearchDirectory(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // As with the tempo, the text is read and dropped, and no search directory is kept.
    if (!LegacyOff()) VVGetString(args, 0);
}

void F_CdPlay(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The range is passed on as given. CD_Play itself raises a first track below 1 and ignores a
    // range whose last track comes before its first.
    CD_Play(VVGetInt32(args, 0), VVGetInt32(args, 1));
}

// MCI_command(text): the reply as a string, empty when there is none.
void F_MciCommand(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    char reply[256] = {};
    // With a size of 255 the reply holds at most 254 characters and its terminator. The error code
    // is dropped, so a script sees a failed command only as an empty string.
    mciSendStringA(VVGetString(args, 0), reply, 255);
    RValue_SetString(&result, reply);
}

} // namespace

// Ties the script names to the functions above. The number given to F_SoundNoEffect is how many
// arguments are read after the sound id, so it has to match the builtin's own argument list.
void Function_Sound_Register()
{
    Function_Bind("sound_play", F_SoundPlay<false>);
    Function_Bind("sound_loop", F_SoundPlay<true>);
    Function_Bind("sound_stop", F_SoundStop);
    Function_Bind("sound_stop_all", F_SoundStopAll);
    Function_Bind("sound_isplaying", F_SoundIsPlaying);
    Function_Bind("sound_volume", F_SoundVolume);
    Function_Bind("sound_fade", F_SoundFade);
    Function_Bind("sound_pan", F_SoundNoEffect<1, false>);
    Function_Bind("sound_background_tempo", F_SoundBackgroundTempo);
    Function_Bind("sound_global_volume", F_SoundGlobalVolume);
    Function_Bind("sound_set_search_directory", F_SoundSetSearchDirectory);
    Function_Bind("sound_effect_set", F_SoundNoEffect<1, false>);
    Function_Bind("sound_effect_chorus", F_SoundNoEffect<7, false>);
    Function_Bind("sound_effect_compressor", F_SoundNoEffect<6, false>);
    Function_Bind("sound_effect_echo", F_SoundNoEffect<5, false>);
    Function_Bind("sound_effect_flanger", F_SoundNoEffect<7, false>);
    Function_Bind("sound_effect_gargle", F_SoundNoEffect<2, false>);
    Function_Bind("sound_effect_equalizer", F_SoundNoEffect<3, false>);
    Function_Bind("sound_effect_reverb", F_SoundNoEffect<4, false>);
    // The position setter keeps guard A and prepares the sound's entry. The three setters after it
    // pass true and do neither.
    Function_Bind("sound_3d_set_sound_position", F_SoundNoEffect<3, false>);
    Function_Bind("sound_3d_set_sound_velocity", F_SoundNoEffect<3, true>);
    Function_Bind("sound_3d_set_sound_distance", F_SoundNoEffect<2, true>);
    Function_Bind("sound_3d_set_sound_cone", F_SoundNoEffect<6, true>);
    Function_Bind("cd_init", F_Action<CD_Init>);
    // The truth values of the CD queries go through the number form too, where true becomes 1.0
    // and false 0.0.
    Function_Bind("cd_present", F_Number<bool, CD_IsPresent>);
    Function_Bind("cd_number", F_Number<int32_t, CD_GetTrackCount>);
    Function_Bind("cd_playing", F_Number<bool, CD_IsPlaying>);
    Function_Bind("cd_paused", F_Number<bool, CD_IsPaused>);
    Function_Bind("cd_track", F_Number<int32_t, CD_GetTrack>);
    Function_Bind("cd_length", F_Number<int32_t, CD_GetLength>);
    // This is the one CD query here that takes an argument, the track, so it uses the id form
    // although the value is no sound id.
    Function_Bind("cd_track_length", F_IdNumber<int32_t, CD_GetTrackLength>);
    Function_Bind("cd_position", F_Number<int32_t, CD_GetPosition>);
    Function_Bind("cd_track_position", F_Number<int32_t, CD_GetTrackPosition>);
    Function_Bind("cd_play", F_CdPlay);
    Function_Bind("cd_stop", F_Action<CD_Stop>);
    Function_Bind("cd_pause", F_Action<CD_Pause>);
    Function_Bind("cd_resume", F_Action<CD_Resume>);
    Function_Bind("cd_set_position", F_IdAction<CD_SetPosition>);
    Function_Bind("cd_set_track_position", F_IdAction<CD_SetTrackPosition>);
    Function_Bind("cd_open_door", F_Action<CD_OpenDoor>);
    Function_Bind("cd_close_door", F_Action<CD_CloseDoor>);
    Function_Bind("MCI_command", F_MciCommand);
}
