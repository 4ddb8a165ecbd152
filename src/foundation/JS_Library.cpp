/*
 * Implements native routines behind the script-level Date, Boolean, Object, Array and Math, and
 * helpers for number digits, sorting, splitting and replacing. The routines read numeric arguments
 * through ArgReal or JS_ToInt32 and reach an array's elements through StoreOf. A date is a count
 * of milliseconds from 1970 in a double: MakeDay and MakeTime build its halves, MakeDate joins
 * them and TimeClip checks the range, with NaN carried through as the invalid date. Sorting and
 * replacing call back into script code through JS_Call; the sort hands a failure up as a negative
 * code.
 */
#include "foundation/JS_Library.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "foundation/JS_Call.h"
#include "foundation/JS_Conversions.h"
#include "foundation/JS_Object.h"
#include "foundation/JS_Operators.h"
#include "foundation/MemoryManager.h"
#include "foundation/Random.h"
#include "foundation/VM_Context.h"
#include "foundation/VVObjectBase.h"

// While this is null, JS_MakeDateObject leaves a date with the prototype that JS_NewPlainObject
// gave it.
VVObjectBase* g_pJSDatePrototype = nullptr;
VVObjectBase* g_pJSRegExpPrototype = nullptr;

namespace {

// Days that lie before each month in a year of 365 days. From March on a leap year has one more,
// which the users of the table add themselves.
constexpr int kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Only a missing argument gives `absent`. One that is present but cannot be converted leaves the
// preset NaN, which then makes the whole date invalid; undefined gives whatever JS_NaNValue holds.
double ArgReal(int argc, RValue* args, int index, double absent)
{
    if (index >= argc) return absent;
    RValue number;
    RValue_SetReal(&number, kJSNaN);
    JS_ToNumber(&number, &args[index]);
    return number.val;
}

VVObjectBase* SelfObject(CInstance* self)
{
    return VVObjectBase_FromSelf(self);
}

// The element store (slot 1) of an "Array" object, or null.
VVObjectBase* StoreOf(VVObjectBase* object)
{
    if (object == nullptr || object->m_className == nullptr || std::strcmp(object->m_className, "Array") != 0 ||
        object->m_pVarMap == nullptr)
        return nullptr;
    RValue** cell = VarMap_Find(object->m_pVarMap, 1);
    if (cell == nullptr || RValue_Kind(*cell) != VALUE_OBJECT) return nullptr;
    VVObjectBase* store = (*cell)->pObj;
    // A store without cells counts as none, so callers may index m_pSlots below m_slotCount
    // without a null test.
    return store != nullptr && store->m_pSlots != nullptr ? store : nullptr;
}

// Reads up to `count` decimal digits; false unless all were there.
bool Digits(const char*& at, int count, double* value)
{
    double v = 0;
    for (int i = 0; i < count; ++i) {
        // The terminating zero is no digit, so nothing past the end of a short text is read. On
        // failure `at` and `value` are both unchanged, and the field keeps its start value.
        if (at[i] < '0' || at[i] > '9') return false;
        v = v * 10 + (at[i] - '0');
    }
    at += count;
    *value = v;
    return true;
}

// Steps on only after a match, so a chain of these joined by || stops with `at` on the first
// character that does not fit.
bool Literal(const char*& at, char c)
{
    if (*at != c) return false;
    ++at;
    return true;
}

// Moves whole cells. References change place but none is gained or lost, so nothing is copied or
// released.
void Swap(RValue* values, int a, int b)
{
    RValue t = values[a];
    values[a] = values[b];
    values[b] = t;
}

} // namespace

// A century year has a leap day only when 400 divides it: 1900 has 365 days, 2000 has 366.
int JS_Date_DaysInYear(double year)
{
    const double y = std::floor(year);
    if (std::fmod(y, 4) != 0) return 365;
    if (std::fmod(y, 100) == 0 && std::fmod(y, 400) != 0) return 365;
    return 366;
}

