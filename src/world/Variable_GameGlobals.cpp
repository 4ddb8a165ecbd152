/*
 * Backs the built-in global variables of the game language with getters and setters and registers
 * them by name. A getter writes its answer into `result`; a setter takes the assigned value, as a
 * number or, where a string or array matters, as the RValue itself. Game state lives in globals,
 * while input, folders and the clock come through the hooks of g_GlobalVariableServices, with a
 * fallback for a null hook. Nothing here is reachable by name until the two register functions at
 * the end have run.
 */
#include "world/Variable_GameGlobals.h"


#include <cstdio>
#include <cstdint>
#include <ctime>
#include <string>

#include "code/Code_Error.h"
#include "code/GameData_Info.h"
#include "code/Variable_BuiltIn.h"
#include "draw/Font_Main.h"
#include "foundation/Console.h"
#include "foundation/Game_State.h"
#include "foundation/RValue.h"
#include "foundation/RefArray.h"
#include "foundation/RefString.h"
#include "foundation/Timing.h"
#include "foundation/Utf8.h"
#include "foundation/VM_Context.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_System.h"
#include "world/Event_Perform.h"
#include "world/Instance_Commands.h"
#include "world/Room_Main.h"
#include "world/Variable_GlobalsCommon.h"

// A null hook means that the service is not there, so each use below tests the pointer before
// calling it.
GlobalVariableServices g_GlobalVariableServices;

namespace {
// Event numbers under EVENT_OTHER, sent by the two functions below.
constexpr int32_t kEventNoMoreLives = 6;
constexpr int32_t kEventNoMoreHealth = 9;
} // namespace

// Running out (from above 0 to 0 or below) tells every instance once.
void Game_SetLives(int32_t lives)
{
    // The old count decides whether the event is due: 3 to -1 sends it, 0 to -1 does not. The new
    // count is stored before the event goes out, so handlers already read it, and a handler that
    // sets 0 again finds the previous count at or below 0 and starts no second round.
    const int32_t previous = g_Lives;
    g_Lives = lives;
    if (previous > 0 && g_Lives <= 0) Event_PerformOnAll(EVENT_OTHER, kEventNoMoreLives);
}

void Game_SetHealth(double health)
{
    // The same crossing test as for lives, but on a fraction: going from 1 to 0.5 is still above 0
    // and sends nothing.
    const double previous = g_Health;
    g_Health = health;
    if (previous > 0 && g_Health <= 0) Event_PerformOnAll(EVENT_OTHER, kEventNoMoreHealth);
}

