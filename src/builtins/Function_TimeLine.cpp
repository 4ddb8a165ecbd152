// The script and time-line resource builtins: existence, names and texts of
// scripts; adding, deleting and editing time lines and their moments.
#include <cstdint>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Class.h"
#include "code/Script_Main.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "world/TimeLine_Class.h"
#include "world/TimeLine_Main.h"

namespace {

// Wraps the arguments in a fresh BuiltinArgs for each read, so a handler can ask for one argument
// by its index from 0 without keeping a wrapper of its own.
int32_t ArgInt(int argc, RValue* argv, int index)
{
    return VVGetInt32(BuiltinArgs(argc, argv), index);
}

void F_ScriptExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, Script_Exists(ArgInt(argc, argv, 0)) ? 1.0 : 0.0);
}

void F_ScriptGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetString(&result, Script_GetName(ArgInt(argc, argv, 0)));
}

void F_ScriptGetText(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    // An unknown script and a script without a text both end in the empty string, so the caller
    // gets a string in either case and cannot tell the two apart.
    CScript* script = Script_Get(ArgInt(argc, argv, 0));
    const char* text = script != nullptr ? CScript_GetText(script) : nullptr;
    RValue_SetString(&result, text != nullptr ? text : "");
}

void F_TimeLineExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetReal(&result, TimeLine_Exists(ArgInt(argc, argv, 0)) ? 1.0 : 0.0);
}

void F_TimeLineGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_SetString(&result, TimeLine_GetName(ArgInt(argc, argv, 0)));
}

void F_TimeLineAdd(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, TimeLine_Add());
}

void F_TimeLineDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const bool deleted = TimeLine_Delete(ArgInt(argc, argv, 0));
    // A failed delete does two things: it reports the runtime error and then still sets the result
    // to 0, so a script that goes on after the report can test the answer.
    if (!deleted) Error_ReportRuntime("Trying to delete non-existing timeline.", false);
    RValue_SetReal(&result, deleted ? 1.0 : 0.0);
}

// timeline_moment_clear(ind, step)
void F_TimeLineMomentClear(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    // An unknown time line is skipped silently, unlike in timeline_delete; the step is read from
    // argument 1 only once the time line has been found.
    if (CTimeLine* timeLine = TimeLine_Get(ArgInt(argc, argv, 0))) timeLine->DeleteMoment(ArgInt(argc, argv, 1));
}

void F_TimeLineClear(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    if (CTimeLine* timeLine = TimeLine_Get(ArgInt(argc, argv, 0))) timeLine->Clear();
}

void F_TimeLineSize(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const CTimeLine* timeLine = TimeLine_Get(ArgInt(argc, argv, 0));
    // The -1 marks an unknown time line and keeps it apart from a known one that has no moments.
    RValue_SetReal(&result, timeLine != nullptr ? timeLine->GetMomentCount() : -1);
}

void F_TimeLineMaxMoment(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const CTimeLine* timeLine = TimeLine_Get(ArgInt(argc, argv, 0));
    // Takes the last moment as the latest one, which holds because moments are kept in step order:
    // with three moments it asks for the time at index 2. An unknown time line gives -1.
    RValue_SetReal(&result, timeLine != nullptr ? timeLine->GetMomentTime(timeLine->GetMomentCount() - 1) : -1);
}

void F_TimeLineMomentAdd(RValue&, CInstance*, CInstance*, int, RValue*)
{
    // The name stays bound so that a call to it still finds a function, but the arguments are
    // ignored and no moment is added; timeline_moment_add_script is the builtin that does the
    // work.
    g_pDebugConsole->Output("timeline_moment_add :: deprecated function\n");
}

// timeline_moment_add_script(ind, step, script): replaces the script of the
// moment at that step, or adds a moment in step order.
void F_TimeLineMomentAddScript(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    CTimeLine* timeLine = TimeLine_Get(ArgInt(argc, argv, 0));
    if (timeLine == nullptr) return;
    const int32_t step = ArgInt(argc, argv, 1);
    const int32_t script = ArgInt(argc, argv, 2);
    // FindMoment gives a negative number when no moment sits at the step. Testing it first keeps
    // one moment per step here: adding at step 30 twice changes the script of the first moment
    // instead of adding a second.
    if (timeLine->FindMoment(step) >= 0) timeLine->SetMomentScript(step, script);
    else timeLine->AddMomentScript(step, script);
}

} // namespace

// Ties each script-visible name to its handler; a handler above can be reached by scripts only
// through its row here.
void Function_TimeLine_Register()
{
    Function_Bind("script_exists", F_ScriptExists);
    Function_Bind("script_get_name", F_ScriptGetName);
    Function_Bind("script_get_text", F_ScriptGetText);
    // Shares its handler with timeline_get_name below, so a change to F_TimeLineGetName alters
    // both names.
    Function_Bind("timeline_name", F_TimeLineGetName);
    Function_Bind("timeline_exists", F_TimeLineExists);
    Function_Bind("timeline_get_name", F_TimeLineGetName);
    Function_Bind("timeline_add", F_TimeLineAdd);
    Function_Bind("timeline_delete", F_TimeLineDelete);
    Function_Bind("timeline_moment_clear", F_TimeLineMomentClear);
    Function_Bind("timeline_clear", F_TimeLineClear);
    Function_Bind("timeline_moment_add", F_TimeLineMomentAdd);
    Function_Bind("timeline_moment_add_script", F_TimeLineMomentAddScript);
    Function_Bind("timeline_size", F_TimeLineSize);
    Function_Bind("timeline_max_moment", F_TimeLineMaxMoment);
}