// Days from 1 January 1970 to 1 January of the whole year `y`: 365 for each year plus the leap
// days between. For 1973 that is 3 * 365 + floor(4 / 4) = 1096, because 1972 had one. The floors
// keep earlier years right: 1968 gives -730 - 1 = -731.
double JS_Date_DayFromYear(double y)
{
    return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) + std::floor((y - 1601) / 400);
}

double JS_Date_TimeFromYear(double y)
{
    return kJSMsPerDay * JS_Date_DayFromYear(std::floor(y));
}

double JS_Date_YearFromTime(double t)
{
    // The mean year length gives only an estimate, which can miss near a new year. The two loops
    // then move it until year `y` starts at or before `t` and the next one starts after it.
    double y = std::floor(t / (kJSMsPerDay * 365.2425)) + 1970;
    while (JS_Date_TimeFromYear(y) > t) --y;
    while (JS_Date_TimeFromYear(y + 1) <= t) ++y;
    return y;
}

namespace {

// The day within the year and the leap day (0 or 1).
int DayInYear(double t, int* leap)
{
    const double year = JS_Date_YearFromTime(t);
    *leap = JS_Date_DaysInYear(year) == 366 ? 1 : 0;
    // Flooring puts times before 1970 on the right day: for t = -1 the day is -1 and 1969 starts
    // at day -365, so the answer is 364, the last day of that year.
    return int(std::floor(t / kJSMsPerDay) - JS_Date_DayFromYear(year));
}

} // namespace

int JS_Date_MonthFromTime(double t)
{
    int leap = 0;
    const int d = DayInYear(t, &leap);
    if (d < 31) return 0;
    for (int month = 1; month < 12; ++month) {
        // From February on, the month's end moves by the leap day. Day 59 is 1 March in an
        // ordinary year, since 59 < 59 fails, and 29 February in a leap year, since 59 < 60 holds.
        const int end = month + 1 < 12 ? kMonthStart[month + 1] : 365;
        if (d < end + leap) return month;
    }
    return 11;
}

int JS_Date_DateFromTime(double t)
{
    int leap = 0;
    const int d = DayInYear(t, &leap);
    const int month = JS_Date_MonthFromTime(t);
    if (month == 0) return d + 1;
    // Day 31 is 1 February. The leap day comes at the end of this month, so it matters only from
    // March on.
    if (month == 1) return d - 30;
    // Day 60 of a leap year gives 60 - 59 + 1 - 1 = 1, the first of March.
    return d - kMonthStart[month] + 1 - leap;
}

double JS_Date_MakeTime(double h, double m, double s, double ms)
{
    if (!std::isfinite(h) || !std::isfinite(m) || !std::isfinite(s) || !std::isfinite(ms)) return kJSNaN;
    // The parts need not lie in their usual ranges: 25 hours or -1 minutes simply add up, and
    // MakeDate carries them into the neighbouring day.
    return std::floor(h) * 3600000.0 + std::floor(m) * 60000.0 + std::floor(s) * 1000.0 + std::floor(ms);
}

double JS_Date_MakeDay(double year, double month, double date)
{
    if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date)) return kJSNaN;
    // Months outside 0 to 11 carry into the year: month 14 of 2023 becomes month 2 of 2024, and
    // month -1 becomes month 11 of the year before.
    const double ym = std::floor(year) + std::floor(std::floor(month) / 12);
    const int mn = int(std::floor(month) - 12 * std::floor(std::floor(month) / 12));
    double day = JS_Date_DayFromYear(ym) + kMonthStart[mn];
    if (mn >= 2 && JS_Date_DaysInYear(ym) == 366) day += 1;
    // `date` counts from 1, hence the 1 taken off. It may run outside the month: 0 gives the last
    // day of the month before.
    return day + std::floor(date) - 1;
}

double JS_Date_MakeDate(double day, double time)
{
    if (!std::isfinite(day) || !std::isfinite(time)) return kJSNaN;
    return day * kJSMsPerDay + time;
}

