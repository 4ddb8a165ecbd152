/*
 * Calls the time and font scripts through the embedded game's script table and checks both their
 * results and what they leave behind. One instance serves as self and other for each call, so
 * working values written by one call are still there for the next call in the same test.
 */
#include <gtest/gtest.h>

#include <string>

#include "draw/Draw_State.h"
#include "draw/Graphics_Text.h"
#include "game/Game_Code.h"
#include "game/GameFixture.h"
#include "world/Instance_Class.h"

namespace {

std::string Text(const RValue* value)
{
    // A std::string can't be built from null, so a non-string value becomes a marker that fails
    // the comparison readably.
    const char* text = RValue_GetStringPtr(value);
    return text != nullptr ? text : "<not a string>";
}

class TimeScripts : public EmbeddedGame {
protected:
    void TearDown() override
    {
        delete self;
        // The font test changes text state that outlives the instance.
        GR_Text_Reset();
        EmbeddedGame::TearDown();
    }

    std::string TimeString(double t)
    {
        GameTemp time, result;
        RValue_SetReal(&time, t);
        return Text(Game_CallScript(fsl_Script_time_string, self, self, &result, {&time}));
    }

    CInstance* self = new CInstance(100001, 0);
};

} // namespace

TEST_F(TimeScripts, TimeStringBranchesAndFields)
{
    // Hundredths are cut, not rounded: 9.999 gives 09.99. The longer forms start just past 59 and
    // 359, so 59.999 already shows a minute field and 359.5 an hour field. 3725.5 is 3600 + 2 × 60
    // + 5.5, hence 1:02:05.50.
    const struct {
        double t;
        const char* text;
    } cases[] = {
        {0, "00.00"},         {5.25, "05.25"},        {9.999, "09.99"},    {42, "42.00"},
        {59, "59.00"},        {59.999, "0:59.99"},    {60, "1:00.00"},     {75.456, "1:15.45"},
        {359, "5:59.00"},     {359.5, "0:05:59.50"},  {400, "0:06:40.00"}, {3600, "1:00:00.00"},
        {3725.5, "1:02:05.50"}, {36000, "10:00:00.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeString(c.t), c.text) << c.t;
}

TEST_F(TimeScripts, TimeStringLeavesItsWorkingValuesOnTheCaller)
{
    TimeString(3725.5);
    EXPECT_EQ(Text(Game_SelfSlot(self, iv::hours)), "1");
    EXPECT_EQ(Text(Game_SelfSlot(self, iv::minutes)), "02");
    EXPECT_EQ(Text(Game_SelfSlot(self, iv::seconds)), "05.50");
    EXPECT_EQ(RValue_Kind(Game_SelfSlot(self, iv::time)), VALUE_REAL);

    TimeString(75.456);
    EXPECT_EQ(Text(Game_SelfSlot(self, iv::time)), "1") << "the middle branch keeps minutes as text";

    // The slot still holds the text "1" from the call before; 7 is a value that formatting 5.25
    // would not produce.
    RValue_Release(Game_SelfSlot(self, iv::time));
    RValue_SetReal(Game_SelfSlot(self, iv::time), 7.0);
    TimeString(5.25);
    EXPECT_EQ(Game_ToReal(Game_SelfSlot(self, iv::time)), 7.0) << "the last branch sets only seconds";
}

TEST_F(TimeScripts, TimeRealRoundsDownToHundredthsOrGivesTheSecondsText)
{
    GameTemp time, result;
    RValue_SetReal(&time, 75.456);
    Game_CallScript(fsl_Script_time_real, self, self, &result, {&time});
    // Stops here on text, before the value is read as a number.
    ASSERT_EQ(RValue_Kind(&result), VALUE_REAL);
    EXPECT_DOUBLE_EQ(Game_ToReal(&result), 75.45);

    RValue_SetReal(&time, 5.25);
    Game_CallScript(fsl_Script_time_real, self, self, &result, {&time});
    EXPECT_EQ(Text(&result), "05.25");
}

TEST_F(TimeScripts, FontSetSetsTheWholeTextState)
{
    GameTemp font, halign, valign, colour, result;
    RValue_SetReal(&font, 0);
    RValue_SetReal(&halign, 1);
    RValue_SetReal(&valign, 2);
    RValue_SetReal(&colour, 3000000000.0);  // top bit set: kept, not overflowed
    Game_CallScript(fsl_Script_font_set, self, self, &result, {&font, &halign, &valign, &colour});
    EXPECT_EQ(GR_Text_GetFont(), 0);
    EXPECT_EQ(GR_Text_GetHAlign(), 1);
    EXPECT_EQ(GR_Text_GetVAlign(), 2);
    // 3000000000 is 0xB2D05E00, above the int32 maximum; the mask compares just the low 24 bits,
    // 0xD05E00.
    EXPECT_EQ(Draw_GetColour() & 0xFFFFFFu, 3000000000u & 0xFFFFFFu);
    EXPECT_EQ(Game_ToReal(&result), 0.0);
}
