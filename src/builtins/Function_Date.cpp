#include "builtins/Function_Date.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <string>

#include "code/Code_Function.h"
#include "foundation/Error_Report.h"
#include "foundation/RValue.h"

namespace {

constexpr double kUnixEpochDay = 25569.0;  // 1 January 1970 in days since 30 December 1899
constexpr int64_t kSecondsPerDay = 86400;
// The last second a broken-down year still holds (the year fits an int with
// room to move by any int32 amount of days).
constexpr double kLargestSeconds = 6.7e16;

bool s_utc = false;

bool IsLeapYear(int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int64_t year, int month0)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month0 == 1 && IsLeapYear(year) ? 29 : kDays[month0];
}

// The broken-down time of seconds since 1970, local or UTC; false for seconds
// before 1970 or beyond what a broken-down year holds.
bool Split(int64_t seconds, bool utc, std::tm& parts)
{
    if (seconds < 0) return false;
    const std::time_t t = std::time_t(seconds);
    return (utc ? gmtime_r(&t, &parts) : localtime_r(&t, &parts)) != nullptr;
}

// Takes a date value apart by the time-zone setting.
bool TakeApart(double value, std::tm& parts)
{
    int64_t seconds = 0;
    return Date_ToSeconds(value, seconds) && Split(seconds, s_utc, parts);
}

// Seconds since 1970 of the broken-down time (its fields normalised), or -1
// when the conversion fails or lands outside what a value can be taken apart
// from.
int64_t Join(std::tm parts, bool utc)
{
    parts.tm_isdst = -1;
    const std::time_t t = utc ? timegm(&parts) : std::mktime(&parts);
    return t < 0 || double(t) >= kLargestSeconds ? -1 : int64_t(t);
}

int ClampToInt(int64_t n)
{
    return int(std::clamp<int64_t>(n, INT_MIN, INT_MAX));
}

// Seconds from the start of the value's year to it.
int64_t SecondsOfYear(const std::tm& parts)
{
    const int64_t year = int64_t(parts.tm_year) + 1900;
    int64_t days = parts.tm_mday - 1;
    for (int m = 0; m < parts.tm_mon; ++m) days += DaysInMonth(year, m);
    return days * kSecondsPerDay + parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
}

double ToReal(const BuiltinArgs& args, int at)
{
    return VVGetReal(args, at);
}

// The value built from year, month (1 to 12), day and time of day by the
// time-zone setting. Dates before 1970 cannot be built.
double Build(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    std::tm parts{};
    parts.tm_year = ClampToInt(std::max<int64_t>(year, 1900) - 1900);
    parts.tm_mon = ClampToInt(month - 1);
    parts.tm_mday = ClampToInt(day);
    parts.tm_hour = ClampToInt(hour);
    parts.tm_min = ClampToInt(minute);
    parts.tm_sec = ClampToInt(second);
    const int64_t seconds = Join(parts, s_utc);
    if (seconds < 0) {
        Error_Fatal("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        return Date_FromSeconds(-1);
    }
    return Date_FromSeconds(seconds);
}

bool ValidTime(int32_t hour, int32_t minute, int32_t second)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

bool ValidDate(int32_t year, int32_t month, int32_t day)
{
    return year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month - 1);
}

// date_create_datetime(year, month, day, hour, minute, second)
void F_DateCreateDateTime(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, Build(VVGetInt32(args, 0), VVGetInt32(args, 1), VVGetInt32(args, 2),
                                  VVGetInt32(args, 3), VVGetInt32(args, 4), VVGetInt32(args, 5)));
}

// date_create_date(year, month, day): at 00:00:00.
void F_DateCreateDate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, Build(VVGetInt32(args, 0), VVGetInt32(args, 1), VVGetInt32(args, 2), 0, 0, 0));
}