double JS_Date_TimeClip(double t)
{
    // The limit in milliseconds is 100 million days on either side of 1970.
    if (!std::isfinite(t) || std::fabs(t) > 8.64e15) return kJSNaN;
    return std::floor(t);
}

double JS_Date_ParseText(const char* text)
{
    // Month and day start at 1 because the text counts them from 1; the month is lowered to count
    // from 0 further down. "2024-03" fails at the second '-', so it reads as midnight on 1 March
    // 2024.
    double year = 1970, month = 1, day = 1, hours = 0, minutes = 0, seconds = 0, ms = 0, sign = 1, offH = 0,
           offM = 0;
    const char* at = text != nullptr ? text : "";
    // Each field in turn; the first mismatch leaves the rest at their start values.
    [&] {
        if (!Digits(at, 4, &year) || !Literal(at, '-') || !Digits(at, 2, &month) || !Literal(at, '-') ||
            !Digits(at, 2, &day) || !Literal(at, 'T') || !Digits(at, 2, &hours) || !Literal(at, ':') ||
            !Digits(at, 2, &minutes) || !Literal(at, ':') || !Digits(at, 2, &seconds) || !Literal(at, '.') ||
            !Digits(at, 3, &ms))
            return;
        // Any other character, such as "Z", or the end of the text leaves the offset at 0, so the
        // time is taken as UTC.
        if (*at != '+' && *at != '-') return;
        sign = *at++ == '-' ? -1 : 1;
        if (!Digits(at, 2, &offH) || !Literal(at, ':')) return;
        Digits(at, 2, &offM);
    }();
    const double time =
        JS_Date_MakeDate(JS_Date_MakeDay(year, month - 1, day), JS_Date_MakeTime(hours, minutes, seconds, ms));
    // The offset says how far the text's clock is ahead of UTC, so it is taken off: 12:00 with
    // "+02:00" is 10:00 UTC, and with "-02:00" it is 14:00.
    return time - sign * JS_Date_MakeTime(offH, offM, 0, 0);
}

void JS_Date_Now(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, double(std::time(nullptr)) * 1000.0);
}

void JS_Date_UTC(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    double year = ArgReal(argc, args, 0, 0);
    // Years 0 to 99 mean the 1900s, so 99 is 1999 while 100 stays 100. NaN skips this and makes
    // the date invalid in MakeDay.
    if (!std::isnan(year) && year >= 0 && year <= 99) year += 1900;
    const double day = JS_Date_MakeDay(year, ArgReal(argc, args, 1, 0), ArgReal(argc, args, 2, 1));
    const double time = JS_Date_MakeTime(ArgReal(argc, args, 3, 0), ArgReal(argc, args, 4, 0),
                                         ArgReal(argc, args, 5, 0), ArgReal(argc, args, 6, 0));
    RValue_SetReal(&result, JS_Date_TimeClip(JS_Date_MakeDate(day, time)));
}

void JS_Date_Parse(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue text;
    RValue_SetUndefined(&text);
    if (argc > 0) JS_ToString(&text, &args[0]);
    RValue_SetReal(&result, JS_Date_ParseText(RValue_GetStringPtr(&text)));
    RValue_Release(&text);
}

void JS_MakeDateObject(RValue* result, double time)
{
    VVObjectBase* date = JS_NewPlainObject();
    date->m_className = "Date";
    if (g_pJSDatePrototype != nullptr) date->m_pPrototype = g_pJSDatePrototype;
    VVObjectBase_SetRealVar(date, "[[PrimitiveValue]]", time, 0);
    RValue_Release(result);
    JS_SetObjectValue(result, date);
}

