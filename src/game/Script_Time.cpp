// The time and font scripts: font_set sets the whole text-drawing state in one
// call; time_string writes a time in seconds as the game shows level times and
// records; time_real gives a time rounded down to hundredths. time_string and
// time_real keep their working values in the caller's instance variables.
#include "draw/Draw_State.h"
#include "draw/Graphics_Text.h"
#include "game/Game_Code.h"
#include "game/Time_Clock.h"

namespace {

void SetReal(RValue* target, double real)
{
    GameTemp value;
    RValue_SetReal(&value, real);
    RValue_Assign(target, &value);
}

// string(value) into target.
void CallString(CInstance* self, CInstance* other, RValue* target, RValue* value)
{
    GameTemp text;
    Game_Call(self, other, &text, bf::string, {value});
    RValue_Assign(target, &text);
}

// real(value) as a double.
double CallReal(CInstance* self, CInstance* other, RValue* value)
{
    GameTemp real;
    Game_Call(self, other, &real, bf::real, {value});
    return Game_ToReal(&real);
}

// floor(value) as a double.
double CallFloor(CInstance* self, CInstance* other, double value)
{
    GameTemp argument, floored;
    RValue_SetReal(&argument, value);
    Game_Call(self, other, &floored, bf::floor, {&argument});
    return Game_ToReal(&floored);
}

// The seconds field of a number s below 60: s rounded down to hundredths with
// two decimals, "0" in front below 10 (05.25).
void SecondsField(CInstance* self, CInstance* other, RValue* target, ConcatBuffer* join)
{
    const double s = Game_ToReal(target);
    GameTemp hundredths, total, decimals, field;
    RValue_SetReal(&hundredths, CallFloor(self, other, s * 100) / 100);
    RValue_SetReal(&total, 2);
    RValue_SetReal(&decimals, 2);
    Game_Call(self, other, &field, bf::string_format, {&hundredths, &total, &decimals});
    if (!Game_RealGreaterEqual(s, 10)) ConcatBuffer_Append(join, "0");
    ConcatBuffer_AppendValue(join, &field);
    ConcatBuffer_Take(join, target);
}

// Minutes and seconds of t above 59 into the caller's time (a text, the whole
// minutes) and seconds (the seconds field).
void MinutesAndSeconds(CInstance* self, CInstance* other, double t, ConcatBuffer* join)
{
    RValue* time = Game_SelfSlot(self, iv::time);
    RValue* seconds = Game_SelfSlot(self, iv::seconds);
    GameTemp minutes;
    RValue_SetReal(&minutes, CallFloor(self, other, t / 60));
    CallString(self, other, time, &minutes);
    SetReal(seconds, t - CallReal(self, other, time) * 60);
    SecondsField(self, other, seconds, join);
}

// Minutes and seconds of t above 59 joined as "m:ss.hh" into target; the
// join runs at statement `joinLine`.
void MinutesClock(CInstance* self, CInstance* other, double t, ConcatBuffer* join, RValue* target, int32_t joinLine)
{
    MinutesAndSeconds(self, other, t, join);
    if (joinLine > 0) Game_SetLine(joinLine);
    ConcatBuffer_AppendValue(join, Game_SelfSlot(self, iv::time));
    ConcatBuffer_Append(join, ":");
    ConcatBuffer_AppendValue(join, Game_SelfSlot(self, iv::seconds));
    ConcatBuffer_Take(join, target);
}

// A time below a minute: the caller's seconds become its seconds field, which
// is also the result.
RValue* SecondsOnly(CInstance* self, CInstance* other, RValue* t, RValue* result, ConcatBuffer* join)
{
    RValue* seconds = Game_SelfSlot(self, iv::seconds);
    RValue_Assign(seconds, t);
    SecondsField(self, other, seconds, join);
    RValue_Assign(result, seconds);
    return result;
}

} // namespace

RValue* fsl_Script_font_set(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args)
{
    GameFrame frame("fsl_Script_font_set");
    Game_ScriptResultInit(result);
    Draw_SetFont(Game_ToInt32(Game_Arg(argc, args, 0)));
    frame.SetLine(1);
    Draw_SetHAlign(Game_ToInt32(Game_Arg(argc, args, 1)));
    frame.SetLine(2);
    Draw_SetVAlign(Game_ToInt32(Game_Arg(argc, args, 2)));
    frame.SetLine(3);
    Draw_SetColour(Game_ToUint32(Game_Arg(argc, args, 3)));
    return result;
}

