// The audio engine's builtins: thin readers of their arguments over the
// engine's operations, which give the neutral values with "-noaudio".
#include "audio/Audio_Main.h"
#include "audio/Function_Forms.h"
#include "code/Code_Function.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"

namespace {

using namespace audio_forms;

// audio_play_sound(sound, priority, loop)
void F_AudioPlaySound(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The loop argument is passed on as an integer, not turned into a bool here. Priority comes
    // before it, the other way round from the two builtins below.
    SetReal(result, Audio_PlaySound(VVGetInt32(args, 0), VVGetFloat(args, 1), VVGetInt32(args, 2)));
}

// audio_play_sound_on(emitter, sound, loop, priority)
void F_AudioPlaySoundOn(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The emitter comes first and the sound second, and loop precedes priority. All are plain
    // numbers, so a swapped pair would still compile.
    SetReal(result, Audio_PlaySoundOn(VVGetInt32(args, 0), VVGetInt32(args, 1), VVGetInt32(args, 2),
                                      VVGetFloat(args, 3)));
}

// audio_play_sound_at(sound, x, y, z, falloff_ref, falloff_max, falloff_factor, loop, priority)
void F_AudioPlaySoundAt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // Arguments 1 to 3 are the position and 4 to 6 the falloff. Loop is read as an integer at 7,
    // between real values on both sides.
    SetReal(result, Audio_PlaySoundAt(VVGetInt32(a, 0), VVGetFloat(a, 1), VVGetFloat(a, 2), VVGetFloat(a, 3),
                                      VVGetFloat(a, 4), VVGetFloat(a, 5), VVGetFloat(a, 6), VVGetInt32(a, 7),
                                      VVGetFloat(a, 8)));
}

// Setters of an id and a real value.
template <void (*Op)(int32_t, float)>
void F_IdReal(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // The operation is a template argument, so each one gets a function of its own with the
    // signature Function_Bind takes. The result is left as it came, since a setter has no answer.
    const BuiltinArgs args(argc, argv);
    Op(VVGetInt32(args, 0), VVGetFloat(args, 1));
}

// Setters of an id and a listener mask.
template <void (*Op)(int32_t, uint32_t)>
void F_IdMask(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Kept apart from F_IdReal because a float holds only 24 bits exactly: the mask 16777217 would
    // arrive as 16777216 and lose its lowest bit.
    Op(VVGetInt32(args, 0), VVGetUint32(args, 1));
}

// Emitter and listener setters of an index and three values (coordinates, falloff).
template <void (*Op)(int32_t, float, float, float)>
void F_Vector(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The index is argument 0 and the values follow from 1. F_ListenerVector reads its values from
    // 0, so the two forms cannot stand in for each other.
    Op(VVGetInt32(a, 0), VVGetFloat(a, 1), VVGetFloat(a, 2), VVGetFloat(a, 3));
}

// The older listener setters of three coordinates for listener 0.
template <void (*Op)(int32_t, float, float, float)>
void F_ListenerVector(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // These builtins take no index, so everything sits one place earlier than in F_Vector, and the
    // same operations serve both forms.
    Op(0, VVGetFloat(a, 0), VVGetFloat(a, 1), VVGetFloat(a, 2));
}

// F_Action is bound to functions without parameters, so the false has to be fixed in a wrapper
// like this one.
void StopAllSoft()
{
    Audio_StopAll(false);
}

void F_AudioGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The answer is a string, which the number forms cannot carry, hence a function of its own.
    RValue_SetString(&result, Audio_GetName(VVGetInt32(args, 0)));
}

// audio_emitter_get_x and kin: one coordinate of the position or velocity.
template <bool Velocity, int Axis>
void F_EmitterCoordinate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // With the engine off the emitter is not looked up at all; the null then leads to the same
    // answer as an unknown id.
    const CAudioEmitter* emitter = Audio_EngineOn() ? Audio_GetEmitter(VVGetInt32(args, 0)) : nullptr;
    // Both template values are fixed at compile time: <true, 2> reads velocity[2], the z part. A
    // missing emitter gives 0, which a script cannot tell from a true coordinate of 0;
    // audio_emitter_exists can.
    SetReal(result, emitter == nullptr ? 0.0 : Velocity ? emitter->velocity[Axis] : emitter->position[Axis]);
}

