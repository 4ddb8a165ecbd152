// Stars and medals: the grades of a zone's levels from the player's best times
// (the times file) against the levels' reference times, and the stars kept
// per level (the stars file). Each script reads its ini file within the call
// and rebuilds the level table before it reads a reference time.
#include <string>

#include "data/Ini_Main.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Level_Table.h"
#include "game/Ship_Common.h"

namespace {

// The grades of scr_star: three stars within 1.05 × the reference time, two
// within 1.25 ×, one within 1.5 ×.
constexpr double kStarFactors[] = {1.05, 1.25, 1.5};

// A best time read from the open ini file: section string(zone), key string(level).
double ReadTime(CInstance* self, CInstance* other, RValue* zone, RValue* level, double missing)
{
    // The ini file must already be open, since only a section and a key are passed on. The value
    // need not be a time: scr_stars_zone reads star counts through the same layout. A level
    // without an entry yields missing, so each caller picks a default that suits its own test or
    // sum.
    const std::string section = Access_String(self, other, zone);
    const std::string key = Access_String(self, other, level);
    return Ini_ReadReal(section.c_str(), key.c_str(), missing);
}

// n = global levelcount[zone]; 0 (and said) when the zone has none.
void TakeLevelCount(CInstance* self, const char* who, RValue* zone)
{
    // n belongs to the instance and outlives the call, so without the else branch a zone with no
    // count would be walked with the number left by an earlier script.
    if (RValue* count = Level_Count(who, zone))
        RValue_Assign(Access_Var(self, iv::n), count);
    else
        Access_SetReal(self, iv::n, 0);
}

// Repeat n times over the levels of a zone: i counts from 1; the body gets i.
template <typename Body>
void EachLevel(CInstance* self, RValue* count, Body&& body)
{
    // The count is taken once, before the first pass, so a body that changes n does not alter the
    // number of passes.
    const int32_t n = Game_RepeatCount(count);
    for (int32_t k = 0; k < n; ++k) {
        // i is stepped before the body runs, so callers must set it to 0 first: with a count of 3
        // the body sees 1, 2 and 3. The body gets the instance's own i, not a copy.
        Game_AddInPlace(Access_Var(self, iv::i), 1);
        body(Access_Var(self, iv::i));
    }
}

} // namespace

// Grades the level in argument 0 within the current global zone. The grade is left in the
// instance's index; result keeps just its initial value.
RValue* fsl_Script_scr_star(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_scr_star");
    Game_ScriptResultInit(result);
    RValue* n = Access_Var(self, iv::n);
    RValue_Assign(n, Game_Arg(argc, args, 0));
    frame.SetLine(1);
    Ini_Open(Game_ToText(Access_Global(gv::normal_times_file)));
    frame.SetLine(2);
    // A level with no stored time gets one so long that it misses even the 1.5 × limit for any
    // reference below 666666, which leaves the grade at 0.
    Access_SetReal(self, iv::time, ReadTime(self, other, Access_Global(gv::zone), n, 999999));
    frame.SetLine(3);
    Ini_Close();
    frame.SetLine(4);
    Ship_RunScript(self, other, fsl_Script_setLevelData);
    frame.SetLine(5);
    RValue* reference = Level_ReferenceTime("scr_star", n);
    const double time = Access_Real(self, iv::time);
    double stars = 0;
    // The factors run from strictest to loosest and the loop ends at the first one met, so the
    // best grade wins. With reference 100 and time 110, the limit 105 is missed and 125 is met at
    // grade 1, giving 3 - 1 = 2 stars.
    for (int32_t grade = 0; grade < 3 && stars == 0; ++grade)
        if (Level_Within(time, reference, kStarFactors[grade])) stars = 3 - grade;
    Access_SetReal(self, iv::index, stars);
    return result;
}

// Adds up the stars stored for the zone in argument 0. The default of 0 lets a level without an
// entry add nothing.
RValue* fsl_Script_scr_stars_zone(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_scr_stars_zone");
    Game_ScriptResultInit(result);
    RValue* z = Access_Var(self, iv::z);
    RValue_Assign(z, Game_Arg(argc, args, 0));
    Ini_Open(Game_ToText(Access_Global(gv::normal_stars_file)));
    frame.SetLine(1);
    TakeLevelCount(self, "scr_stars_zone", z);
    Access_SetReal(self, iv::i, 0);
    Access_SetReal(self, iv::s, 0);
    frame.SetLine(2);
    EachLevel(self, Access_Var(self, iv::n), [&](RValue* i) {
        Access_SetReal(self, iv::s, Access_Real(self, iv::s) + ReadTime(self, other, z, i, 0));
    });
    frame.SetLine(3);
    Ini_Close();
    RValue_Assign(result, Access_Var(self, iv::s));
    return result;
}

