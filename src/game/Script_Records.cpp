// The online-records client: compiled scripts of the game. The client's
// messages go out over the records socket (Online_Send); the server's are
// read by the bounds-checked reader and handed to the receive scripts, which
// keep the game's variables as they always did.
#include <string>

#include "builtins/Function_Misc.h"
#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "data/Ini_Main.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Online_Common.h"
#include "game/Records_Reader.h"
#include "game/Ship_Common.h"
#include "game/Start_Common.h"
#include "code/Variable_Target.h"

namespace {

constexpr const char* kSaveFile = "save";
constexpr const char* kFilterFile = "Filter_Words.txt";
constexpr int32_t kFilterLines = 729;
constexpr size_t kNameMax = 15;

void Say(const char* text)
{
    GameStringArg message(text);
    Debug_PrintMessage(message.Value());
}

// The message the script's self last received, read whole from the buffer
// the runner made for it (argument 0, else the instance's `buffer`). One
// larger than the protocol allows is refused unread (no id); `refused` says so.
RecordsMessage Received(CInstance* self, RValue* argument, bool* refused = nullptr)
{
    if (argument != nullptr && RValue_Kind(argument) != VALUE_UNDEFINED) Access_Assign(Access_Var(self, iv::buffer), argument);
    RecordsMessage message;
    const IBuffer* buffer = Buffer_FromIndex(Game_RealToInt32(Access_Real(self, iv::buffer)));
    if (buffer != nullptr) Records_ReadMessage(buffer->m_pData, size_t(buffer->m_size), message);
    if (refused != nullptr) *refused = buffer != nullptr && size_t(buffer->m_size) > kRecordsMessageMax;
    return message;
}

RValue* Global(int32_t slot)
{
    return Access_Global(slot);
}

// Two values the game compares: numbers within the epsilon, texts by bytes.
bool SameValue(const RValue* a, const RValue* b)
{
    if (RValue_Kind(b) == VALUE_REAL) return Access_Equals(a, b->val);
    return Access_SameText(a, b);
}

// The player's name as the save file holds it ("" when none).
void LoadName(CInstance* self, CInstance* other)
{
    Ini_Open(kSaveFile);
    GameStringArg section("name"), key("name"), none("");
    GameTemp name;
    Game_Call(self, other, &name, bf::ini_read_string, {section.Value(), key.Value(), none.Value()});
    Access_Assign(Global(gv::uname), &name);
    Ini_Close();
}

// The forbidden phrases of the filter file that occur in the name; the last
// one found names the reason.
bool HasPhrase(CInstance* self, CInstance* other, const std::string& name, std::string* reason)
{
    // Read where the game's files are read from: the game's own folder.
    GameTemp path, exists;
    RValue_SetString(&path, kFilterFile);
    Start_CallNamed(self, other, &exists, "file_exists", {&path});
    if (!Access_Equals(&exists.value, 1)) return false;
    GameTemp file;
    Game_Call(self, other, &file, bf::file_text_open_read, {&path});
    Access_Assign(Access_Var(self, iv::file), &file);
    bool found = false;
    for (int32_t i = 0; i < kFilterLines; ++i) {
        GameTemp text, ignored;
        Game_Call(self, other, &text, bf::file_text_read_string, {Access_Var(self, iv::file)});
        Access_Assign(Access_Var(self, iv::text), &text);
        const std::string phrase = Access_String(self, other, &text.value);
        if (!phrase.empty() && name.find(phrase) != std::string::npos) {
            found = true;
            *reason = "Cannot use the phrase \"" + phrase + "\" ";
        }
        Game_Call(self, other, &ignored, bf::file_text_readln, {Access_Var(self, iv::file)});
    }
    GameTemp ignored;
    Game_Call(self, other, &ignored, bf::file_text_close, {Access_Var(self, iv::file)});
    return found;
}

// The name checks in their order; the last failing one names the reason.
// "" when the name passes.
std::string NameProblem(CInstance* self, CInstance* other, const std::string& name)
{
    std::string reason;
    HasPhrase(self, other, name, &reason);
    if (name.empty()) reason = "Must use at least 1 character";
    if (!name.empty() && name[0] == ' ') reason = "Cannot start username with a space";
    if (name.size() > kNameMax) reason = "Your username cannot exceed 15 characters";
    if (!reason.empty()) return reason;
    // Letters, digits, white space and colons only: the game's regex extension
    // looks for any other character. Only its 0 lets the name pass: -1 (a
    // search that passed its bound) says nothing about the name.
    GameStringArg pattern("[^a-zA-Z\\d\\s:]");
    GameTemp ignored, found;
    Game_Call(self, other, &ignored, bf::regex_setinput, {Global(gv::uname)});
    Game_Call(self, other, &ignored, bf::regex_setexpression, {pattern.Value()});
    Game_Call(self, other, &found, bf::regex_search, {});
    if (!Access_Equals(&found.value, 0)) return "Cannot use special characters ";
    return {};
}

// Sends the message with the player's name first, then zone and level.
void SendNameZoneLevel(CInstance* self, CInstance* other, int32_t id)
{
    Online_Send(self, other, id,
                {{kRecordsText, Global(gv::uname)}, {kRecordsU8, Global(gv::zone)}, {kRecordsU8, Global(gv::level)}});
}

void SendHello(CInstance* self, CInstance* other, double newName)
{
    GameTemp flag;
    RValue_SetReal(&flag, newName);
    Online_Send(self, other, 101, {{kRecordsText, Global(gv::uname)}, {kRecordsU8, &flag}});
}

// The connection is given up: nothing more is sent or awaited.
void GoOffline(CInstance* self, CInstance* other)
{
    Access_Call(self, other, bf::network_destroy, {Access_GlobalReal(gv::socket)});
    Access_SetGlobalReal(gv::online, 0);
}

} // namespace