void F_AudioListenerSetOrientation(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The listener index and then six numbers, passed on in the order the script gave them.
    Audio_SetListenerOrientation(VVGetInt32(a, 0), VVGetFloat(a, 1), VVGetFloat(a, 2), VVGetFloat(a, 3),
                                 VVGetFloat(a, 4), VVGetFloat(a, 5), VVGetFloat(a, 6));
}

void F_AudioListenerOrientation(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The older form without an index: the six numbers start at argument 0 and go to listener 0.
    Audio_SetListenerOrientation(0, VVGetFloat(a, 0), VVGetFloat(a, 1), VVGetFloat(a, 2), VVGetFloat(a, 3),
                                 VVGetFloat(a, 4), VVGetFloat(a, 5));
}

void F_AudioMasterGain(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Sets listener 0 only. audio_set_master_gain reaches the same operation through F_IdReal with
    // the listener as its first argument.
    Audio_SetMasterGain(0, VVGetFloat(args, 0));
}

void F_AudioSoundGain(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The third argument, an integer, is what keeps this builtin from using F_IdReal.
    Audio_SetGain(VVGetInt32(args, 0), VVGetFloat(args, 1), VVGetInt32(args, 2));
}

void F_AudioSetListenerMask(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The mask is the only argument here, so F_IdMask, which reads an id first, does not fit.
    Audio_SetListenerMask(VVGetUint32(args, 0));
}

// audio_create_sync_group(looping)
void F_AudioCreateSyncGroup(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Anything above zero counts as true: 1 and 0.5 loop, 0 and -1 do not.
    SetReal(result, Audio_CreateSyncGroup(VVGetFloat(args, 0) > 0.0f));
}

// audio_play_in_sync_group(group, sound, ...): the further arguments are not read.
void F_AudioPlayInSyncGroup(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The group comes before the sound. A sound that is unknown, uncompressed or in a group not
    // loaded is answered with -1.
    SetReal(result, Audio_PlayInSyncGroup(VVGetInt32(args, 0), VVGetInt32(args, 1)));
}

// audio_create_stream(file name)
void F_AudioCreateStream(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // A null name needs no test here, as Audio_CreateStream answers it with -1, the same value as
    // for a file it cannot find.
    SetReal(result, Audio_CreateStream(VVGetString(args, 0)));
}

// audio_create_buffer_sound(buffer, type, rate, offset, length, channels)
void F_AudioCreateBufferSound(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // All six are integers in the script's order, so the compiler cannot notice two that change
    // places.
    SetReal(result, Audio_CreateBufferSound(VVGetInt32(a, 0), VVGetInt32(a, 1), VVGetInt32(a, 2), VVGetInt32(a, 3),
                                            VVGetInt32(a, 4), VVGetInt32(a, 5)));
}

// audio_create_play_queue(type, rate, channels)
void F_AudioCreatePlayQueue(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The same type and rate pair as in audio_create_buffer_sound, but with no buffer, offset or
    // length: those come with each audio_queue_sound call.
    SetReal(result, Audio_CreatePlayQueue(VVGetInt32(a, 0), VVGetInt32(a, 1), VVGetInt32(a, 2)));
}

// audio_queue_sound(queue, buffer, offset, length)
void F_AudioQueueSound(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The queue comes first and the buffer second; offset and length belong to the buffer.
    SetReal(result, Audio_QueueSound(VVGetInt32(a, 0), VVGetInt32(a, 1), VVGetInt32(a, 2), VVGetInt32(a, 3)));
}

// audio_group_set_gain(group, gain, time in ms)
void F_AudioGroupSetGain(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs a(argc, argv);
    // The test stands here because three arguments fit none of the F_Audible forms below.
    if (!Audio_NoAudio()) AudioGroup_SetGain(VVGetInt32(a, 0), VVGetFloat(a, 1), VVGetInt32(a, 2));
}

void F_AudioGroupName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // With "-noaudio" the result is not written, so the script gets whatever value the caller had
    // put there.
    if (!Audio_NoAudio()) RValue_SetString(&result, AudioGroup_GetName(VVGetInt32(args, 0)));
}