// date_create_time(hour, minute, second): a time of day on the first day of
// the count (the day part 0), as date_time_of gives it; a day before 1970
// cannot go through the calendar conversion, so the fields are counted here.
// Hours, minutes and seconds beyond their range carry over as they would in a
// date.
void F_DateCreateTime(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int64_t seconds =
        int64_t(VVGetInt32(args, 0)) * 3600 + int64_t(VVGetInt32(args, 1)) * 60 + VVGetInt32(args, 2);
    RValue_SetReal(&result, double(seconds) / double(kSecondsPerDay));
}

// date_valid_datetime(year, month, day, hour, minute, second)
void F_DateValidDateTime(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const bool valid = ValidDate(VVGetInt32(args, 0), VVGetInt32(args, 1), VVGetInt32(args, 2)) &&
                       ValidTime(VVGetInt32(args, 3), VVGetInt32(args, 4), VVGetInt32(args, 5));
    RValue_SetReal(&result, valid ? 1.0 : 0.0);
}

void F_DateValidDate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, ValidDate(VVGetInt32(args, 0), VVGetInt32(args, 1), VVGetInt32(args, 2)) ? 1.0 : 0.0);
}

void F_DateValidTime(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, ValidTime(VVGetInt32(args, 0), VVGetInt32(args, 1), VVGetInt32(args, 2)) ? 1.0 : 0.0);
}

// date_inc_*(value, amount): the field moved in UTC whatever the setting, so
// that a day is always 24 hours; the rebuild normalises the fields (31 January
// and a month is 3 March). -1 when the value cannot be taken apart or the
// result leaves what a conversion holds.
enum class Field { kYear, kMonth, kWeek, kDay, kHour, kMinute, kSecond };
template <Field F> void F_DateInc(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const double value = ToReal(args, 0);
    const int64_t amount = VVGetInt32(args, 1);
    int64_t seconds = 0;
    std::tm parts{};
    RValue_SetReal(&result, -1.0);
    if (!Date_ToSeconds(value, seconds) || !Split(seconds, true, parts)) return;
    auto add = [](int& field, int64_t by) { field = ClampToInt(field + by); };
    switch (F) {
    case Field::kYear: add(parts.tm_year, amount); break;
    case Field::kMonth: add(parts.tm_mon, amount); break;
    case Field::kWeek: add(parts.tm_mday, 7 * amount); break;
    case Field::kDay: add(parts.tm_mday, amount); break;
    case Field::kHour: add(parts.tm_hour, amount); break;
    case Field::kMinute: add(parts.tm_min, amount); break;
    case Field::kSecond: add(parts.tm_sec, amount); break;
    }
    const int64_t moved = Join(parts, true);
    if (moved >= 0) RValue_SetReal(&result, Date_FromSeconds(moved));
}

// date_get_*(value): a part of the value taken apart, or the part's failure
// result for a value that cannot be.
using PartOf = double (*)(const std::tm&);
template <PartOf Part, int Failure> void F_DateGet(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    std::tm parts{};
    RValue_SetReal(&result, TakeApart(ToReal(args, 0), parts) ? Part(parts) : double(Failure));
}

double YearOf(const std::tm& t) { return t.tm_year + 1900.0; }
double MonthOf(const std::tm& t) { return t.tm_mon + 1.0; }
double WeekOf(const std::tm& t) { return double((SecondsOfYear(t) / kSecondsPerDay + 1) / 7); }
double DayOf(const std::tm& t) { return t.tm_mday; }
double HourOf(const std::tm& t) { return t.tm_hour; }
double MinuteOf(const std::tm& t) { return t.tm_min; }
double SecondOf(const std::tm& t) { return t.tm_sec; }
double WeekdayOf(const std::tm& t) { return t.tm_wday; }
double DayOfYear(const std::tm& t) { return double(SecondsOfYear(t) / kSecondsPerDay + 1); }
double HourOfYear(const std::tm& t) { return double(SecondsOfYear(t) / 3600); }
double MinuteOfYear(const std::tm& t) { return double(SecondsOfYear(t) / 60); }
double SecondOfYear(const std::tm& t) { return double(SecondsOfYear(t)); }
double DaysInMonthOf(const std::tm& t) { return DaysInMonth(t.tm_year + 1900LL, t.tm_mon); }
double DaysInYearOf(const std::tm& t) { return IsLeapYear(t.tm_year + 1900LL) ? 366 : 365; }
double LeapYearOf(const std::tm& t) { return IsLeapYear(t.tm_year + 1900LL) ? 1 : 0; }

