// The star and medal grades of the embedded game: best times in the times
// file against the reference times of the level tables, and the stars kept
// per level in the stars file.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "data/Ini_Main.h"
#include "data/Save_Area.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/GameFixture.h"
#include "support/TempFolder.h"
#include "world/Instance_Class.h"

namespace {

class StarsAndMedals : public EmbeddedGame {
protected:
    void SetUp() override
    {
        EmbeddedGame::SetUp();
        SaveArea_SetFolder(folder.Join("save"));
        RValue_SetString(Access_Global(gv::normal_times_file), "alpha_times3");
        RValue_SetString(Access_Global(gv::normal_stars_file), "alpha_stars3");
        // The level counts the game sets at start, zones 0 to 4.
        const double counts[] = {4, 4, 4, 5, 3};
        for (int32_t zone = 0; zone < 5; ++zone) Access_SetItemReal(Access_Global(gv::levelcount), zone, counts[zone]);
        Access_SetGlobalReal(gv::zone, 1);
        Access_SetGlobalReal(gv::level, 5);
        loaded = debug.Text().size();
    }
    void TearDown() override
    {
        delete self;
        SaveArea_SetFolder("");
        EmbeddedGame::TearDown();
    }

    // A fresh file with [section] key=value entries.
    void Store(const char* file, std::initializer_list<std::tuple<const char*, const char*, double>> entries)
    {
        Ini_Open(file);
        for (const auto& [section, key, value] : entries) Ini_WriteReal(section, key, value);
        Ini_Close();
    }

    double Call(CompiledScriptFn script, std::initializer_list<double> reals = {})
    {
        GameTemp values[2];
        RValue* args[2] = {nullptr, nullptr};
        int32_t n = 0;
        for (double real : reals) {
            RValue_SetReal(&values[n], real);
            args[n] = &values[n];
            ++n;
        }
        GameTemp result;
        script(self, self, &result, n, args);
        return Game_ToReal(&result);
    }

    double StarsOf(double level)
    {
        Call(fsl_Script_scr_star, {level});
        return Access_Real(self, iv::index);
    }

    // What the debug console got after the load.
    std::string Said() { return debug.Text().substr(loaded); }

    size_t loaded = 0;
    TempFolder folder{"stars_and_medals"};
    CInstance* self = new CInstance(100001, 0);
};

} // namespace

// Beginner level 5 has a reference time of 13.619 s and level 1 of 75 s: three
// stars within 1.05 × the reference, two within 1.25 ×, one within 1.5 ×; a
// medal for factor f within f × the reference. Equal counts as within.
TEST_F(StarsAndMedals, ABestTimeGradesAgainstTheLevelsReferenceTime)
{
    const struct {
        double level;
        double best;  // < 0: no entry
        double stars;
        double medal;  // scr_medal(1)
    } cases[] = {
        {5, 10.0, 3, 1},         {5, 13.619, 3, 1},        {5, 13.62, 3, 0},
        {5, 14.29995, 3, 0},     {5, 14.30095, 2, 0},      {5, 17.02375, 2, 0},
        {5, 17.025, 1, 0},       {5, 20.4285, 1, 0},       {5, 20.43, 0, 0},
        {5, -1, 0, 0},           {1, 75, 3, 1},            {1, 112.6, 0, 0},
    };
    for (const auto& c : cases) {
        SaveArea_SetFolder(folder.Join("save" + std::to_string(&c - cases)));
        if (c.best >= 0) Store("alpha_times3", {{"1", c.level == 5 ? "5" : "1", c.best}});
        Access_SetGlobalReal(gv::level, c.level);
        const std::string label = "level " + std::to_string(c.level) + " best " + std::to_string(c.best);
        EXPECT_EQ(StarsOf(c.level), c.stars) << label;
        EXPECT_EQ(Call(fsl_Script_scr_medal, {1}), c.medal) << label;
    }
    EXPECT_EQ(Said(), "");
}

// A zone's totals: the stars file summed over the zone's levels, the levels
// with three stars, and the levels within a factor of their reference times.
TEST_F(StarsAndMedals, AZonesTotalsSumItsLevels)
{
    // Beginner levels 1 to 4: references 75, 85, 200, 40.
    Store("alpha_times3", {{"1", "1", 75}, {"1", "2", 90}, {"1", "3", 260}, {"1", "4", 80}, {"2", "1", 1}});
    Store("alpha_stars3", {{"1", "1", 3}, {"1", "2", 2}, {"1", "4", 1}, {"1", "5", 3}, {"2", "1", 3}});

    EXPECT_EQ(Call(fsl_Script_scr_stars_zone, {1}), 6) << "levels 1 to 4 only";
    EXPECT_EQ(Call(fsl_Script_scr_gold_stars), 1) << "level 1 (75 s), level 2 is 90 > 89.25";
    Access_SetGlobalReal(gv::zone, 2);
    EXPECT_EQ(Call(fsl_Script_scr_medal_stars, {1, 1.3}), 3) << "75, 90 and 260 are within 1.3 ×";
    EXPECT_EQ(Access_GlobalReal(gv::zone), 1) << "the zone of the medal count stays current";
    EXPECT_EQ(Call(fsl_Script_scr_medal_stars, {1, 1}), 1);
    EXPECT_EQ(Call(fsl_Script_scr_stars_zone, {2}), 3);
    EXPECT_EQ(Said(), "");
}

// A level the tables do not hold, or a zone without a level count, grades as
// nothing; the game goes on and the debug console says what was missing.
TEST_F(StarsAndMedals, AMissingTableRowGradesAsNothingAndIsSaid)
{
    Store("alpha_times3", {{"1", "40", 1}, {"7", "1", 1}});
    EXPECT_EQ(StarsOf(40), 0);
    EXPECT_NE(Said().find("scr_star: the level table of zone 1 has no row for level 40"), std::string::npos)
        << Said();
    Access_SetGlobalReal(gv::level, 40);
    EXPECT_EQ(Call(fsl_Script_scr_medal, {1}), 0);
    EXPECT_EQ(Call(fsl_Script_scr_stars_zone, {7}), 0);
    EXPECT_EQ(Call(fsl_Script_scr_medal_stars, {7, 1}), 0);
    const std::string said = Said();
    EXPECT_NE(said.find("scr_medal: the level table"), std::string::npos) << said;
    EXPECT_NE(said.find("scr_stars_zone: no level count for zone 7"), std::string::npos) << said;
    EXPECT_NE(said.find("scr_medal_stars: no level count for zone 7"), std::string::npos) << said;
}
