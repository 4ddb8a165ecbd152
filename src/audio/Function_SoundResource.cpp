// The resource builtins of sound assets: existence and names through the
// system the game uses (the audio engine or the legacy sound table), the
// legacy sounds' kind and preload flag, and the legacy table's run-time
// changes, which do nothing (and write no result) under the audio engine.
#include "audio/Audio_Main.h"
#include "audio/Sound_Legacy.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "foundation/RValue.h"

namespace {

bool EngineInUse()
{
    return Audio_IsNewSystem() != 0;
}

// sound_exists(ind)
void F_SoundExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    const bool exists = EngineInUse() ? Audio_Exists(index) : Sound_Get(index) != nullptr;
    RValue_SetReal(&result, exists ? 1.0 : 0.0);
}

// sound_name(ind), sound_get_name(ind)
void F_SoundGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    RValue_SetString(&result, EngineInUse() ? Audio_GetName(index) : Sound_GetName(index));
}

// sound_get_kind(ind): -1 without a legacy sound.
void F_SoundGetKind(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CSound* sound = Sound_Get(VVGetInt32(args, 0));
    RValue_SetReal(&result, sound != nullptr ? double(sound->kind) : -1.0);
}

// sound_get_preload(ind): 0 without a legacy sound.
void F_SoundGetPreload(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const CSound* sound = Sound_Get(VVGetInt32(args, 0));
    RValue_SetReal(&result, sound != nullptr && sound->preload ? 1.0 : 0.0);
}

// sound_discard(ind)
void F_SoundDiscard(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (EngineInUse()) return;
    const BuiltinArgs args(argc, argv);
    CSound_Discard(Sound_Get(VVGetInt32(args, 0)));
}

// sound_restore(ind)
void F_SoundRestore(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (EngineInUse()) return;
    const BuiltinArgs args(argc, argv);
    if (CSound* sound = Sound_Get(VVGetInt32(args, 0))) Sound_PrepareBackend(sound);
}

// sound_add(fname, kind, preload): the new index or -1.
void F_SoundAdd(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (EngineInUse()) return;
    const BuiltinArgs args(argc, argv);
    const char* name = VVGetString(args, 0);
    const int32_t kind = VVGetInt32(args, 1);
    const bool preload = VVGetBool(args, 2);
    RValue_SetReal(&result, Sound_Add(name, kind, preload));
}

// sound_replace(ind, fname, kind, preload)
void F_SoundReplace(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (EngineInUse()) return;
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    const char* name = VVGetString(args, 1);
    const int32_t kind = VVGetInt32(args, 2);
    const bool preload = VVGetBool(args, 3);
    RValue_SetReal(&result, Sound_Replace(index, name, kind, preload) ? 1.0 : 0.0);
}

// sound_delete(ind), audio_delete(ind)
void F_SoundDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (EngineInUse()) return;
    const BuiltinArgs args(argc, argv);
    const int32_t index = VVGetInt32(args, 0);
    if (Sound_Get(index) == nullptr) {
        Error_ReportRuntime("Trying to delete non-existing sound.", false);
        RValue_SetReal(&result, 0.0);
        return;
    }
    RValue_SetReal(&result, Sound_Delete(index) ? 1.0 : 0.0);
}

} // namespace

// Binds the sound-asset builtins of the "Resource.." table.
void Function_SoundResource_Register()
{
    Function_Bind("sound_exists", F_SoundExists);
    Function_Bind("sound_name", F_SoundGetName);
    Function_Bind("sound_get_name", F_SoundGetName);
    Function_Bind("sound_get_kind", F_SoundGetKind);
    Function_Bind("sound_get_preload", F_SoundGetPreload);
    Function_Bind("sound_discard", F_SoundDiscard);
    Function_Bind("sound_restore", F_SoundRestore);
    Function_Bind("sound_add", F_SoundAdd);
    Function_Bind("sound_replace", F_SoundReplace);
    Function_Bind("sound_delete", F_SoundDelete);
    Function_Bind("audio_delete", F_SoundDelete);
}