// The arguments choose the source of the time: none takes the clock, a single string is parsed,
// any other single value is a millisecond count, and two or more are date parts with the defaults
// of JS_Date_UTC.
void JS_Date_Construct(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    RValue time;
    RValue_SetReal(&time, 0);
    if (argc == 0) {
        JS_Date_Now(time, self, other, 0, nullptr);
    } else if (argc == 1 && RValue_Kind(&args[0]) == VALUE_STRING) {
        JS_Date_Parse(time, self, other, argc, args);
        RValue_SetReal(&time, JS_Date_TimeClip(time.val));
    } else if (argc == 1) {
        // A number is read as the game's builtins read one, NaN and the
        // infinities as 0; a time value is a whole millisecond within 8.64e15
        // of 1970, else NaN.
        const uint32_t kind = RValue_Kind(&args[0]);
        double number = ArgReal(argc, args, 0, 0);
        if ((kind == VALUE_REAL || kind == VALUE_BOOL) && !std::isfinite(number)) number = 0;
        RValue_SetReal(&time, JS_Date_TimeClip(number));
    } else {
        double year = ArgReal(argc, args, 0, 0);
        if (!std::isnan(year) && year >= 0 && year <= 99) year += 1900;
        const double day = JS_Date_MakeDay(year, ArgReal(argc, args, 1, 0), ArgReal(argc, args, 2, 1));
        const double clock = JS_Date_MakeTime(ArgReal(argc, args, 3, 0), ArgReal(argc, args, 4, 0),
                                              ArgReal(argc, args, 5, 0), ArgReal(argc, args, 6, 0));
        // When converting an argument threw, the parts mean nothing. A date object is still made,
        // with time 0, while the exception goes on unwinding.
        RValue_SetReal(&time, JS_Unwinding() ? 0.0 : JS_Date_TimeClip(JS_Date_MakeDate(day, clock)));
    }
    JS_MakeDateObject(&result, time.val);
}

void JS_Boolean_Call(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue_SetBool(&result, argc > 0 && JS_ToBoolean(&args[0]));
}

void JS_Object_ToString(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    VVObjectBase* object = SelfObject(self);
    // With no object or no class name the text is "[object ]".
    const std::string text =
        std::string("[object ") + (object != nullptr && object->m_className ? object->m_className : "") + "]";
    RValue_Release(&result);
    RValue_MakeString(&result, text.c_str());
}

void JS_Object_ValueOf(RValue& result, CInstance* self, CInstance*, int, RValue*)
{
    RValue_Release(&result);
    JS_SetObjectValue(&result, SelfObject(self));
}

void JS_Object_IsPrototypeOf(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    if (argc < 1 || RValue_Kind(&args[0]) != VALUE_OBJECT || args[0].pObj == nullptr) {
        RValue_SetReal(&result, 0);
        return;
    }
    VVObjectBase* object = SelfObject(self);
    bool found = false;
    int steps = 0;
    // The walk starts at the value's prototype, so the value itself is not compared. The step
    // limit, the number of objects in the table, ends the walk on a chain that leads back into
    // itself.
    for (VVObjectBase* at = args[0].pObj->m_pPrototype; at != nullptr && !found && steps <= g_ObjectTable.count;
         at = at->m_pPrototype, ++steps)
        found = at == object;
    RValue_SetBool(&result, found);
}

void JS_Array_IsArray(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const bool array = argc > 0 && RValue_Kind(&args[0]) == VALUE_OBJECT && args[0].pObj != nullptr &&
                       args[0].pObj->m_className != nullptr && std::strcmp(args[0].pObj->m_className, "Array") == 0;
    RValue_SetBool(&result, array);
}

namespace {

// The search value, the element store and the start of indexOf and lastIndexOf.
struct Search {
    RValue value;
    VVObjectBase* store;
};
Search SearchOf(CInstance* self, int argc, RValue* args)
{
    Search s{};
    RValue_SetUndefined(&s.value);
    // The cell is borrowed without taking a reference: it is valid only as long as the arguments
    // are, and must not be released.
    if (argc > 0) s.value = args[0];
    s.store = StoreOf(SelfObject(self));
    return s;
}

uint32_t StartOf(int argc, RValue* args, uint32_t absent)
{
    if (argc < 2) return absent;
    RValue out;
    // A conversion that fails leaves this 0 as the start.
    RValue_SetReal(&out, 0);
    JS_ToInt32(&out, &args[1]);
    return uint32_t(int32_t(out.val));
}

} // namespace

