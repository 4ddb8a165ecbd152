// The runtime-core routines of the script-object model's built-in objects
// and the helpers they share: date arithmetic and the Date routines, a few
// methods of Object.prototype, Array and Math, the digits of a number in a
// radix, the sort of Array.prototype.sort, the separator match of split and
// the substitution step of replace. Routines with the builtin signature take
// self as the object the method was called on.
#pragma once

#include <string>
#include <vector>

#include "foundation/RValue.h"

class CInstance;
class VVObjectBase;

// The prototypes Date and RegExp objects get (none until the built-in objects
// set them); the Array prototype is JS_Object.h's.
extern VVObjectBase* g_pJSDatePrototype;
extern VVObjectBase* g_pJSRegExpPrototype;

// Date arithmetic on time values (milliseconds since 1970-01-01 UTC).
inline constexpr double kJSMsPerDay = 86400000.0;
int JS_Date_DaysInYear(double year);
double JS_Date_DayFromYear(double year);
double JS_Date_TimeFromYear(double year);
double JS_Date_YearFromTime(double time);
int JS_Date_MonthFromTime(double time);
int JS_Date_DateFromTime(double time);
double JS_Date_MakeTime(double hours, double minutes, double seconds, double ms);
double JS_Date_MakeDay(double year, double month, double date);
double JS_Date_MakeDate(double day, double time);
double JS_Date_TimeClip(double time);
// "YYYY-MM-DDTHH:MM:SS.mmm+HH:MM", read as far as it matches.
double JS_Date_ParseText(const char* text);

void JS_Date_Now(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Date_UTC(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Date_Parse(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Date_Construct(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// The result becomes a new Date object holding the time value.
void JS_MakeDateObject(RValue* result, double time);

void JS_Boolean_Call(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Object_ToString(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Object_ValueOf(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Object_IsPrototypeOf(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Array_IsArray(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Array_IndexOf(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Array_LastIndexOf(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Array_Unshift(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Array_ToString(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Math_Random(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
bool Real_IsSignClear(double value);

// The digits of Number.prototype.toString with a radix: the integer part
// (not negative), and the fraction in (0, 1), at most `limit` digits.
std::string Number_IntegerDigits(double x, int radix);
std::string Number_FractionDigits(double x, int radix, size_t limit = 1100);

// The quicksort of Array.prototype.sort over values[low..high]: 0, or the
// comparator's error code (-5 not a function, -4 its call threw).
int JS_SortPartition(RValue* values, int low, int high, const RValue* comparator);
int JS_SortResult(int callResult);
int JS_SortCompareCall(const RValue* comparator, const RValue* a, const RValue* b);

// A match of split or of a regular expression: captures (0 the whole match)
// as start, end and text.
struct JS_Match {
    struct Capture {
        int start;
        int end;
        std::string text;
    };
    int end = 0;
    std::vector<Capture> captures;
};
// The separator's bytes at that byte position of the text: the match, or
// false.
bool JS_SplitMatch(const char* text, int position, const char* separator, JS_Match* match);
// The substitution step of replace: the subject from `start` with every
// match replaced, by the replacement function's results (called with the
// global scope as self) or by the replacement text with its $ sequences.
std::string JS_ReplaceSubstitute(const char* subject, int start, const std::vector<JS_Match>& matches,
                                 const RValue* replacement, bool isFunction, VVObjectBase* globalScope);
