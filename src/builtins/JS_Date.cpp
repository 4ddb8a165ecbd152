// The Date built-in object: the constructor, Date called as a function,
// Date.now, Date.UTC, Date.parse and toISOString work; every other method of
// Date.prototype exists under its name and throws. Time values are UTC; no
// time zone of the machine takes part.
#include <cmath>
#include <cstdio>
#include <string>

#include "builtins/JS_Globals.h"
#include "builtins/JS_BuiltinSetup.h"
#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Library.h"
#include "foundation/JS_Object.h"
#include "foundation/VVObjectBase.h"

namespace {

// Date called without new: it builds a date from the same arguments as the constructor would and
// answers with that date's text.
void DateCall(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    RValue date;
    RValue_SetUndefined(&date);
    JS_Date_Construct(date, self, other, argc, args);
    std::string text;
    int code = 0;
    // An exception already under way, perhaps from the constructor, is not replaced by a second
    // one.
    if (JS_TextOf(&date, &text, &code)) JS_SetText(result, text);
    else if (code == JS_RESULT_FAILED && !JS_Unwinding()) JS_ThrowTypeError("NoMessage");
}

// The remainder is never negative for a positive divisor: FloorMod(-1, 1000) is -1 - 1000 * -1 =
// 999, where std::fmod would give -1.
double FloorMod(double value, double divisor)
{
    return value - divisor * std::floor(value / divisor);
}

void DateToISOString(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    VVObjectBase* date = VVObjectBase_FromSelf(self);
    RValue time;
    // The object's own property is asked for, so a time value further up the prototype chain does
    // not count.
    if (date != nullptr) JS_GetOwnProperty(date, &time, "[[PrimitiveValue]]");
    if (date == nullptr || RValue_Kind(&time) == VALUE_UNSET) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    RValue number;
    // Starting from NaN means that a conversion which writes nothing ends in the check for a
    // finite time.
    RValue_SetReal(&number, kJSNaN);
    JS_ToNumber(&number, &time);
    const double t = number.val;
    if (!std::isfinite(t)) {
        JS_ThrowRangeError("Invalid time value");
        return;
    }
    // Times before 1970 count their fields up from the start of their day.
    const double year = JS_Date_YearFromTime(t);
    char yearText[16];
    // Years 0 to 9999 take four digits; others take a sign and at least six, so 12345 becomes
    // "+012345" and -1 becomes "-000001".
    if (year >= 0 && year <= 9999) std::snprintf(yearText, sizeof yearText, "%04d", int(year));
    else std::snprintf(yearText, sizeof yearText, "%c%06d", year < 0 ? '-' : '+', int(std::fabs(year)));
    char text[64];
    // The month is counted from 0, hence the + 1. Each clock field is floored to its unit first
    // and then reduced: for t = -1 the hour is floor(-1 / 3600000) = -1, which becomes 23, and the
    // rest follow as 59, 59 and 999.
    std::snprintf(text, sizeof text, "%s-%02d-%02dT%02d:%02d:%02d.%03dZ", yearText, JS_Date_MonthFromTime(t) + 1,
                  JS_Date_DateFromTime(t), int(FloorMod(std::floor(t / 3600000.0), 24)),
                  int(FloorMod(std::floor(t / 60000.0), 60)), int(FloorMod(std::floor(t / 1000.0), 60)),
                  int(FloorMod(t, 1000)));
    JS_SetText(result, text);
}

} // namespace

void JS_InitDate()
{
    // Each of these names gets its own function object on the prototype, all running
    // JS_Unimplemented. To provide one, take it out of this list and give it a row with its
    // routine.
    static const char* const kUnimplemented[] = {
        "toString",          "toDateString",       "toTimeString",       "toLocaleString",    "toLocaleDateString",
        "toLocaleTimeString", "valueOf",           "getTime",            "getFullYear",       "getUTCFullYear",
        "getMonth",          "getUTCMonth",        "getDate",            "getUTCDate",        "getDay",
        "getUTCDay",         "getHours",           "getUTCHours",        "getMinutes",        "getUTCMinutes",
        "getSeconds",        "getUTCSeconds",      "getMilliseconds",    "getUTCMilliseconds", "getTimezoneOffset",
        "setTime",           "setMilliseconds",    "setUTCMilliseconds", "setSeconds",        "setUTCSeconds",
        "setMinutes",        "setUTCMinutes",      "setHours",           "setUTCHours",       "setDate",
        "setUTCDate",        "setMonth",           "setUTCMonth",        "setFullYear",       "setUTCFullYear",
        "toUTCString",
    };
    g_pJSDatePrototype = JS_NewBuiltinObject("Date");
    for (const char* name : kUnimplemented) {
        const JS_MethodRow row = {name, 0, JS_Unimplemented};
        JS_AddMethods(g_pJSDatePrototype, &row, 1, 6);
    }
    static const JS_MethodRow kLast[] = {
        {"toISOString", 0, DateToISOString},
        {"toJSON", 0, JS_Unimplemented},
    };
    JS_AddMethods(g_pJSDatePrototype, kLast, std::size(kLast), 6);
    // The prototype must exist by now, as it goes into the constructor's slot 0. DateCall answers
    // a plain call, JS_Date_Construct answers new.
    CScriptRef* constructor = JS_InstallConstructor("Date", DateCall, 7, JS_Date_Construct, g_pJSDatePrototype, 6);
    static const JS_MethodRow kStatics[] = {
        {"now", 0, JS_Date_Now},
        {"UTC", 7, JS_Date_UTC},
        {"parse", 0, JS_Date_Parse},
    };
    // The statics sit on the constructor itself, with flags 0 where the prototype's methods have
    // 6.
    JS_AddMethods(constructor, kStatics, std::size(kStatics), 0);
}