// scr_packet_client(buffer): one message of the records server, by its id.
RValue* fsl_Script_scr_packet_client(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_scr_packet_client");
    Game_ScriptResultInit(result);
    bool refused = false;
    const RecordsMessage message = Received(self, Game_Arg(argc, args, 0), &refused);
    if (refused) Say("Records message refused: larger than the protocol allows");
    frame.SetLine(1);
    Access_SetReal(self, iv::message_id, message.id);
    frame.SetLine(2);
    RValue* buffer = Access_Var(self, iv::buffer);
    GameTemp ignored;
    switch (message.id) {
    case kRecordsConnected: Game_CallScript(fsl_Script_scr_connected_c, self, other, &ignored, {buffer}); break;
    case kRecordsNameTaken: Game_CallScript(fsl_Script_scr_nametaken, self, other, &ignored, {buffer}); break;
    case kRecordsRecord: Game_CallScript(fsl_Script_scr_get_record, self, other, &ignored, {buffer}); break;
    case kRecordsBoard: Game_CallScript(fsl_Script_scr_get_board, self, other, &ignored, {buffer}); break;
    case kRecordsVersion: Game_CallScript(fsl_Script_scr_version_check, self, other, &ignored, {buffer}); break;
    default: break;
    }
    return result;
}

// The server's greeting: the player's name, from the save file or asked for.
RValue* fsl_Script_scr_connected_c(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_scr_connected_c");
    Game_ScriptResultInit(result);
    Ship_SetAlarm(self, 0, 0);
    frame.SetLine(1);
    Say("Name Check");
    Access_SetGlobalReal(gv::online, 1);
    frame.SetLine(2);
    LoadName(self, other);
    Access_SetReal(self, iv::newname, 0);
    frame.SetLine(3);
    if (Access_String(self, other, Global(gv::uname)).empty()) {
        Say("New User");
        GameTemp ignored;
        Game_CallScript(fsl_Script_create_name, self, other, &ignored);
        if (Access_String(self, other, Global(gv::uname)).empty()) {
            // The player left the prompt without a name: the game goes on
            // offline instead of asking for ever.
            GoOffline(self, other);
            Ship_SetAlarm(self, 0, 1);
            return result;
        }
        SendHello(self, other, 1);
    } else {
        frame.SetLine(4);
        SendHello(self, other, 0);
        GameTemp ignored;
        Game_CallScript(fsl_Script_version_check, self, other, &ignored);
    }
    frame.SetLine(5);
    Debug_PrintMessage(Global(gv::uname));
    return result;
}