// date_*_span(d1, d2): the distance between two values in a unit.
using DaysToUnit = double (*)(double days);
template <DaysToUnit Unit> void F_DateSpan(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, Unit(std::fabs(ToReal(args, 0) - ToReal(args, 1))));
}

double Years(double days) { return days / 365.25; }
double Months(double days) { return days * 12 / 365.25; }
double Weeks(double days) { return days / 7; }
double Days(double days) { return days; }
double Hours(double days) { return days * 24; }
double Minutes(double days) { return days * 1440; }
double Seconds(double days) { return days * 86400; }

int Compare(double a, double b)
{
    return a > b ? 1 : a < b ? -1 : 0;
}

// The time of day of a value; it keeps the value's sign.
double TimeOf(double value)
{
    return value - std::trunc(value);
}

void F_DateCompareDateTime(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, Compare(ToReal(args, 0), ToReal(args, 1)));
}

void F_DateCompareDate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, Compare(VVGetInt32(args, 0), VVGetInt32(args, 1)));
}

void F_DateCompareTime(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, Compare(TimeOf(ToReal(args, 0)), TimeOf(ToReal(args, 1))));
}

void F_DateDateOf(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, std::trunc(ToReal(args, 0)));
}

void F_DateTimeOf(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, TimeOf(ToReal(args, 0)));
}

// date_*_string(value): the value taken apart and written in the user's
// own form of the date, the time or both.
template <char Conversion> void F_DateString(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    std::tm parts{};
    if (!TakeApart(ToReal(args, 0), parts)) {
        RValue_SetString(&result, "invalid time");
        return;
    }
    const char* current = std::setlocale(LC_TIME, nullptr);
    const std::string previous = current != nullptr ? current : "C";
    std::setlocale(LC_TIME, "");
    const char format[] = {'%', Conversion, '\0'};
    char text[1024];
    const size_t length = std::strftime(text, sizeof(text), format, &parts);
    text[length] = '\0';
    std::setlocale(LC_TIME, previous.c_str());
    RValue_SetString(&result, text);
}

// date_current_datetime(), date_current_date(), date_current_time(): all the
// current time, time of day included.
void F_DateCurrent(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, Date_FromSeconds(int64_t(std::time(nullptr))));
}

// date_is_today(value): the same year and day of the year as now.
void F_DateIsToday(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    std::tm parts{}, now{};
    Date_Now(now);
    const bool today = TakeApart(ToReal(args, 0), parts) && parts.tm_year == now.tm_year &&
                       parts.tm_mon == now.tm_mon && parts.tm_yday == now.tm_yday;
    RValue_SetReal(&result, today ? 1.0 : 0.0);
}

void F_DateSetTimezone(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Date_SetUtc(VVGetInt32(args, 0) != 0);
    RValue_SetReal(&result, 0.0);
}

void F_DateGetTimezone(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    RValue_SetReal(&result, s_utc ? 1.0 : 0.0);
}

} // namespace

void Date_Now(std::tm& now)
{
    const std::time_t t = std::time(nullptr);
    now = {};
    if (s_utc)
        gmtime_r(&t, &now);
    else
        localtime_r(&t, &now);
}

bool Date_IsUtc()
{
    return s_utc;
}

void Date_SetUtc(bool utc)
{
    s_utc = utc;
}

double Date_FromSeconds(int64_t seconds)
{
    return (double(seconds) + 0.5) / double(kSecondsPerDay) + kUnixEpochDay;
}