// The builtins that skip their work with "-noaudio" themselves, where the
// operation they call does not.
template <typename T, T (*Op)(int32_t)>
void F_AudibleIdNumber(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    // The arguments go on untouched and F_IdNumber does the reading. With "-noaudio" neither the
    // operation runs nor the result is written, which is not the same as answering 0.
    if (!Audio_NoAudio()) F_IdNumber<T, Op>(result, self, other, argc, argv);
}

// The same gate for operations that answer nothing.
template <void (*Op)(int32_t)>
void F_AudibleIdAction(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    if (!Audio_NoAudio()) F_IdAction<Op>(result, self, other, argc, argv);
}

// The same gate for operations without arguments. It serves the recorder count, so with "-noaudio"
// the mixer is not asked for its devices.
template <typename T, T (*Op)()>
void F_AudibleNumber(RValue& result, CInstance* self, CInstance* other, int argc, RValue* argv)
{
    if (!Audio_NoAudio()) F_Number<T, Op>(result, self, other, argc, argv);
}

// audio_debug(enable)
void F_AudioDebug(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The same rule as for looping: only a value above zero turns it on. Audio_SetDebug replaces
    // the whole flag word, so either answer also ends the sync-group view.
    if (!Audio_NoAudio()) Audio_SetDebug(VVGetFloat(args, 0) > 0.0f);
}

// The music builtins of an older audio interface: a line each, nothing else.
template <const char* const* Name, bool Answers>
void F_Deprecated(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // With "-noaudio" there is neither the line nor a result, even where Answers is set.
    if (Audio_NoAudio()) return;
    g_pDebugConsole->Output("%s :: deprecated function\n", *Name);
    // Set for audio_music_is_playing alone; the other music builtins leave the result as it came.
    if (Answers) SetReal(result, 0.0);
}
// Named variables, because a string literal cannot be a template argument while the address of a
// variable at namespace scope can. F_Deprecated reads the name through that address.
const char* const kPlayMusic = "audio_play_music";
const char* const kStopMusic = "audio_stop_music";
const char* const kPauseMusic = "audio_pause_music";
const char* const kResumeMusic = "audio_resume_music";
const char* const kMusicIsPlaying = "audio_music_is_playing";
const char* const kMusicGain = "audio_music_gain";

} // namespace

