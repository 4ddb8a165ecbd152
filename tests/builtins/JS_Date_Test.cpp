// The Date built-in object: its names, the constructor's arguments combined
// as UTC whatever the machine's time zone (leap days and centuries among
// them), the clipping of time values, and toISOString.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builtins/JS_Globals.h"
#include "support/ScriptBuiltins.h"
#include "support/TimeZoneScope.h"

namespace {

class ScriptDate : public ScriptObjectsWith<JS_InitDate> {
protected:
    // Gives either the date's text or the thrown error, so that one column of a table can hold
    // both. The exception is read after both calls, so it may come from the constructor or from
    // toISOString.
    std::string Iso(std::vector<RValue> args)
    {
        const RValue date = New("Date", args);
        const std::string text = Str(Call(date, "toISOString"));
        const std::string thrown = Thrown();
        return thrown.empty() ? text : thrown;
    }
};

TEST_F(ScriptDate, EveryNameIsThereInItsOrder)
{
    const char* const names[] = {
        "toString", "toDateString", "toTimeString", "toLocaleString", "toLocaleDateString", "toLocaleTimeString",
        "valueOf", "getTime", "getFullYear", "getUTCFullYear", "getMonth", "getUTCMonth", "getDate", "getUTCDate",
        "getDay", "getUTCDay", "getHours", "getUTCHours", "getMinutes", "getUTCMinutes", "getSeconds",
        "getUTCSeconds", "getMilliseconds", "getUTCMilliseconds", "getTimezoneOffset", "setTime",
        "setMilliseconds", "setUTCMilliseconds", "setSeconds", "setUTCSeconds", "setMinutes", "setUTCMinutes",
        "setHours", "setUTCHours", "setDate", "setUTCDate", "setMonth", "setUTCMonth", "setFullYear",
        "setUTCFullYear", "toUTCString", "toISOString", "toJSON", "constructor",
    };
    // Walks the prototype's names as a for-in loop would. Each name is copied and released before
    // the next is fetched, and the iterator is released when the walk ends.
    JS_ForInIterator it;
    JS_ForInInit(&it, g_pJSDatePrototype, 0);
    std::vector<std::string> listed;
    RValue name = Undefined();
    while (JS_ForInNext(&it, &name)) {
        listed.push_back(Str(name));
        RValue_Release(&name);
    }
    JS_ForInRelease(&it);
    // Comparing the whole lists makes a missing name, an additional name or a changed order fail
    // alike.
    EXPECT_EQ(listed, std::vector<std::string>(std::begin(names), std::end(names)));
    const RValue date = New("Date", {Real(0)});
    for (const char* method : names) {
        // toISOString is the one date method here that works, and "constructor" is no date method.
        // All the others in the list must exist and throw when called.
        if (std::string(method) == "toISOString" || std::string(method) == "constructor") continue;
        Call(date, method);
        EXPECT_EQ(Thrown(), "ReferenceError: unimplemented function") << method;
    }
    const RValue constructor = Global("Date");
    const struct {
        const char* name;
        double length;
    } statics[] = {{"now", 0}, {"UTC", 7}, {"parse", 0}};
    EXPECT_EQ(Get(constructor, "length").val, 7);
    for (const auto& s : statics) EXPECT_EQ(Get(Get(constructor, s.name), "length").val, s.length) << s.name;
    // The current time cannot be known in advance, but it must be a whole number of seconds, given
    // in milliseconds.
    EXPECT_EQ(std::fmod(Call(constructor, "now").val, 1000), 0);
    EXPECT_EQ(date.pObj->m_pPrototype, g_pJSDatePrototype);
}

TEST_F(ScriptDate, FieldsCombineAsUTCInEveryTimeZone)
{
    // Months count from 0, so 1 is February and 11 is December. A day or hour past the end carries
    // over: 29 February 1900 becomes 1 March. A text with +01:00 lies one hour ahead, so its
    // midnight is 23:00 UTC on the day before. 8.64e15 + 1 can still be held exactly as a double,
    // so the case past the limit really differs from the limit.
    const struct {
        const char* what;
        std::vector<RValue> args;
        const char* iso;
    } cases[] = {
        {"the epoch", {Real(0)}, "1970-01-01T00:00:00.000Z"},
        {"a day and a bit", {Real(86400000 + 1234)}, "1970-01-02T00:00:01.234Z"},
        {"a millisecond before the epoch", {Real(-1)}, "1969-12-31T23:59:59.999Z"},
        {"the leap day of 2000", {Real(2000), Real(1), Real(29)}, "2000-02-29T00:00:00.000Z"},
        {"1900 has none", {Real(1900), Real(1), Real(29)}, "1900-03-01T00:00:00.000Z"},
        {"2100 has none", {Real(2100), Real(1), Real(29)}, "2100-03-01T00:00:00.000Z"},
        {"the last moment of a leap year", {Real(2004), Real(11), Real(31), Real(23), Real(59), Real(59), Real(999)},
         "2004-12-31T23:59:59.999Z"},
        {"hour 24 rolls into March", {Real(2016), Real(1), Real(29), Real(24)}, "2016-03-01T00:00:00.000Z"},
        {"two-digit years are 1900's", {Real(99), Real(11), Real(31)}, "1999-12-31T00:00:00.000Z"},
        {"month 12 is next January", {Real(1999), Real(12)}, "2000-01-01T00:00:00.000Z"},
        {"a text with an offset", {Text("2000-01-01T00:00:00.000+01:00")}, "1999-12-31T23:00:00.000Z"},
        {"the last time there is", {Real(8.64e15)}, "+275760-09-13T00:00:00.000Z"},
        {"past it", {Real(8.64e15 + 1)}, "RangeError: Invalid time value"},
        {"a fraction rounds down", {Real(1.5)}, "1970-01-01T00:00:00.001Z"},
        {"an early year", {Real(-62198755200000.0)}, "-000001-01-01T00:00:00.000Z"},
        // One number argument is read as the game's builtins read numbers.
        {"NaN reads as 0", {Real(std::nan(""))}, "1970-01-01T00:00:00.000Z"},
        {"so does Infinity", {Real(INFINITY)}, "1970-01-01T00:00:00.000Z"},
        {"and -Infinity", {Real(-INFINITY)}, "1970-01-01T00:00:00.000Z"},
        {"NaN among the fields is no time", {Real(std::nan("")), Real(0)}, "RangeError: Invalid time value"},
    };
    // The zones lie behind UTC, ahead of it, and at offsets that are not whole hours, so local
    // time slipping into the sums would change at least one result.
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata", "Pacific/Chatham"}) {
        TimeZoneScope scope(zone);
        for (const auto& c : cases) EXPECT_EQ(Iso(c.args), c.iso) << c.what << " in " << zone;
        // Looks at the stored time value itself. This shows that 1.5 was already cut to 1 when the
        // date was made and not merely when it was printed.
        EXPECT_EQ(Get(New("Date", {Real(1.5)}), "[[PrimitiveValue]]").val, 1) << "clipped to a whole millisecond";
        // 29 February 2000 is day 11016 after the epoch, and 11016 times 86400000 milliseconds
        // gives 951782400000.
        EXPECT_EQ(Call(Global("Date"), "UTC", {Real(2000), Real(1), Real(29)}).val, 951782400000.0) << zone;
    }
    // Date called as a function gives the text of a new Date, which is
    // toString's, and toString is one of the methods not provided.
    Call(Object(g_pGlobalObject), "Date");
    EXPECT_EQ(Thrown(), "ReferenceError: unimplemented function");
    VVObjectBase* plain = JS_NewPlainObject();
    const RValue toISOString = Get(Object(g_pJSDatePrototype), "toISOString");
    RValue out = Undefined();
    // The object was not made by the Date constructor and holds no time value. Its error carries
    // NoMessage, which tells it apart from a real date whose time is invalid.
    JS_Call(plain, &out, static_cast<CScriptRef*>(toISOString.pObj), 0, nullptr);
    EXPECT_EQ(Thrown(), "RangeError: NoMessage") << "an object without a time value";
}

} // namespace