bool Date_ToSeconds(double value, int64_t& seconds)
{
    const double exact = (value - kUnixEpochDay) * double(kSecondsPerDay);
    if (!(exact > -1.0 && exact < kLargestSeconds)) return false;  // NaN fails too
    seconds = int64_t(exact);
    return true;
}

// Binds the date builtins of the "Misc.." table.
void Function_Date_Register()
{
    Function_Bind("date_current_datetime", F_DateCurrent);
    Function_Bind("date_current_date", F_DateCurrent);
    Function_Bind("date_current_time", F_DateCurrent);
    Function_Bind("date_create_datetime", F_DateCreateDateTime);
    Function_Bind("date_create_date", F_DateCreateDate);
    Function_Bind("date_create_time", F_DateCreateTime);
    Function_Bind("date_valid_datetime", F_DateValidDateTime);
    Function_Bind("date_valid_date", F_DateValidDate);
    Function_Bind("date_valid_time", F_DateValidTime);
    Function_Bind("date_inc_year", F_DateInc<Field::kYear>);
    Function_Bind("date_inc_month", F_DateInc<Field::kMonth>);
    Function_Bind("date_inc_week", F_DateInc<Field::kWeek>);
    Function_Bind("date_inc_day", F_DateInc<Field::kDay>);
    Function_Bind("date_inc_hour", F_DateInc<Field::kHour>);
    Function_Bind("date_inc_minute", F_DateInc<Field::kMinute>);
    Function_Bind("date_inc_second", F_DateInc<Field::kSecond>);
    Function_Bind("date_get_year", F_DateGet<YearOf, -1>);
    Function_Bind("date_get_month", F_DateGet<MonthOf, -1>);
    Function_Bind("date_get_week", F_DateGet<WeekOf, -1>);
    Function_Bind("date_get_day", F_DateGet<DayOf, -1>);
    Function_Bind("date_get_hour", F_DateGet<HourOf, -1>);
    Function_Bind("date_get_minute", F_DateGet<MinuteOf, -1>);
    Function_Bind("date_get_second", F_DateGet<SecondOf, -1>);
    Function_Bind("date_get_weekday", F_DateGet<WeekdayOf, -1>);
    Function_Bind("date_get_day_of_year", F_DateGet<DayOfYear, 0>);
    Function_Bind("date_get_hour_of_year", F_DateGet<HourOfYear, 0>);
    Function_Bind("date_get_minute_of_year", F_DateGet<MinuteOfYear, 0>);
    Function_Bind("date_get_second_of_year", F_DateGet<SecondOfYear, 0>);
    Function_Bind("date_year_span", F_DateSpan<Years>);
    Function_Bind("date_month_span", F_DateSpan<Months>);
    Function_Bind("date_week_span", F_DateSpan<Weeks>);
    Function_Bind("date_day_span", F_DateSpan<Days>);
    Function_Bind("date_hour_span", F_DateSpan<Hours>);
    Function_Bind("date_minute_span", F_DateSpan<Minutes>);
    Function_Bind("date_second_span", F_DateSpan<Seconds>);
    Function_Bind("date_compare_datetime", F_DateCompareDateTime);
    Function_Bind("date_compare_date", F_DateCompareDate);
    Function_Bind("date_compare_time", F_DateCompareTime);
    Function_Bind("date_date_of", F_DateDateOf);
    Function_Bind("date_time_of", F_DateTimeOf);
    Function_Bind("date_datetime_string", F_DateString<'c'>);
    Function_Bind("date_date_string", F_DateString<'x'>);
    Function_Bind("date_time_string", F_DateString<'X'>);
    Function_Bind("date_days_in_month", F_DateGet<DaysInMonthOf, 0>);
    Function_Bind("date_days_in_year", F_DateGet<DaysInYearOf, 365>);
    Function_Bind("date_leap_year", F_DateGet<LeapYearOf, 0>);
    Function_Bind("date_is_today", F_DateIsToday);
    Function_Bind("date_set_timezone", F_DateSetTimezone);
    Function_Bind("date_get_timezone", F_DateGetTimezone);
}