// Ties each script name to its function. The strings are what scripts call, so a changed one
// breaks them without any compile error, while a form that does not match its operation's
// signature is refused by the compiler.
void Function_Audio_Register()
{
    // The older names write to listener 0 through the same operations as
    // audio_listener_set_position and its kin further down.
    Function_Bind("audio_listener_position", F_ListenerVector<Audio_SetListenerPosition>);
    Function_Bind("audio_listener_velocity", F_ListenerVector<Audio_SetListenerVelocity>);
    Function_Bind("audio_listener_orientation", F_AudioListenerOrientation);
    Function_Bind("audio_emitter_position", F_Vector<Audio_SetEmitterPosition>);
    Function_Bind("audio_emitter_velocity", F_Vector<Audio_SetEmitterVelocity>);
    Function_Bind("audio_system", F_Number<int, Audio_IsNewSystem>);
    Function_Bind("audio_emitter_create", F_Number<int32_t, Audio_CreateEmitter>);
    Function_Bind("audio_emitter_free", F_IdAction<Audio_FreeEmitter>);
    Function_Bind("audio_play_sound", F_AudioPlaySound);
    Function_Bind("audio_play_sound_on", F_AudioPlaySoundOn);
    Function_Bind("audio_play_sound_at", F_AudioPlaySoundAt);
    // The one argument is a model and not an id; the form only needs an operation that takes a
    // single integer.
    Function_Bind("audio_falloff_set_model", F_IdAction<Audio_SetFalloffModel>);
    Function_Bind("audio_stop_sound", F_IdAction<Audio_StopSound>);
    Function_Bind("audio_pause_sound", F_IdAction<Audio_PauseSound>);
    Function_Bind("audio_resume_sound", F_IdAction<Audio_ResumeSound>);
    Function_Bind("audio_pause_all", F_Action<Audio_PauseAll>);
    Function_Bind("audio_resume_all", F_Action<Audio_ResumeAll>);
    Function_Bind("audio_is_playing", F_IdQuery<Audio_IsPlaying>);
    Function_Bind("audio_is_paused", F_IdQuery<Audio_IsPaused>);
    Function_Bind("audio_exists", F_IdQuery<Audio_Exists>);
    Function_Bind("audio_master_gain", F_AudioMasterGain);
    Function_Bind("audio_emitter_exists", F_IdQuery<Audio_EmitterExists>);
    Function_Bind("audio_get_type", F_IdNumber<int32_t, Audio_GetType>);
    Function_Bind("audio_emitter_gain", F_IdReal<Audio_SetEmitterGain>);
    Function_Bind("audio_emitter_pitch", F_IdReal<Audio_SetEmitterPitch>);
    Function_Bind("audio_emitter_falloff", F_Vector<Audio_SetEmitterFalloff>);
    // Here too the form's integer is no id but the number of channels.
    Function_Bind("audio_channel_num", F_IdAction<Audio_SetChannelCount>);
    Function_Bind("audio_sound_gain", F_AudioSoundGain);
    Function_Bind("audio_sound_pitch", F_IdReal<Audio_SetPitch>);
    // Bound through the wrapper, since Audio_StopAll itself takes an argument.
    Function_Bind("audio_stop_all", F_Action<StopAllSoft>);
    Function_Bind("audio_sound_length", F_IdNumber<float, Audio_GetSoundLength>);
    Function_Bind("audio_emitter_get_gain", F_IdNumber<float, Audio_GetEmitterGain>);
    Function_Bind("audio_emitter_get_pitch", F_IdNumber<float, Audio_GetEmitterPitch>);
    // Axis 0, 1 and 2 stand for x, y and z; false picks the position and true the velocity.
    Function_Bind("audio_emitter_get_x", F_EmitterCoordinate<false, 0>);
    Function_Bind("audio_emitter_get_y", F_EmitterCoordinate<false, 1>);
    Function_Bind("audio_emitter_get_z", F_EmitterCoordinate<false, 2>);
    Function_Bind("audio_emitter_get_vx", F_EmitterCoordinate<true, 0>);
    Function_Bind("audio_emitter_get_vy", F_EmitterCoordinate<true, 1>);
    Function_Bind("audio_emitter_get_vz", F_EmitterCoordinate<true, 2>);
    Function_Bind("audio_listener_set_position", F_Vector<Audio_SetListenerPosition>);
    Function_Bind("audio_listener_set_velocity", F_Vector<Audio_SetListenerVelocity>);
    Function_Bind("audio_listener_set_orientation", F_AudioListenerSetOrientation);
    Function_Bind("audio_listener_get_data", F_IdNumber<int32_t, Audio_GetListenerData>);
    Function_Bind("audio_set_master_gain", F_IdReal<Audio_SetMasterGain>);
    Function_Bind("audio_get_master_gain", F_IdNumber<float, Audio_GetMasterGain>);
    Function_Bind("audio_sound_get_gain", F_IdNumber<float, Audio_GetGain>);
    Function_Bind("audio_sound_get_pitch", F_IdNumber<float, Audio_GetPitch>);
    Function_Bind("audio_get_name", F_AudioGetName);
    Function_Bind("audio_sound_set_track_position", F_IdReal<Audio_SetTrackPos>);
    Function_Bind("audio_sound_get_track_position", F_IdNumber<float, Audio_GetTrackPos>);
    // Read as uint32_t, so a mask with its top bit set is not taken for a negative number.
    Function_Bind("audio_sound_get_listener_mask", F_IdNumber<uint32_t, Audio_GetVoiceListenerMask>);
    Function_Bind("audio_sound_set_listener_mask", F_IdMask<Audio_SetVoiceListenerMask>);
    Function_Bind("audio_emitter_get_listener_mask", F_IdNumber<uint32_t, Audio_GetEmitterListenerMask>);
    Function_Bind("audio_emitter_set_listener_mask", F_IdMask<Audio_SetEmitterListenerMask>);
    Function_Bind("audio_get_listener_mask", F_Number<uint32_t, Audio_GetListenerMask>);
    Function_Bind("audio_set_listener_mask", F_AudioSetListenerMask);
    Function_Bind("audio_get_listener_info", F_IdNumber<int32_t, Audio_GetListenerInfo>);
    Function_Bind("audio_get_listener_count", F_Number<int32_t, Audio_GetListenerCount>);
    Function_Bind("audio_create_sync_group", F_AudioCreateSyncGroup);
    Function_Bind("audio_destroy_sync_group", F_IdAction<Audio_DestroySyncGroup>);
    Function_Bind("audio_play_in_sync_group", F_AudioPlayInSyncGroup);
    Function_Bind("audio_start_sync_group", F_IdAction<Audio_StartSyncGroup>);
    Function_Bind("audio_pause_sync_group", F_IdAction<Audio_PauseSyncGroup>);
    Function_Bind("audio_resume_sync_group", F_IdAction<Audio_ResumeSyncGroup>);
    Function_Bind("audio_stop_sync_group", F_IdAction<Audio_StopSyncGroup>);
    Function_Bind("audio_sync_group_get_track_pos", F_IdNumber<float, Audio_GetSyncGroupTrackPos>);
    // Group -1 clears the overlay flags; any other number shows the sync-group view alone.
    Function_Bind("audio_sync_group_debug", F_IdAction<Audio_SetSyncGroupDebug>);
    Function_Bind("audio_sync_group_is_playing", F_IdQuery<Audio_IsSyncGroupPlaying>);
    Function_Bind("audio_create_stream", F_AudioCreateStream);
    // Needs no gate here: Audio_DestroyStream tests for "-noaudio" itself and answers -1.
    Function_Bind("audio_destroy_stream", F_IdNumber<int32_t, Audio_DestroyStream>);
    Function_Bind("audio_debug", F_AudioDebug);
    Function_Bind("audio_play_music", F_Deprecated<&kPlayMusic, false>);
    Function_Bind("audio_stop_music", F_Deprecated<&kStopMusic, false>);
    Function_Bind("audio_pause_music", F_Deprecated<&kPauseMusic, false>);
    Function_Bind("audio_resume_music", F_Deprecated<&kResumeMusic, false>);
    Function_Bind("audio_music_is_playing", F_Deprecated<&kMusicIsPlaying, true>);
    Function_Bind("audio_music_gain", F_Deprecated<&kMusicGain, false>);
    // From here on many operations go through the F_Audible forms. Binding one of them to the
    // plain form would let it run with "-noaudio".
    Function_Bind("audio_group_load", F_AudibleIdNumber<bool, AudioGroup_LoadFile>);
    Function_Bind("audio_group_unload", F_AudibleIdNumber<bool, AudioGroup_Unload>);
    Function_Bind("audio_group_is_loaded", F_AudibleIdNumber<bool, AudioGroup_IsLoaded>);
    Function_Bind("audio_group_load_progress", F_AudibleIdNumber<float, AudioGroups_GetLoadProgress>);
    Function_Bind("audio_group_name", F_AudioGroupName);
    Function_Bind("audio_group_stop_all", F_AudibleIdAction<AudioGroup_StopAll>);
    Function_Bind("audio_group_set_gain", F_AudioGroupSetGain);
    Function_Bind("audio_create_buffer_sound", F_AudioCreateBufferSound);
    Function_Bind("audio_free_buffer_sound", F_AudibleIdNumber<int32_t, Audio_FreeBufferSound>);
    Function_Bind("audio_create_play_queue", F_AudioCreatePlayQueue);
    Function_Bind("audio_free_play_queue", F_AudibleIdNumber<int32_t, Audio_FreePlayQueue>);
    Function_Bind("audio_queue_sound", F_AudioQueueSound);
    // The gate keeps a capture device from being opened with "-noaudio". The recorder list then
    // stays empty, which is why stopping can run without a gate and answer -1.
    Function_Bind("audio_start_recording", F_AudibleIdNumber<int32_t, Audio_StartRecording>);
    // Runs with "-noaudio" too: it answers that nothing records.
    Function_Bind("audio_stop_recording", F_IdNumber<int32_t, Audio_StopRecording>);
    // More than a query: this call fills the device list, so a script has to make it before
    // audio_get_recorder_info or audio_start_recording can accept an index.
    Function_Bind("audio_get_recorder_count", F_AudibleNumber<int32_t, Audio_GetRecorderCount>);
    Function_Bind("audio_get_recorder_info", F_AudibleIdNumber<int32_t, Audio_GetRecorderInfo>);
}