// Counts the levels of the current global zone that earn three stars, by the same 1.05 × limit as
// scr_star.
RValue* fsl_Script_scr_gold_stars(CInstance* self, CInstance* other, RValue* result, int, RValue**)
{
    GameFrame frame("fsl_Script_scr_gold_stars");
    Game_ScriptResultInit(result);
    TakeLevelCount(self, "scr_gold_stars", Access_Global(gv::zone));
    Access_SetReal(self, iv::i, 0);
    Access_SetReal(self, iv::g, 0);
    Ini_Open(Game_ToText(Access_Global(gv::normal_times_file)));
    frame.SetLine(2);
    EachLevel(self, Access_Var(self, iv::n), [&](RValue* i) {
        Access_SetReal(self, iv::t, ReadTime(self, other, Access_Global(gv::zone), i, 99999));
        Ship_RunScript(self, other, fsl_Script_setLevelData);
        if (Level_Within(Access_Real(self, iv::t), Level_ReferenceTime("scr_gold_stars", i), kStarFactors[0]))
            Game_AddInPlace(Access_Var(self, iv::g), 1);
    });
    frame.SetLine(3);
    Ini_Close();
    RValue_Assign(result, Access_Var(self, iv::g));
    return result;
}

// Counts the levels of the zone in argument 0 whose best time is within argument 1 times the
// reference. With factor 1.25 and reference 40 the limit is 50, so a time of 48 counts.
RValue* fsl_Script_scr_medal_stars(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_scr_medal_stars");
    Game_ScriptResultInit(result);
    RValue* z = Access_Var(self, iv::z);
    RValue_Assign(z, Game_Arg(argc, args, 0));
    RValue_Assign(Access_Var(self, iv::c), Game_Arg(argc, args, 1));
    TakeLevelCount(self, "scr_medal_stars", z);
    Access_SetReal(self, iv::i, 0);
    Access_SetReal(self, iv::g, 0);
    Ini_Open(Game_ToText(Access_Global(gv::normal_times_file)));
    frame.SetLine(2);
    EachLevel(self, Access_Var(self, iv::n), [&](RValue* i) {
        Access_SetReal(self, iv::t, ReadTime(self, other, z, i, 99999));
        // Level_ReferenceTime takes a level but no zone, so the global zone is switched before the
        // table is rebuilt. It is not put back: after a zone with levels, the caller finds the
        // global zone set to argument 0.
        RValue_Assign(Access_Global(gv::zone), z);
        Ship_RunScript(self, other, fsl_Script_setLevelData);
        if (Level_Within(Access_Real(self, iv::t), Level_ReferenceTime("scr_medal_stars", i),
                         Access_Real(self, iv::c)))
            Game_AddInPlace(Access_Var(self, iv::g), 1);
    });
    frame.SetLine(3);
    Ini_Close();
    RValue_Assign(result, Access_Var(self, iv::g));
    return result;
}

// The same test for the current global zone and level alone, with the factor in argument 0;
// returns 1 when the time is within it, otherwise the 0 set at the start.
RValue* fsl_Script_scr_medal(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_scr_medal");
    Game_ScriptResultInit(result);
    RValue_Assign(Access_Var(self, iv::c), Game_Arg(argc, args, 0));
    Access_SetReal(self, iv::g, 0);
    Ini_Open(Game_ToText(Access_Global(gv::normal_times_file)));
    frame.SetLine(2);
    Access_SetReal(self, iv::t, ReadTime(self, other, Access_Global(gv::zone), Access_Global(gv::level), 99999));
    Ini_Close();
    frame.SetLine(3);
    Ship_RunScript(self, other, fsl_Script_setLevelData);
    frame.SetLine(4);
    if (Level_Within(Access_Real(self, iv::t), Level_ReferenceTime("scr_medal", Access_Global(gv::level)),
                     Access_Real(self, iv::c)))
        Access_SetReal(self, iv::g, 1);
    RValue_Assign(result, Access_Var(self, iv::g));
    return result;
}