// The server's verdict on a new name: taken (asked again) or now the player's.
RValue* fsl_Script_scr_nametaken(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_scr_nametaken");
    Game_ScriptResultInit(result);
    const RecordsMessage message = Received(self, Game_Arg(argc, args, 0));
    if (!message.hasValue) return result;
    Access_SetReal(self, iv::taken, message.value);
    frame.SetLine(1);
    if (message.value == 1) {
        Say("Name Taken");
        GameTemp ignored;
        Game_CallScript(fsl_Script_scr_connected_c, self, other, &ignored, {Access_Var(self, iv::buffer)});
    }
    frame.SetLine(2);
    if (Access_Equals(Access_Var(self, iv::taken), 0)) {
        Say("Name Not Taken");
        Ini_Open(kSaveFile);
        GameStringArg name("name"), friends("friends"), one("1");
        GameTemp ignored;
        Game_Call(self, other, &ignored, bf::ini_write_string, {name.Value(), name.Value(), Global(gv::uname)});
        Game_Call(self, other, &ignored, bf::ini_write_string, {friends.Value(), one.Value(), Global(gv::uname)});
        Ini_WriteReal("friends", "n", 1);
        Ini_Close();
        Access_SetGlobalReal(gv::online, 1);
        Ship_SetAlarm(self, 0, 1);
    }
    return result;
}

// A record asked for with get_record.
RValue* fsl_Script_scr_get_record(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_scr_get_record");
    Game_ScriptResultInit(result);
    const RecordsMessage message = Received(self, nullptr);
    if (!message.hasValue) return result;
    Access_SetReal(self, iv::gotrecord, message.value);
    frame.SetLine(1);
    const std::string text = std::string("Record: ") + Access_String(self, other, Access_Var(self, iv::gotrecord));
    Say(text.c_str());
    return result;
}

// A leaderboard: the board grid is made anew from the rows that arrived
// whole, best time first, and shown when it is the one last asked for.
RValue* fsl_Script_scr_get_board(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_scr_get_board");
    Game_ScriptResultInit(result);
    const RecordsMessage message = Received(self, nullptr);
    constexpr double kDsTypeGrid = 5;
    if (Access_Call(self, other, bf::ds_exists, {Access_GlobalReal(gv::board), kDsTypeGrid}) > 0.5)
        Access_Call(self, other, bf::ds_grid_destroy, {Access_GlobalReal(gv::board)});
    frame.SetLine(1);
    Access_SetReal(self, iv::count, double(message.rows.size()));
    frame.SetLine(2);
    GameTemp width, height, grid;
    RValue_SetReal(&width, 2);
    RValue_SetReal(&height, double(message.rows.size()));
    Start_CallNamed(self, other, &grid, "ds_grid_create", {&width, &height});
    Access_SetGlobalReal(gv::board, Game_ToReal(&grid.value));
    frame.SetLine(3);
    Access_SetReal(self, iv::i, 0);
    for (const RecordsBoardRow& row : message.rows) {
        GameTemp column, name, time, ignored;
        RValue_SetReal(&column, 0);
        RValue_SetString(&name, row.name.c_str());
        RValue_SetReal(&time, row.time);
        Game_Call(self, other, &ignored, bf::ds_grid_add, {Global(gv::board), &column, Access_Var(self, iv::i), &name});
        RValue_SetReal(&column, 1);
        Game_Call(self, other, &ignored, bf::ds_grid_add, {Global(gv::board), &column, Access_Var(self, iv::i), &time});
        Game_AddInPlace(Access_Var(self, iv::i), 1);
    }
    frame.SetLine(4);
    Access_Call(self, other, bf::ds_grid_sort, {Access_GlobalReal(gv::board), 1, 1});
    frame.SetLine(5);
    if (SameValue(Global(gv::board_last_zone), Global(gv::zone)) &&
        SameValue(Global(gv::board_last_level), Global(gv::level)))
        Access_SetGlobalReal(gv::board_loaded, 1);
    return result;
}

// The server's verdict on the game's version: refused, the game goes on offline.
RValue* fsl_Script_scr_version_check(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_scr_version_check");
    Game_ScriptResultInit(result);
    const RecordsMessage message = Received(self, Game_Arg(argc, args, 0));
    Access_SetReal(self, iv::mismatch, message.hasValue ? message.value : 0);
    frame.SetLine(1);
    Say("Version Check");
    if (Access_Equals(Access_Var(self, iv::mismatch), 1)) {
        frame.SetLine(2);
        GoOffline(self, other);
        Say("Version Mismatch");
    }
    frame.SetLine(3);
    Ship_SetAlarm(self, 0, 1);
    return result;
}

