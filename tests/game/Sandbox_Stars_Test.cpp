// The sandbox star sums of the embedded game: the stars kept per level and
// per ship in a zone's sandbox file, added up for one level or the whole zone.
#include <gtest/gtest.h>

#include <tuple>

#include "data/Ini_Main.h"
#include "data/Save_Area.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/GameFixture.h"
#include "support/TempFolder.h"
#include "world/Instance_Class.h"

namespace {

class SandboxStars : public EmbeddedGame {
protected:
    void SetUp() override
    {
        EmbeddedGame::SetUp();
        SaveArea_SetFolder(folder.Join("save"));
        RValue_SetString(Access_Global(gv::sandbox_file), "alpha_sandbox3");
        const double counts[] = {0, 4, 4, 5, 3};
        for (int32_t zone = 0; zone < 5; ++zone) Access_SetItemReal(Access_Global(gv::levelcount), zone, counts[zone]);
        Access_SetGlobalReal(gv::zone, 1);
        // Zone 1: ships 3 and 21 on level 2, ship 2 (never counted) on every
        // level, ship 9 on level 4 and on level 5, which lies past the zone's
        // four levels.
        Ini_Open("alpha_sandbox31");
        for (const auto& [section, key, value] :
             {std::tuple{"2", "3", 3.0}, {"2", "21", 1.0}, {"1", "2", 3.0}, {"2", "2", 3.0}, {"4", "9", 2.0},
              {"5", "9", 3.0}})
            Ini_WriteReal(section, key, value);
        Ini_Close();
    }
    void TearDown() override
    {
        delete self;
        SaveArea_SetFolder("");
        EmbeddedGame::TearDown();
    }

    double Call(CompiledScriptFn script, double argument)
    {
        GameTemp value, result;
        RValue_SetReal(&value, argument);
        RValue* args[] = {&value};
        script(self, self, &result, 1, args);
        return Game_ToReal(&result);
    }

    TempFolder folder{"sandbox_stars"};
    CInstance* self = new CInstance(100001, 0);
};

} // namespace

TEST_F(SandboxStars, LevelAndZoneSumsCountTheTwelveShipsOfTheTable)
{
    const std::tuple<const char*, CompiledScriptFn, double, double> cases[] = {
        {"level 2: ships 3 and 21", fsl_Script_scr_sandbox_stars_level, 2, 4},
        {"level 1: only ship 2, which never counts", fsl_Script_scr_sandbox_stars_level, 1, 0},
        {"level 3: no entries", fsl_Script_scr_sandbox_stars_level, 3, 0},
        {"zone 1: its four levels, level 5 not among them", fsl_Script_scr_sandbox_stars_zone, 1, 6},
        {"zone 0: no levels", fsl_Script_scr_sandbox_stars_zone, 0, 0},
        {"zone 2: no file", fsl_Script_scr_sandbox_stars_zone, 2, 0},
    };
    for (const auto& [what, script, argument, stars] : cases) EXPECT_EQ(Call(script, argument), stars) << what;
    // The caller's table holds the thirteen ships, ship 2 last.
    EXPECT_EQ(Access_ItemReal(Access_Var(self, iv::Aship), 12), 21);
    EXPECT_EQ(Access_ItemReal(Access_Var(self, iv::Aship), 13), 2);
}