RValue* fsl_Script_time_string(CInstance* self, CInstance* other, RValue* result, int argc,
                               RValue** args)
{
    GameFrame frame("fsl_Script_time_string");
    Game_ScriptResultInit(result);
    ConcatBuffer join;
    const double t = Game_ToReal(Game_Arg(argc, args, 0));
    RValue* time = Game_SelfSlot(self, iv::time);
    RValue* seconds = Game_SelfSlot(self, iv::seconds);

    if (Game_RealGreater(t, 359)) {
        // Hours, minutes and seconds. An hour is 3600 seconds: 400 seconds
        // read 0:06:40.00.
        RValue* hours = Game_SelfSlot(self, iv::hours);
        RValue* minutes = Game_SelfSlot(self, iv::minutes);
        frame.SetLine(2);
        SetReal(time, CallReal(self, other, Game_Arg(argc, args, 0)));
        frame.SetLine(3);
        GameTemp whole;
        RValue_SetReal(&whole, CallFloor(self, other, Game_ToReal(time) / 3600));
        CallString(self, other, hours, &whole);
        frame.SetLine(4);
        SetReal(time, Game_ToReal(time) - CallReal(self, other, hours) * 3600);
        frame.SetLine(5);
        RValue_SetReal(&whole, CallFloor(self, other, Game_ToReal(time) / 60));
        CallString(self, other, minutes, &whole);
        frame.SetLine(6);
        if (Game_RealGreaterEqual(CallReal(self, other, minutes), 10)) {
            CallString(self, other, minutes, minutes);
        } else {
            GameTemp text;
            Game_Call(self, other, &text, bf::string, {minutes});
            ConcatBuffer_Append(&join, "0");
            ConcatBuffer_AppendValue(&join, &text);
            ConcatBuffer_Take(&join, minutes);
        }
        frame.SetLine(8);
        SetReal(seconds, Game_ToReal(time) - CallReal(self, other, minutes) * 60);
        frame.SetLine(9);
        SecondsField(self, other, seconds, &join);
        frame.SetLine(10);
        ConcatBuffer_AppendValue(&join, hours);
        ConcatBuffer_Append(&join, ":");
        ConcatBuffer_AppendValue(&join, minutes);
        ConcatBuffer_Append(&join, ":");
        ConcatBuffer_AppendValue(&join, seconds);
        ConcatBuffer_Take(&join, result);
        return result;
    }
    if (Game_RealGreater(t, 59)) {
        frame.SetLine(13);
        MinutesClock(self, other, t, &join, result, 16);
        return result;
    }
    frame.SetLine(19);
    return SecondsOnly(self, other, Game_Arg(argc, args, 0), result, &join);
}

void Time_ClockText(CInstance* self, CInstance* other, double t)
{
    ConcatBuffer join;
    RValue* time = Game_SelfSlot(self, iv::time);
    if (Game_RealGreater(t, 59)) {
        MinutesClock(self, other, t, &join, time, 0);
        return;
    }
    GameTemp value;
    RValue_SetReal(&value, t);
    SecondsOnly(self, other, &value, time, &join);
}

RValue* fsl_Script_time_real(CInstance* self, CInstance* other, RValue* result, int argc,
                             RValue** args)
{
    GameFrame frame("fsl_Script_time_real");
    Game_ScriptResultInit(result);
    ConcatBuffer join;
    const double t = Game_ToReal(Game_Arg(argc, args, 0));
    if (Game_RealGreater(t, 59)) {
        frame.SetLine(2);
        MinutesAndSeconds(self, other, t, &join);
        frame.SetLine(5);
        // The seconds text counts by its numeric value.
        RValue_SetReal(result, CallReal(self, other, Game_SelfSlot(self, iv::time)) * 60 +
                                   CallReal(self, other, Game_SelfSlot(self, iv::seconds)));
        return result;
    }
    frame.SetLine(8);
    return SecondsOnly(self, other, Game_Arg(argc, args, 0), result, &join);
}