namespace {

using globals::Rounded;
using globals::ToFlag;

// One slot for each of the registered names argument0 to argument15; Set_argument uses it as the
// bound of its index.
constexpr int32_t kArgumentSlots = 16;
constexpr int32_t kKeyCount = 256;
// Counted in decoded characters, not in bytes.
constexpr int kTypedTextLimit = 1024;

// A hook's answer, 0 when the service is not there.
int32_t Ask(int32_t (*hook)())
{
    return hook != nullptr ? hook() : 0;
}

// ---------------------------------------------------------------------------
// Arguments of the running call

GLOBAL_GETTER(Get_argument_relative)
{
    RValue_SetReal(result, g_ArgumentRelative ? 1.0 : 0.0);
    return true;
}

// The running call's argument n, null when the call has no such argument.
RValue* Argument(int32_t n)
{
    // The bound is what the caller passed, not kArgumentSlots, so with three arguments n may be 0
    // to 2. The pointer goes straight into the running call's list and must not be kept beyond the
    // call.
    if (Script_CurrentArgs == nullptr || n < 0 || n >= Script_CurrentArgCount) return nullptr;
    return &Script_CurrentArgs[n];
}

// For the plain name `argument` the array index picks the argument itself, so argument[2] is the
// third one passed.
GLOBAL_GETTER(Get_argument)
{
    RValue* argument = Argument(arrayIndex);
    if (argument == nullptr) {
        // The read still answers true after the report, with the result emptied, so the caller is
        // never left with an old value in it.
        Error_ReportRuntime("illegal access of argument, argument is not provided to script", true);
        RValue_Release(result);
        return true;
    }
    RValue_Assign(result, argument);
    return true;
}

// The argument list holds only what the caller passed: a write to an
// argument it does not hold is refused rather than written past its end.
bool Set_argument(VVObjectBase*, int32_t arrayIndex, RValue* value)
{
    // An index outside 0 to 15 counts as 0. With three arguments passed, a write to argument[16]
    // therefore lands in argument0, while a write to argument[5] finds no argument and is refused.
    const int32_t n = arrayIndex < 0 || arrayIndex >= kArgumentSlots ? 0 : arrayIndex;
    RValue* argument = Argument(n);
    if (argument == nullptr) return false;
    RValue_Assign(argument, value);
    return true;
}

// The registered function is given an array index but not the name it was called by, so each
// argumentK name needs an instance of its own with the number built in. Here the index picks an
// element inside the argument: argument2[5] is element 5 of the third argument. An argument that
// was not passed reads as undefined without the error that Get_argument reports.
template <int32_t K>
bool Get_argumentK(VVObjectBase*, int32_t arrayIndex, RValue* result)
{
    RValue* argument = Argument(K);
    if (argument == nullptr) {
        RValue_Release(result);
        return true;
    }
    RValue_GetIndexed(result, argument, arrayIndex);
    return true;
}

// Writes an element of argument K, or the argument as a whole, as RValue_SetIndexed decides from
// the index. An argument the caller did not pass is refused with false, as in Set_argument.
template <int32_t K>
bool Set_argumentK(VVObjectBase*, int32_t arrayIndex, RValue* value)
{
    RValue* argument = Argument(K);
    if (argument == nullptr) return false;
    RValue_SetIndexed(argument, value, arrayIndex);
    return true;
}

GLOBAL_GETTER(Get_argument_count)
{
    // With no argument list the answer is 0, whatever the count variable holds.
    RValue_SetReal(result, Script_CurrentArgs != nullptr ? Script_CurrentArgCount : 0);
    return true;
}

// ---------------------------------------------------------------------------
// Fixed values

GLOBAL_GETTER(Get_debug_mode)
{
    // The header bit says that debugging is off, so it is turned round here. Only the lowest bit
    // counts: 0 and 2 both read as 1.0, 1 and 3 as 0.0.
    RValue_SetReal(result, (g_GameDataHeader.debugOff & 1) == 0 ? 1.0 : 0.0);
    return true;
}

// The old value is released before its fields are overwritten; otherwise a string or array it held
// would keep a reference that nobody gives back. After that the three fields are set by hand to
// make a pointer value.
void SetPointer(RValue* result, void* pointer)
{
    RValue_Release(result);
    result->ptr = pointer;
    result->flags = 0;
    result->kind = VALUE_PTR;
}

GLOBAL_GETTER(Get_pointer_invalid)
{
    // All bits set, which keeps the invalid pointer distinct from the null one below.
    SetPointer(result, reinterpret_cast<void*>(~uintptr_t(0)));
    return true;
}

GLOBAL_GETTER(Get_pointer_null)
{
    SetPointer(result, nullptr);
    return true;
}

GLOBAL_GETTER(Get_undefined)
{
    // A released value is an undefined one; the argument getters rely on this too.
    RValue_Release(result);
    return true;
}

// Shared by the variables that are fixed at 0, transition_steps and secure_mode.
GLOBAL_GETTER(Get_zero)
{
    RValue_SetReal(result, 0.0);
    return true;
}

// ---------------------------------------------------------------------------
// Rooms and the game state

GLOBAL_GETTER(Get_room)
{
    RValue_SetReal(result, g_CurrentRoomIndex);
    return true;
}

GLOBAL_SETTER(Set_room)
{
    // The assignment goes out as a request for a room change; it is not stored here in
    // g_CurrentRoomIndex, the value that Get_room reads.
    Room_RequestGoto(Rounded(value));
    return true;
}

GLOBAL_GETTER(Get_room_first)
{
    RValue_SetReal(result, Room_First());
    return true;
}

GLOBAL_GETTER(Get_room_last)
{
    RValue_SetReal(result, Room_Last());
    return true;
}

GLOBAL_GETTER(Get_transition_kind)
{
    RValue_SetReal(result, g_TransitionKind);
    return true;
}

// Room transitions are not drawn: the kind is always turned back to 0.
GLOBAL_SETTER(Set_transition_kind)
{
    g_TransitionKind = Rounded(value);
    g_pDebugConsole->Output("BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn "
                            "SV_TransitionKind() .");
    g_pDebugConsole->Output("\n");
    g_TransitionKind = 0;
    return true;
}

// Answers true, so a write to transition_steps is accepted and dropped while Get_zero goes on
// reading 0.
GLOBAL_SETTER(Set_nothing)
{
    return true;
}

// Makes the getter and setter of a plain global. `convert` turns the assigned number into what the
// global holds: Rounded for whole numbers, ToFlag for switches. The getter goes through double, so
// a flag reads as 1 or 0. Use it only where a write has no side effect.
#define GAME_STATE(name, global, convert)                                              \
    GLOBAL_GETTER(Get_##name)                                                          \
    {                                                                                  \
        RValue_SetReal(result, double(global));                                        \
        return true;                                                                   \
    }                                                                                  \
    GLOBAL_SETTER(Set_##name)                                                          \
    {                                                                                  \
        global = convert(value);                                                       \
        return true;                                                                   \
    }

GAME_STATE(score, g_Score, Rounded)
GAME_STATE(cursor_sprite, g_CursorSprite, Rounded)
GAME_STATE(show_lives, g_ShowLives, ToFlag)
GAME_STATE(show_health, g_ShowHealth, ToFlag)

GLOBAL_GETTER(Get_show_score)
{
    RValue_SetReal(result, g_ShowScore ? 1.0 : 0.0);
    return true;
}

// Not a GAME_STATE pair, because a write also raises two flags: that show_score was set at all,
// and that the caption changed. Both are raised even when the new value equals the old.
GLOBAL_SETTER(Set_show_score)
{
    g_ShowScore = ToFlag(value);
    g_ShowScoreSet = true;
    g_CaptionChanged = true;
    return true;
}

GLOBAL_GETTER(Get_lives)
{
    RValue_SetReal(result, g_Lives);
    return true;
}

// Goes through Game_SetLives; storing into g_Lives directly would skip the event for running out.
GLOBAL_SETTER(Set_lives)
{
    Game_SetLives(Rounded(value));
    return true;
}

GLOBAL_GETTER(Get_health)
{
    RValue_SetReal(result, g_Health);
    return true;
}

// Health is passed on unrounded, unlike lives: assigning 0.4 leaves health above 0, while the same
// value rounds lives to 0 and counts as running out.
GLOBAL_SETTER(Set_health)
{
    Game_SetHealth(value);
    return true;
}

// ---------------------------------------------------------------------------
// The game data and the folders

GLOBAL_GETTER(Get_game_id)
{
    RValue_SetReal(result, g_GameDataHeader.gameId);
    return true;
}

GLOBAL_GETTER(Get_game_guid)
{
    RValue_SetString(result, "");
    return true;
}

GLOBAL_GETTER(Get_game_display_name)
{
    RValue_SetString(result, g_GameDataHeader.displayName.c_str());
    return true;
}

GLOBAL_GETTER(Get_game_project_name)
{
    RValue_SetString(result, g_GameDataHeader.projectName.c_str());
    return true;
}

// A folder ends in a separator: a backslash is added when it does not.
void SetFolder(RValue* result, std::string folder)
{
    // The empty test has to come first, since back() on an empty string is undefined; an empty
    // folder comes out as a lone backslash. Either kind of slash counts as an ending, so "saves/"
    // stays as it is and "saves" becomes "saves\".
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '\\';
    RValue_SetString(result, folder.c_str());
}

// The path up to and including its last slash or, with none, its last
// backslash; empty when there is none or it is the path's first character.
std::string FolderOf(const std::string& path)
{
    // A forward slash wins wherever it stands: "/opt/game/data" gives "/opt/game/", and "a/b\c"
    // gives "a/". In "/data" the slash is at 0, so the answer is empty.
    size_t separator = path.rfind('/');
    if (separator == std::string::npos) separator = path.rfind('\\');
    if (separator == std::string::npos || separator == 0) return std::string();
    return path.substr(0, separator + 1);
}

GLOBAL_GETTER(Get_game_save_id)
{
    // A hook that is not there and a hook that answers null both end as an empty prefix. The
    // second test is needed because a std::string must not be built from a null pointer.
    const char* prefix = g_GlobalVariableServices.savePrefix != nullptr ? g_GlobalVariableServices.savePrefix() : "";
    SetFolder(result, prefix != nullptr ? prefix : "");
    return true;
}

// The folder of a path that a service gives, empty without the service.
std::string FolderFrom(const char* (*path)())
{
    // Takes the hook itself rather than its answer, so one place handles both the null hook and
    // the null text.
    const char* text = path != nullptr ? path() : nullptr;
    return FolderOf(text != nullptr ? text : "");
}

GLOBAL_GETTER(Get_working_directory)
{
    // FolderFrom gives either a path that already ends in a separator or nothing, so SetFolder
    // adds its backslash here only in the empty case.
    SetFolder(result, FolderFrom(g_GlobalVariableServices.gameFilePath));
    return true;
}

// Always ending in a slash so the path stays usable.
GLOBAL_GETTER(Get_temp_directory)
{
    SetFolder(result, Platform_GetTempFolder());
    return true;
}

GLOBAL_GETTER(Get_program_directory)
{
    SetFolder(result, FolderFrom(g_GlobalVariableServices.exePath));
    return true;
}

// ---------------------------------------------------------------------------
// Input

#define INPUT_GETTER(name, hook)                                                       \
    GLOBAL_GETTER(Get_##name)                                                          \
    {                                                                                  \
        RValue_SetReal(result, Ask(g_GlobalVariableServices.hook));                    \
        return true;                                                                   \
    }

// The rounded value goes to the service when it lies in [low, high].
#define INPUT_SETTER(name, hook, low, high)                                            \
    GLOBAL_SETTER(Set_##name)                                                          \
    {                                                                                  \
        const int32_t n = Rounded(value);                                              \
        if (n >= (low) && n <= (high) && g_GlobalVariableServices.hook != nullptr)     \
            g_GlobalVariableServices.hook(n);                                          \
        return true;                                                                   \
    }

// The input variables, each tied to its hook. A write outside the range is dropped without an
// error: the mouse buttons take 1 to 3, so writing 0 does not clear them, and keyboard_key takes 0
// to 255. keyboard_lastkey has the full range of int32_t and thus passes on whatever Rounded
// gives.
INPUT_GETTER(mouse_x, mouseRoomX)
INPUT_GETTER(mouse_y, mouseRoomY)
INPUT_GETTER(mouse_button, mouseButton)
INPUT_SETTER(mouse_button, setMouseButton, 1, 3)
INPUT_GETTER(mouse_lastbutton, mouseLastButton)
INPUT_SETTER(mouse_lastbutton, setMouseLastButton, 1, 3)
INPUT_GETTER(keyboard_key, keyHeld)
INPUT_SETTER(keyboard_key, setKeyHeld, 0, kKeyCount - 1)
INPUT_GETTER(keyboard_lastkey, lastKey)
INPUT_SETTER(keyboard_lastkey, setLastKey, INT32_MIN, INT32_MAX)

GLOBAL_GETTER(Get_keyboard_lastchar)
{
    // A 16-bit character needs at most three bytes in UTF-8 (0x20AC becomes E2 82 AC), and the
    // zeroed fourth byte ends the string. Character 0 leaves the text empty.
    char text[4] = {};
    const uint16_t character = g_GlobalVariableServices.lastChar != nullptr ? g_GlobalVariableServices.lastChar() : 0;
    if (character != 0) {
        char* cursor = text;
        Utf8_EncodeChar(cursor, character);
    }
    RValue_SetString(result, text);
    return true;
}

// Null means that the value is not a string; a string record without text answers "" instead. The
// setters below depend on that difference.
const char* StringText(const RValue* value)
{
    if (RValue_Kind(value) != VALUE_STRING || value->pRefString == nullptr) return nullptr;
    return value->pRefString->text != nullptr ? value->pRefString->text : "";
}

bool Set_keyboard_lastchar(VVObjectBase*, int32_t, RValue* value)
{
    const char* text = StringText(value);
    if (text != nullptr && g_GlobalVariableServices.setLastChar != nullptr) {
        // The first character of the text, whole (not its first UTF-8 byte).
        const char* cursor = text;
        // An empty string is sent on as character 0, which Get_keyboard_lastchar reads back as an
        // empty text. A value that is not a string never gets here and changes nothing.
        const uint16_t character = *text == '\0' ? 0 : Utf8_DecodeChar(cursor);
        g_GlobalVariableServices.setLastChar(character);
    }
    return true;
}

GLOBAL_GETTER(Get_keyboard_string)
{
    const char* text = g_GlobalVariableServices.typedText != nullptr ? g_GlobalVariableServices.typedText() : nullptr;
    RValue_SetString(result, text != nullptr ? text : "");
    return true;
}

// The typed text keeps its first 1024 characters.
bool Set_keyboard_string(VVObjectBase*, int32_t, RValue* value)
{
    // Without the service the write is accepted and dropped.
    if (g_GlobalVariableServices.setTypedText == nullptr) return true;
    const char* text = StringText(value);
    // A value that is not a string clears the typed text, where keyboard_lastchar would leave its
    // character alone.
    if (text == nullptr) {
        g_GlobalVariableServices.setTypedText("");
        return true;
    }
    const char* cursor = text;
    // Decoding moves the cursor a whole character at a time, so the cut falls between characters
    // and never inside one. A text of 2000 two-byte characters is cut after 1024 of them, at byte
    // 2048.
    for (int kept = 0; kept < kTypedTextLimit && *cursor != '\0'; ++kept) Utf8_DecodeChar(cursor);
    const std::string typed(text, cursor);
    g_GlobalVariableServices.setTypedText(typed.c_str());
    return true;
}

// ---------------------------------------------------------------------------
// Captions and the error text: shared text records

void ReadRecord(RValue* result, RefString* record)
{
    // A null record reads as an empty text.
    if (record != nullptr)
        RValue_SetStringFromRecord(result, record);
    else
        RValue_SetString(result, "");
}

// A string takes the value's record; any other value leaves the text as it is.
void WriteRecord(RefString*& record, const RValue* value)
{
    if (RValue_Kind(value) != VALUE_STRING || value->pRefString == nullptr) return;
    // The new record gains its reference before the old one loses its own. When a caption is
    // assigned to itself both are the same record, and releasing first could free it while it is
    // still needed.
    RefString_Inc(value->pRefString);
    RefString_Release(record);
    record = value->pRefString;
}

// Makes the pair for a text held as a counted record. The setter takes the RValue rather than a
// number because it needs the value's record, and `record` must name a global pointer, since
// WriteRecord replaces it through a reference.
#define SHARED_TEXT(name, record)                                                      \
    GLOBAL_GETTER(Get_##name)                                                          \
    {                                                                                  \
        ReadRecord(result, record);                                                    \
        return true;                                                                   \
    }                                                                                  \
    bool Set_##name(VVObjectBase*, int32_t, RValue* value)                             \
    {                                                                                  \
        WriteRecord(record, value);                                                    \
        return true;                                                                   \
    }

SHARED_TEXT(caption_score, g_CaptionScore)
SHARED_TEXT(caption_lives, g_CaptionLives)
SHARED_TEXT(caption_health, g_CaptionHealth)
SHARED_TEXT(error_last, g_pErrorLastText)

GLOBAL_GETTER(Get_error_occurred)
{
    RValue_SetReal(result, g_ErrorOccurred ? 1.0 : 0.0);
    return true;
}

GLOBAL_SETTER(Set_error_occurred)
{
    // From 0.5 upwards counts as true, so 1 sets the flag and 0.4 or a negative value clears it.
    // The text of error_last is not touched.
    g_ErrorOccurred = value >= 0.5;
    return true;
}

// ---------------------------------------------------------------------------
// Frame rates and the clock

INPUT_GETTER(fps, framesPerSecond)

GLOBAL_GETTER(Get_fps_real)
{
    RValue_SetReal(result, MeasuredFps);
    return true;
}

GLOBAL_GETTER(Get_current_time)
{
    // The division comes before the cast, so with an integer clock the fraction is dropped: 2999
    // reads as 2.
    RValue_SetReal(result, static_cast<double>(Timing_Time() / 1000));
    return true;
}

// The hook, when set, replaces the system clock entirely; otherwise the time is the system's local
// time. `now` starts zeroed, so fields that a hook does not fill read as 0.
std::tm DateNow()
{
    std::tm now{};
    if (g_GlobalVariableServices.dateNow != nullptr) {
        g_GlobalVariableServices.dateNow(now);
    } else {
        const std::time_t seconds = std::time(nullptr);
        localtime_r(&seconds, &now);
    }
    return now;
}

// `expression` is written in terms of the local `now`, so that name is part of the macro's
// contract. The clock is read anew for each variable; nothing is kept from one read to the next.
#define DATE_PART(name, expression)                                                    \
    GLOBAL_GETTER(Get_##name)                                                          \
    {                                                                                  \
        const std::tm now = DateNow();                                                 \
        RValue_SetReal(result, expression);                                            \
        return true;                                                                   \
    }

// The tm fields count the year from 1900 and the month from 0, hence the two corrections: tm_year
// 100 reads as 2000 and tm_mon 0 as 1. The weekday goes out as it is, with 0 for Sunday.
DATE_PART(current_year, now.tm_year + 1900)
DATE_PART(current_month, now.tm_mon + 1)
DATE_PART(current_day, now.tm_mday)
DATE_PART(current_weekday, now.tm_wday)
DATE_PART(current_hour, now.tm_hour)
DATE_PART(current_minute, now.tm_min)
DATE_PART(current_second, now.tm_sec)

// ---------------------------------------------------------------------------
// The event being performed and the rest

#define READ_GLOBAL(name, global)                                                      \
    GLOBAL_GETTER(Get_##name)                                                          \
    {                                                                                  \
        RValue_SetReal(result, double(global));                                        \
        return true;                                                                   \
    }

READ_GLOBAL(event_type, g_CurrentEventType)
READ_GLOBAL(event_number, g_CurrentEventNumber)
READ_GLOBAL(event_object, g_CurrentEventObject)
READ_GLOBAL(event_action, g_CurrentActionIndex)
READ_GLOBAL(application_surface, g_ApplicationSurface)
// The same setting as font_set_dynamic_texture_size: the fonts' atlas edge.
READ_GLOBAL(font_texture_page_size, Font_GetAtlasTextureSize())

bool Set_font_texture_page_size(VVObjectBase*, int32_t, RValue* value)
{
    // The size is kept by the font module, where the getter reads it as well, so no copy here can
    // fall out of step. BuiltinArgs lets the assigned value be read as the first argument of a
    // builtin.
    Font_SetAtlasTextureSize(VVGetInt32(BuiltinArgs(value), 0));
    return true;
}

// ---------------------------------------------------------------------------
// The platform

constexpr int32_t kOsType = 0;  // the game's desktop controls expect the value 0
constexpr int32_t kNoDevice = -1;
constexpr int32_t kNoBrowser = -1;

// READ_GLOBAL evaluates its second part at each read, so a constant or a call such as
// Platform_GetOsVersion() serves as well as a global.
READ_GLOBAL(os_type, kOsType)
READ_GLOBAL(os_device, kNoDevice)
READ_GLOBAL(os_version, Platform_GetOsVersion())
READ_GLOBAL(os_browser, kNoBrowser)
INPUT_GETTER(browser_width, browserWidth)
INPUT_GETTER(browser_height, browserHeight)

}  // namespace

// Ties each name to its functions; a null setter marks a variable with no setter of its own. A new
// variable needs its line here or in the platform list below, since defining the getter alone does
// not make it known.
void Variable_RegisterGlobalBuiltins()
{
    Variable_BuiltInAdd("argument_relative", Get_argument_relative, nullptr);
    Variable_BuiltInAdd("argument", Get_argument, Set_argument);
    // The number in the template must match the one in the name, as nothing else links the two.
    // These sixteen lines belong with kArgumentSlots.
    Variable_BuiltInAdd("argument0", Get_argumentK<0>, Set_argumentK<0>);
    Variable_BuiltInAdd("argument1", Get_argumentK<1>, Set_argumentK<1>);
    Variable_BuiltInAdd("argument2", Get_argumentK<2>, Set_argumentK<2>);
    Variable_BuiltInAdd("argument3", Get_argumentK<3>, Set_argumentK<3>);
    Variable_BuiltInAdd("argument4", Get_argumentK<4>, Set_argumentK<4>);
    Variable_BuiltInAdd("argument5", Get_argumentK<5>, Set_argumentK<5>);
    Variable_BuiltInAdd("argument6", Get_argumentK<6>, Set_argumentK<6>);
    Variable_BuiltInAdd("argument7", Get_argumentK<7>, Set_argumentK<7>);
    Variable_BuiltInAdd("argument8", Get_argumentK<8>, Set_argumentK<8>);
    Variable_BuiltInAdd("argument9", Get_argumentK<9>, Set_argumentK<9>);
    Variable_BuiltInAdd("argument10", Get_argumentK<10>, Set_argumentK<10>);
    Variable_BuiltInAdd("argument11", Get_argumentK<11>, Set_argumentK<11>);
    Variable_BuiltInAdd("argument12", Get_argumentK<12>, Set_argumentK<12>);
    Variable_BuiltInAdd("argument13", Get_argumentK<13>, Set_argumentK<13>);
    Variable_BuiltInAdd("argument14", Get_argumentK<14>, Set_argumentK<14>);
    Variable_BuiltInAdd("argument15", Get_argumentK<15>, Set_argumentK<15>);
    Variable_BuiltInAdd("argument_count", Get_argument_count, nullptr);
    Variable_BuiltInAdd("debug_mode", Get_debug_mode, nullptr);
    Variable_BuiltInAdd("pointer_invalid", Get_pointer_invalid, nullptr);
    Variable_BuiltInAdd("pointer_null", Get_pointer_null, nullptr);
    Variable_BuiltInAdd("undefined", Get_undefined, nullptr);
    Variable_BuiltInAdd("room", Get_room, Set_room);
    Variable_BuiltInAdd("room_first", Get_room_first, nullptr);
    Variable_BuiltInAdd("room_last", Get_room_last, nullptr);
    Variable_BuiltInAdd("transition_kind", Get_transition_kind, Set_transition_kind);
    // Has a setter that ignores the value, unlike secure_mode below, which shares the getter but
    // is registered without one.
    Variable_BuiltInAdd("transition_steps", Get_zero, Set_nothing);
    Variable_BuiltInAdd("score", Get_score, Set_score);
    Variable_BuiltInAdd("lives", Get_lives, Set_lives);
    Variable_BuiltInAdd("health", Get_health, Set_health);
    Variable_BuiltInAdd("game_id", Get_game_id, nullptr);
    Variable_BuiltInAdd("game_guid", Get_game_guid, nullptr);
    Variable_BuiltInAdd("game_display_name", Get_game_display_name, nullptr);
    Variable_BuiltInAdd("game_project_name", Get_game_project_name, nullptr);
    Variable_BuiltInAdd("game_save_id", Get_game_save_id, nullptr);
    Variable_BuiltInAdd("working_directory", Get_working_directory, nullptr);
    Variable_BuiltInAdd("temp_directory", Get_temp_directory, nullptr);
    Variable_BuiltInAdd("program_directory", Get_program_directory, nullptr);
    // The room variables are registered by their own function, called from here, so a caller of
    // this function need not do it.
    Variable_RegisterRoomBuiltins();
    Variable_BuiltInAdd("mouse_x", Get_mouse_x, nullptr);
    Variable_BuiltInAdd("mouse_y", Get_mouse_y, nullptr);
    Variable_BuiltInAdd("mouse_button", Get_mouse_button, Set_mouse_button);
    Variable_BuiltInAdd("mouse_lastbutton", Get_mouse_lastbutton, Set_mouse_lastbutton);
    Variable_BuiltInAdd("keyboard_key", Get_keyboard_key, Set_keyboard_key);
    Variable_BuiltInAdd("keyboard_lastkey", Get_keyboard_lastkey, Set_keyboard_lastkey);
    Variable_BuiltInAdd("keyboard_lastchar", Get_keyboard_lastchar, Set_keyboard_lastchar);
    Variable_BuiltInAdd("keyboard_string", Get_keyboard_string, Set_keyboard_string);
    Variable_BuiltInAdd("cursor_sprite", Get_cursor_sprite, Set_cursor_sprite);
    Variable_BuiltInAdd("show_score", Get_show_score, Set_show_score);
    Variable_BuiltInAdd("show_lives", Get_show_lives, Set_show_lives);
    Variable_BuiltInAdd("show_health", Get_show_health, Set_show_health);
    Variable_BuiltInAdd("caption_score", Get_caption_score, Set_caption_score);
    Variable_BuiltInAdd("caption_lives", Get_caption_lives, Set_caption_lives);
    Variable_BuiltInAdd("caption_health", Get_caption_health, Set_caption_health);
    // The two rates have different sources: fps asks the framesPerSecond hook and is 0 without it,
    // while fps_real reads the MeasuredFps global.
    Variable_BuiltInAdd("fps", Get_fps, nullptr);
    Variable_BuiltInAdd("fps_real", Get_fps_real, nullptr);
    Variable_BuiltInAdd("current_time", Get_current_time, nullptr);
    Variable_BuiltInAdd("current_year", Get_current_year, nullptr);
    Variable_BuiltInAdd("current_month", Get_current_month, nullptr);
    Variable_BuiltInAdd("current_day", Get_current_day, nullptr);
    Variable_BuiltInAdd("current_weekday", Get_current_weekday, nullptr);
    Variable_BuiltInAdd("current_hour", Get_current_hour, nullptr);
    Variable_BuiltInAdd("current_minute", Get_current_minute, nullptr);
    Variable_BuiltInAdd("current_second", Get_current_second, nullptr);
    Variable_BuiltInAdd("event_type", Get_event_type, nullptr);
    Variable_BuiltInAdd("event_number", Get_event_number, nullptr);
    Variable_BuiltInAdd("event_object", Get_event_object, nullptr);
    Variable_BuiltInAdd("event_action", Get_event_action, nullptr);
    Variable_BuiltInAdd("secure_mode", Get_zero, nullptr);
    // Flag and text are separate variables, each with a setter, so a game that wants to reset both
    // has to write both.
    Variable_BuiltInAdd("error_occurred", Get_error_occurred, Set_error_occurred);
    Variable_BuiltInAdd("error_last", Get_error_last, Set_error_last);
    Variable_BuiltInAdd("application_surface", Get_application_surface, nullptr);
    Variable_BuiltInAdd("font_texture_page_size", Get_font_texture_page_size, Set_font_texture_page_size);
}

// A list of its own that the function above does not call, so it must be run as well for these
// names to exist. None of them has a setter. The browser sizes come from hooks and read 0 without
// them.
void Variable_RegisterPlatformBuiltins()
{
    Variable_BuiltInAdd("os_type", Get_os_type, nullptr);
    Variable_BuiltInAdd("os_device", Get_os_device, nullptr);
    Variable_BuiltInAdd("os_version", Get_os_version, nullptr);
    Variable_BuiltInAdd("os_browser", Get_os_browser, nullptr);
    Variable_BuiltInAdd("browser_width", Get_browser_width, nullptr);
    Variable_BuiltInAdd("browser_height", Get_browser_height, nullptr);
}
