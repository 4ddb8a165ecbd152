// The level editor files: placing a wall where the placement cursor stands,
// and the level file "test" in the save area, written record by record and
// read back whole. A wall is "wall_128" when chosen for placing and "wall128"
// in the file.
#include <string>
#include <utility>
#include <vector>

#include "code/Game_LinkRecord.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Editor_Notice.h"
#include "game/Game_Code.h"
#include "game/Level_File.h"
#include "game/Ship_Common.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

constexpr const char* kLevelName = "test";
constexpr int32_t kNoticeSeconds = 6;

// A script's one string argument, when it is a string with exactly these bytes.
bool ArgumentIs(int argc, RValue** args, const char* text)
{
    GameTemp expected;
    RValue_SetString(&expected, text);
    return Access_SameText(Game_Arg(argc, args, 0), &expected);
}

// file_text_<builtin>(global.file) or (global.file, value).
void FileCall(CInstance* self, CInstance* other, int32_t builtin, RValue* value = nullptr)
{
    GameTemp ignored;
    if (value != nullptr)
        Game_Call(self, other, &ignored, builtin, {Access_Global(gv::file), value});
    else
        Game_Call(self, other, &ignored, builtin, {Access_Global(gv::file)});
}

void WriteLine(CInstance* self, CInstance* other, int32_t builtin, RValue* value)
{
    FileCall(self, other, builtin, value);
    FileCall(self, other, bf::file_text_writeln);
}

// What a load refused or left out, in the game's console and on the editor's
// screen for a few seconds; nothing when all went in.
void Tell(CInstance* self, const std::vector<std::string>& notes, bool refused)
{
    if (notes.empty()) return;
    std::vector<std::string> lines;
    for (const std::string& note : notes) {
        lines.push_back("Level \"" + std::string(kLevelName) + "\": " + note +
                        (refused ? "; nothing is loaded" : ""));
        DebugConsoleOutput("%s\n", lines.back().c_str());
    }
    EditorNotice_Show(std::move(lines), kNoticeSeconds * Game_RealToInt32(Access_Builtin(self, bv::room_speed)));
}

} // namespace

RValue* fsl_Script_editorPlace(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_editorPlace");
    Game_ScriptResultInit(result);
    Access_Assign(Access_Var(self, iv::object), Game_Arg(argc, args, 0));
    frame.SetLine(2);
    if (ArgumentIs(argc, args, "wall_128")) {
        GameTemp ignored;
        Game_CallScript(fsl_Script_wall_128_place, self, other, &ignored);
    }
    return result;
}

RValue* fsl_Script_wall_128_place(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_wall_128_place");
    Game_ScriptResultInit(result);
    if (!Access_Equals(Access_Global(gv::editor), 1)) return result;
    const double x = Access_BuiltinOf(Obj::obj_placement_preview, bv::x, 0);
    const double y = Access_BuiltinOf(Obj::obj_placement_preview, bv::y, 0);
    Ship_Create(x, y, Obj::obj_wall128);
    return result;
}

RValue* fsl_Script_SaveLevel(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_SaveLevel");
    Game_ScriptResultInit(result);
    RValue* name = Access_Global(gv::level_name);
    RValue_SetString(name, kLevelName);
    frame.SetLine(2);
    Game_Call(self, other, Access_Global(gv::file), bf::file_text_open_write, {name});
    frame.SetLine(3);
    WriteLine(self, other, bf::file_text_write_string, name);
    frame.SetLine(4);
    // Oldest wall first: the order in which loading makes them again, so that a
    // level saved, loaded and saved once more is the same file.
    std::vector<CInstance*> walls;
    Game_With(self, other, Obj::obj_wall128, [&] { walls.push_back(self); });
    for (auto wall = walls.rbegin(); wall != walls.rend(); ++wall) {
        GameTemp ignored;
        Game_CallScript(fsl_Script_wall_128_save, *wall, self, &ignored);
    }
    frame.SetLine(5);
    FileCall(self, other, bf::file_text_close);
    return result;
}

RValue* fsl_Script_wall_128_save(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_wall_128_save");
    Game_ScriptResultInit(result);
    GameTemp kind, x, y;
    RValue_SetString(&kind, "wall128");
    RValue_SetReal(&x, Access_Builtin(self, bv::x));
    RValue_SetReal(&y, Access_Builtin(self, bv::y));
    WriteLine(self, other, bf::file_text_write_string, &kind);
    frame.SetLine(2);
    WriteLine(self, other, bf::file_text_write_real, &x);
    frame.SetLine(3);
    WriteLine(self, other, bf::file_text_write_real, &y);
    return result;
}

// The file is read whole and checked before a wall is made: what it cannot
// place (a cut record, a position that is no number or lies far outside the
// room, walls past the limit) is left out, and the player is told.
RValue* fsl_Script_LoadLevel(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_LoadLevel");
    Game_ScriptResultInit(result);
    RValue_SetString(Access_Global(gv::level_name), kLevelName);
    frame.SetLine(2);
    size_t size = 0;
    const LoadSaveBlock block = LoadSave_ReadFound(kLevelName, &size);
    if (block == nullptr) {
        Tell(self, {"there is no level file to load"}, false);
        return result;
    }
    const double width = Run_Room != nullptr ? double(Run_Room->m_Width) : 0;
    const double height = Run_Room != nullptr ? double(Run_Room->m_Height) : 0;
    const LevelFileRead read = LevelFile_Read(reinterpret_cast<const char*>(block.get()), size, width, height);
    Tell(self, read.notes, read.refused);
    if (read.refused) return result;
    frame.SetLine(3);
    RValue_SetString(Access_Var(self, iv::name), read.name.c_str());
    for (const LevelWall& wall : read.walls) {
        frame.SetLine(4);
        RValue_SetString(Access_Var(self, iv::object), "wall128");
        Access_SetReal(self, iv::lx, wall.x);
        Access_SetReal(self, iv::ly, wall.y);
        Ship_Create(wall.x, wall.y, Obj::obj_wall128);
    }
    return result;
}

// The record's kind: only "wall128" reads a wall. LoadLevel reads the records
// itself; the selector and the wall reader stay for callers of the table.
RValue* fsl_Script_LoadLevelSelector(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_LoadLevelSelector");
    Game_ScriptResultInit(result);
    Access_Assign(Access_Var(self, iv::object), Game_Arg(argc, args, 0));
    frame.SetLine(2);
    if (ArgumentIs(argc, args, "wall128")) {
        GameTemp ignored;
        Game_CallScript(fsl_Script_wall128_load, self, other, &ignored);
    }
    return result;
}

RValue* fsl_Script_wall128_load(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_wall128_load");
    Game_ScriptResultInit(result);
    Game_Call(self, other, Access_Var(self, iv::lx), bf::file_text_read_real, {Access_Global(gv::file)});
    FileCall(self, other, bf::file_text_readln);
    frame.SetLine(2);
    Game_Call(self, other, Access_Var(self, iv::ly), bf::file_text_read_real, {Access_Global(gv::file)});
    FileCall(self, other, bf::file_text_readln);
    frame.SetLine(3);
    Ship_Create(Access_Real(self, iv::lx), Access_Real(self, iv::ly), Obj::obj_wall128);
    return result;
}