void JS_Array_IndexOf(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    // Written first, so that every later return without a match already answers -1.
    RValue_SetReal(&result, -1);
    Search s = SearchOf(self, argc, args);
    if (s.store == nullptr) return;
    for (uint32_t i = StartOf(argc, args, 0); i < uint32_t(s.store->m_slotCount); ++i)
        if (JS_StrictEquals(&s.store->m_pSlots[i], &s.value)) return RValue_SetReal(&result, double(i));
}

void JS_Array_LastIndexOf(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    RValue_SetReal(&result, -1);
    Search s = SearchOf(self, argc, args);
    // An empty store must leave here, as the count less 1 would wrap to the largest uint32_t.
    if (s.store == nullptr || s.store->m_slotCount == 0) return;
    const uint32_t last = uint32_t(s.store->m_slotCount) - 1;
    uint32_t start = StartOf(argc, args, last);
    // A start beyond the end is drawn back to the last element; without this the loop would read
    // past the store.
    if (start > last) start = last;
    // Signed and wider than the index, so that it can reach -1 and end the loop; an unsigned
    // counter would wrap round instead.
    for (int64_t i = start; i >= 0; --i)
        if (JS_StrictEquals(&s.store->m_pSlots[i], &s.value)) return RValue_SetReal(&result, double(i));
}

void JS_Array_Unshift(RValue& result, CInstance* self, CInstance*, int argc, RValue* args)
{
    VVObjectBase* array = SelfObject(self);
    VVObjectBase* store = StoreOf(array);
    const int n = store != nullptr ? store->m_slotCount : 0;
    RValue_SetReal(&result, double(n + (argc > 0 ? argc : 0)));
    if (store == nullptr || argc <= 0) return;
    if (n + argc > store->m_slotCapacity) {
        // The store grows geometrically; the old elements keep their references.
        int capacity = store->m_slotCapacity > 0 ? store->m_slotCapacity : 4;
        while (capacity < n + argc) capacity *= 2;
        auto* grown = static_cast<RValue*>(MEMORY_ALLOC_CLEAR(sizeof(RValue) * size_t(capacity)));
        std::memcpy(static_cast<void*>(grown), store->m_pSlots, sizeof(RValue) * size_t(n));
        // Only the old block is freed. Its values live on in the copied cells, so they must not be
        // released here.
        MemoryManager_Free(store->m_pSlots);
        store->m_pSlots = grown;
        store->m_slotCapacity = capacity;
    }
    // Old and new places overlap when there are more elements than arguments, which memmove allows
    // and memcpy does not.
    std::memmove(static_cast<void*>(store->m_pSlots + argc), store->m_pSlots, sizeof(RValue) * size_t(n));
    ContextStackScope owner(array);
    for (int i = 0; i < argc; ++i) {
        // After the move these cells may still hold the bits of elements that now live further up.
        // Setting them undefined first keeps the assignment from treating those bits as values of
        // its own.
        RValue_SetUndefined(&store->m_pSlots[i]);
        RValue_Assign(&store->m_pSlots[i], &args[i]);
        store->m_pSlots[i].flags = 7;
    }
    store->m_slotCount = n + argc;
    // Arrays whose "length" is a variable keep it in step; the built-in
    // Array's "length" reads the store.
    if (VVObjectBase_HasVar(array, "length")) VVObjectBase_SetIntVar(array, "length", n + argc, 6);
}

void JS_Array_ToString(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    VVObjectBase* array = SelfObject(self);
    RValue join;
    RValue_SetUndefined(&join);
    // The method is looked up by name at each call, so a "join" that a script has put in its place
    // is the one used. If none is callable, the text is that of JS_Object_ToString.
    if (array != nullptr) JS_Get(array, &join, "join");
    if (JS_IsCallable(&join)) {
        JS_Call(array, &result, static_cast<CScriptRef*>(join.pObj), 0, nullptr);
        return;
    }
    RValue_Release(&join);
    JS_Object_ToString(result, self, other, argc, args);
}

