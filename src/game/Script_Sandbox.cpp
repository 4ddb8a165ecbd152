// Sandbox stars and ships: compiled scripts of the game. The star sums add up
// the sandbox stars file of a zone (one section per level, one entry per
// ship) for one level or the whole zone; sandbox_ships lays out the ship
// choice of the selected level.
#include <string>

#include "data/Ini_Main.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Menu_Common.h"
#include "game/Menu_Modes.h"
#include "game/Ship_Common.h"

namespace {

// The ships offered, in row order; the ninth (ship 2) is listed but never shown.
constexpr double kSandboxShips[] = {3, 6, 5, 7, 8, 15, 16, 21, 2};
// Two rows of four previews from (64, 368), 320 across and 416 down; each
// star row 32 right of and 304 below its preview.
// The ships whose stars count, in table order; the thirteenth (ship 2) is
// listed but never counted.
constexpr double kCountedShips[] = {3, 4, 5, 6, 7, 8, 9, 12, 13, 15, 16, 21, 2};
constexpr int32_t kCounted = 12;
constexpr double kLeft = 64, kTop = 368, kAcross = 320, kDown = 416, kStarDx = 32, kStarDy = 304;

// Aship[1..13] of the caller = the counted ships' table.
void FillCountedShips(CInstance* self)
{
    RValue* table = Access_Var(self, iv::Aship);
    for (int32_t k = 0; k < 13; ++k) Access_SetItemReal(table, k + 1, kCountedShips[k]);
}

// ini_open(global sandbox_file + string(zone)).
void OpenSandboxFile(CInstance* self, CInstance* other, RValue* zone)
{
    const std::string name = Access_String(self, other, Access_Global(gv::sandbox_file)) + Access_String(self, other, zone);
    Ini_Open(name.c_str());
}

// c += the stars of the level's section for the counted ships, k walking the table from 1.
void AddLevelStars(CInstance* self, CInstance* other, RValue* level)
{
    const std::string section = Access_String(self, other, level);
    Access_SetReal(self, iv::k, 1);
    for (int32_t n = 0; n < kCounted; ++n) {
        RValue* ship = Access_Item(Access_Var(self, iv::Aship), Game_RealToInt32(Access_Real(self, iv::k)));
        const std::string key = ship != nullptr ? Access_String(self, other, ship) : std::string();
        Game_AddInPlace(Access_Var(self, iv::c), Ini_ReadReal(section.c_str(), key.c_str(), 0));
        Game_AddInPlace(Access_Var(self, iv::k), 1);
    }
}

double CloseWithSum(CInstance* self, CInstance* other)
{
    Access_Call(self, other, bf::ini_close, {});
    return Access_Real(self, iv::c);
}

} // namespace

RValue* fsl_Script_scr_sandbox_stars_level(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_scr_sandbox_stars_level");
    Game_ScriptResultInit(result);
    FillCountedShips(self);
    Access_Assign(Access_Var(self, iv::l), Game_Arg(argc, args, 0));
    Access_SetReal(self, iv::c, 0);
    frame.SetLine(2);
    OpenSandboxFile(self, other, Access_Global(gv::zone));
    frame.SetLine(3);
    AddLevelStars(self, other, Access_Var(self, iv::l));
    frame.SetLine(4);
    RValue_SetReal(result, CloseWithSum(self, other));
    return result;
}

RValue* fsl_Script_scr_sandbox_stars_zone(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_scr_sandbox_stars_zone");
    Game_ScriptResultInit(result);
    FillCountedShips(self);
    Access_SetReal(self, iv::c, 0);
    Access_SetReal(self, iv::i, 1);
    Access_SetReal(self, iv::k, 1);
    RValue* zone = Game_Arg(argc, args, 0);
    RValue* count = Access_Item(Access_Global(gv::levelcount), Game_ToInt32(zone));
    if (count != nullptr) Access_Assign(Access_Var(self, iv::l), count);
    frame.SetLine(2);
    OpenSandboxFile(self, other, zone);
    frame.SetLine(3);
    const int32_t levels = Game_RepeatCount(Access_Var(self, iv::l));
    for (int32_t n = 0; n < levels; ++n) {
        AddLevelStars(self, other, Access_Var(self, iv::i));
        Game_AddInPlace(Access_Var(self, iv::i), 1);
    }
    frame.SetLine(4);
    RValue_SetReal(result, CloseWithSum(self, other));
    return result;
}

RValue* fsl_Script_sandbox_ships(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_sandbox_ships");
    Game_ScriptResultInit(result);
    Menu_DestroyAll(self, other, {Obj::obj_ship_preview_sandbox, Obj::obj_star_sandbox});
    frame.SetLine(4);
    // The selected ship is never the level's own.
    RValue* ship = Access_Global(gv::ship);
    RValue* own = Access_Cell(Access_Global(gv::levelData), Game_ToInt32(Access_Global(gv::level)), 1);
    if (own != nullptr && Game_Equal(ship, own)) {
        RValue_SetString(ship, "3");
        GameTemp three;
        RValue_SetString(&three, "3");
        if (Access_SameText(own, &three)) RValue_SetString(ship, "6");
    }
    frame.SetLine(7);
    RValue* table = Access_Var(self, iv::Aship);
    for (int32_t k = 0; k < 9; ++k) Access_SetItemReal(table, k + 1, kSandboxShips[k]);
    Access_SetReal(self, iv::i, 0);
    Access_SetReal(self, iv::j, 0);
    Access_SetReal(self, iv::k, 1);
    for (int32_t row = 0; row < 2; ++row) {
        for (int32_t column = 0; column < 4; ++column) {
            frame.SetLine(12);
            const double x = Access_Real(self, iv::i) * kAcross + kLeft, y = Access_Real(self, iv::j) * kDown + kTop;
            const double shipNumber = Access_ItemReal(table, Game_RealToInt32(Access_Real(self, iv::k)));
            if (CInstance* preview = Ship_Create(x, y, Obj::obj_ship_preview_sandbox))
                Access_SetBuiltin(preview, bv::image_index, shipNumber);
            frame.SetLine(14);
            if (!Menu_IsLevelShip(self, other, shipNumber))
                if (CInstance* star = Ship_Create(x + kStarDx, y + kStarDy, Obj::obj_star_sandbox))
                    Access_SetReal(star, iv::ship, shipNumber);
            Game_AddInPlace(Access_Var(self, iv::k), 1);
            Game_AddInPlace(Access_Var(self, iv::i), 1);
        }
        Access_SetReal(self, iv::i, 0);
        Game_AddInPlace(Access_Var(self, iv::j), 1);
    }
    return result;
}