// Asks for a name until one passes the checks (or the player gives none).
RValue* fsl_Script_create_name(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_create_name");
    Game_ScriptResultInit(result);
    std::string reason;
    for (;;) {
        frame.SetLine(1);
        GameStringArg prompt(reason.empty() ? "Insert your username." : (reason + "try again.").c_str()), none("");
        GameTemp answer;
        Game_Call(self, other, &answer, bf::get_string, {prompt.Value(), none.Value()});
        Access_Assign(Global(gv::uname), &answer);
        const std::string name = Access_String(self, other, &answer.value);
        // No answer at all (the prompt was closed, or none can be shown):
        // asking again would hold the game for ever.
        if (name.empty()) break;
        frame.SetLine(2);
        reason = NameProblem(self, other, name);
        Access_SetReal(self, iv::name_ok, reason.empty() ? 0 : 1);
        RValue_SetString(Access_Var(self, iv::reason), reason.c_str());
        if (reason.empty()) break;
    }
    frame.SetLine(3);
    Access_SetReal(self, iv::newname, 1);
    return result;
}

// A new best time of the level, in Time Trial.
RValue* fsl_Script_send_record(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_send_record");
    Game_ScriptResultInit(result);
    Online_Send(self, other, 103,
                {{kRecordsU8, Global(gv::zone)}, {kRecordsU8, Global(gv::level)}, {kRecordsF64, Global(gv::timer)},
                 {kRecordsText, Global(gv::uname)}});
    return result;
}

// get_record(name): asks for a player's record of the level.
RValue* fsl_Script_get_record(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_get_record");
    Game_ScriptResultInit(result);
    Access_Assign(Access_Var(self, iv::name), Game_Arg(argc, args, 0));
    Online_Send(self, other, 104,
                {{kRecordsU8, Global(gv::zone)}, {kRecordsU8, Global(gv::level)},
                 {kRecordsText, Access_Var(self, iv::name)}});
    return result;
}

// The board of the selected zone and level: noted as the one asked for,
// shown from its top and not loaded yet; asked of the server when the game is
// online (offline the board keeps what the game put in it).
RValue* fsl_Script_get_board(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_get_board");
    Game_ScriptResultInit(result);
    Access_SetGlobalReal(gv::board_loaded, 0);
    RValue_Assign(Access_Global(gv::board_last_zone), Access_Global(gv::zone));
    RValue_Assign(Access_Global(gv::board_last_level), Access_Global(gv::level));
    Access_SetGlobalReal(gv::board_scroll, 0);
    frame.SetLine(1);
    if (Access_Equals(Access_Global(gv::online), 1))
        Online_Send(self, other, 105, {{kRecordsU8, Global(gv::zone)}, {kRecordsU8, Global(gv::level)}});
    return result;
}

// The level won: stars kept, the time in whole seconds and the mode.
RValue* fsl_Script_level_win(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_level_win");
    Game_ScriptResultInit(result);
    GameTemp stars;
    Variable_GetSlotFromTarget(Obj::obj_ship, iv::stars, ARRAY_INDEX_NONE, &stars);
    // Without a ship the stars are sent as 0.
    if (RValue_Kind(&stars.value) != VALUE_REAL) RValue_SetReal(&stars, 0);
    Online_Send(self, other, 106,
                {{kRecordsText, Global(gv::uname)}, {kRecordsU8, Global(gv::zone)}, {kRecordsU8, Global(gv::level)},
                 {kRecordsU8, &stars.value}, {kRecordsU32, Global(gv::timer)}, {kRecordsText, Global(gv::game_mode)}});
    return result;
}

RValue* fsl_Script_level_loss(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_level_loss");
    Game_ScriptResultInit(result);
    SendNameZoneLevel(self, other, 108);
    return result;
}

RValue* fsl_Script_level_start(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_level_start");
    Game_ScriptResultInit(result);
    Online_Send(self, other, 109,
                {{kRecordsText, Global(gv::uname)}, {kRecordsU8, Global(gv::zone)}, {kRecordsU8, Global(gv::level)},
                 {kRecordsText, Global(gv::game_mode)}});
    return result;
}

RValue* fsl_Script_level_quit(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_level_quit");
    Game_ScriptResultInit(result);
    SendNameZoneLevel(self, other, 110);
    return result;
}

// The game's version, for the server to accept or refuse.
RValue* fsl_Script_version_check(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_version_check");
    Game_ScriptResultInit(result);
    Online_Send(self, other, 111, {{kRecordsText, Global(gv::uname)}, {kRecordsText, Global(gv::version)}});
    return result;
}