void JS_Math_Random(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    double value = Random_Real(1.0);
    // Keeps the result below 1 even when the generator returns its upper bound.
    if (value >= 1.0) value = 0.0;
    RValue_SetReal(&result, value);
}

bool Real_IsSignClear(double value)
{
    // The sign bit tells -0 from 0, which a comparison with 0 cannot: -0 answers false.
    return !std::signbit(value);
}

// Splits off the lowest digit and puts it in front: 255 in radix 16 gives 15, then 15 again, so
// "ff". The sign and the fraction are dropped. `x` must be finite and `radix` 2 to 36, the span of
// the digit table.
std::string Number_IntegerDigits(double x, int radix)
{
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    x = std::floor(std::fabs(x));
    if (x < 1) return "0";
    std::string out;
    // The largest finite double has 1024 binary digits, so this size limit cuts nothing off.
    while (x >= 1 && out.size() < 1100) {
        const double rest = std::fmod(x, radix);
        out.insert(out.begin(), kDigits[int(rest)]);
        x = std::floor(x / radix);
    }
    return out;
}

// Each multiplication brings the next digit in front of the point: 0.5 in radix 2 becomes 1.0,
// giving "1" with nothing left. `x` must be below 1, or the first digit could fall outside the
// table. `limit` ends fractions that do not come out even, such as 0.1 in radix 3.
std::string Number_FractionDigits(double x, int radix, size_t limit)
{
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    while (x > 0 && out.size() < limit) {
        x *= radix;
        const double digit = std::floor(x);
        out += kDigits[int(digit)];
        x -= digit;
    }
    return out;
}

// Maps the codes of the call functions to those of the sort: 1, not callable, becomes -5 and 2,
// unwinding, becomes -4.
int JS_SortResult(int callResult)
{
    return callResult == 1 ? -5 : callResult == 2 ? -4 : 0;
}

int JS_SortCompareCall(const RValue* comparator, const RValue* a, const RValue* b)
{
    if (!JS_IsCallable(comparator)) return -5;
    // Borrowed copies of the two cells; the values still belong to the array being sorted, so they
    // are not released here.
    RValue args[2] = {*a, *b};
    RValue answer;
    RValue_SetUndefined(&answer);
    const int code = JS_Call(nullptr, &answer, static_cast<CScriptRef*>(comparator->pObj), 2, args);
    if (code == 2) {
        RValue_Release(&answer);
        return -4;
    }
    RValue number;
    RValue_SetReal(&number, 0);
    JS_ToNumber(&number, &answer);
    RValue_Release(&answer);
    // The fraction is cut off, so an answer of -0.5 counts as equal. NaN fails both comparisons
    // below and counts as equal too.
    const double truncated = std::trunc(number.val);
    // Only the sign is passed on, so a comparator that returns -4 or -5 is not mistaken for a
    // failure.
    return truncated < 0 ? -1 : truncated > 0 ? 1 : 0;
}

int JS_SortPartition(RValue* values, int low, int high, const RValue* comparator)
{
    while (low < high) {
        // The middle element becomes the pivot and waits at `low`, so values that are already in
        // order split evenly rather than one at a time.
        Swap(values, low, low + (high - low) / 2);
        // Cells from low + 1 to `last` are less than the pivot, and those after it up to `i` are
        // not. For 5 8 3 with pivot 5, the 3 changes places with the 8, and the final swap gives 3
        // 5 8.
        int last = low;
        for (int i = low + 1; i <= high; ++i) {
            const int answer = JS_SortCompareCall(comparator, &values[i], &values[low]);
            // A failure stops the sort halfway. The values are then partly ordered, but as they
            // are only ever swapped, none is lost or doubled.
            if (answer == -4 || answer == -5) return answer;
            if (answer < 0) Swap(values, i, ++last);
        }
        Swap(values, low, last);
        // The smaller side recursively, the larger in this loop: the depth
        // stays logarithmic whatever the order.
        if (last - low < high - last) {
            if (const int code = JS_SortPartition(values, low, last - 1, comparator)) return code;
            low = last + 1;
        } else {
            if (const int code = JS_SortPartition(values, last + 1, high, comparator)) return code;
            high = last - 1;
        }
    }
    return 0;
}

bool JS_SplitMatch(const char* text, int position, const char* separator, JS_Match* match)
{
    const size_t length = std::strlen(separator);
    // The length is checked first, so that memcmp does not read past the end of the text.
    if (position < 0 || std::strlen(text) < size_t(position) + length ||
        std::memcmp(text + position, separator, length) != 0)
        return false;
    // An empty separator matches with `end` equal to `position`, so a loop over matches has to
    // move forward by itself.
    match->end = position + int(length);
    match->captures.clear();
    return true;
}

std::string JS_ReplaceSubstitute(const char* subject, int start, const std::vector<JS_Match>& matches,
                                 const RValue* replacement, bool isFunction, VVObjectBase* globalScope)
{
    std::string out;
    int at = start;
    // This text is owned here and freed at the end. It stays null for a function, which is called
    // anew for every match.
    char* replaceText = isFunction ? nullptr : RValue_ToText(replacement);
    for (const JS_Match& match : matches) {
        // Without captures[0] the position of the match is unknown, so it is passed over and its
        // text stays in the output.
        if (match.captures.empty()) continue;
        const JS_Match::Capture& whole = match.captures[0];
        // Copies what lies between the previous match and this one. The matches must be in
        // ascending order without overlap, or the length would go below 0 and wrap.
        out.append(subject + at, size_t(whole.start - at));
        if (isFunction && JS_IsCallable(replacement)) {
            // The function receives the whole match, then the groups, the position and the
            // subject; two groups make five arguments.
            std::vector<RValue> args(match.captures.size() + 2);
            for (size_t i = 0; i < match.captures.size(); ++i) RValue_MakeString(&args[i], match.captures[i].text.c_str());
            RValue_SetReal(&args[match.captures.size()], whole.start);
            RValue_MakeString(&args[match.captures.size() + 1], subject);
            RValue answer;
            RValue_SetUndefined(&answer);
            JS_Call(globalScope, &answer, static_cast<CScriptRef*>(replacement->pObj), int(args.size()), args.data());
            char* text = RValue_ToText(&answer);
            out += text != nullptr ? text : "";
            MemoryManager_Free(text);
            RValue_Release(&answer);
            for (RValue& a : args) RValue_Release(&a);
        } else if (replaceText != nullptr) {
            const size_t count = match.captures.size();
            for (const char* p = replaceText; *p != '\0'; ++p) {
                // A '$' at the very end has nothing to introduce and is kept as a plain character.
                if (*p != '$' || p[1] == '\0') {
                    out += *p;
                    continue;
                }
                const char next = p[1];
                if (next == '$') {
                    out += '$';
                } else if (next == '&') {
                    out += whole.text;
                } else if (next == '`') {
                    out.append(subject + start, size_t(whole.start - start));
                } else if (next == '\'') {
                    out += subject + whole.end;
                } else if (next >= '0' && next <= '9') {
                    size_t n = size_t(next - '0');
                    // A second digit is read only when there are at least ten captures, the whole
                    // match included. With three, "$11" is group 1 followed by the character "1";
                    // with twelve, it is group 11.
                    if (count >= 10 && p[2] >= '0' && p[2] <= '9') {
                        n = n * 10 + size_t(p[2] - '0');
                        ++p;
                    }
                    // A number without a matching group inserts nothing.
                    if (n < count) out += match.captures[n].text;
                } else {
                    out += '$';
                    out += next;
                }
                // Skips the character after '$'; the loop's own step then passes the last
                // character used.
                ++p;
            }
        }
        at = whole.end;
    }
    // Adds the rest behind the last match, or everything from `start` on when there was none. Text
    // before `start` is not part of the result.
    out += subject + at;
    MemoryManager_Free(replaceText);
    return out;
}
