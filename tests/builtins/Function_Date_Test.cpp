// The date builtins against a hand-worked calendar: the seconds since 1970 of
// each date below were counted apart from the C library (day counts of whole
// years and months), so a fault shared by the builtins and the library's
// use would still show. Time zones come from TZ set in the test's own
// environment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "builtins/Function_Date.h"
#include "support/BuiltinCall.h"
#include "support/ErrorCapture.h"
#include "support/TimeZoneScope.h"

namespace {

double ValueOf(int64_t seconds)
{
    return (double(seconds) + 0.5) / 86400.0 + 25569.0;
}

double Call(const char* name, std::vector<double> numbers)
{
    return CallForReal(name, numbers);
}

class DateBuiltins : public testing::Test {
protected:
    BuiltinRegistryScope m_registry;
    TimeZoneScope m_zone{"UTC0"};
};

struct CalendarCase {
    int year, month, day, hour, minute, second;
    int64_t seconds;  // since 1970, counted by hand
    int weekday, dayOfYear, week, daysInMonth, leap;
};
const CalendarCase kCalendar[] = {
    {1970, 1, 1, 0, 0, 0, 0, 4, 1, 0, 31, 0},
    {2016, 2, 29, 12, 30, 15, 1456749015, 1, 60, 8, 29, 1},
    {2016, 12, 31, 23, 59, 59, 1483228799, 6, 366, 52, 31, 1},
    {2000, 2, 28, 6, 0, 0, 951717600, 1, 59, 8, 29, 1},     // divisible by 400: leap
    {2100, 2, 1, 0, 0, 0, 4105123200, 1, 32, 4, 28, 0},     // by 100 only: common
    {2017, 1, 6, 23, 59, 59, 1483747199, 5, 6, 0, 31, 0},
    {2017, 1, 7, 0, 0, 0, 1483747200, 6, 7, 1, 31, 0},
    {2038, 1, 19, 3, 14, 8, 2147483648, 2, 19, 2, 31, 0},   // past 32-bit seconds
};

} // namespace

// Built in UTC, each date gives the documented value and every part comes
// back out of it.
TEST_F(DateBuiltins, BuildAndTakeApartAcrossLeapYearsAndMonthEnds)
{
    Call("date_set_timezone", {1});
    for (const CalendarCase& c : kCalendar) {
        const std::string what = std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                                 std::to_string(c.day) + " " + std::to_string(c.hour) + ":" +
                                 std::to_string(c.minute) + ":" + std::to_string(c.second);
        const double value =
            Call("date_create_datetime", {double(c.year), double(c.month), double(c.day), double(c.hour),
                                          double(c.minute), double(c.second)});
        EXPECT_DOUBLE_EQ(value, ValueOf(c.seconds)) << what;
        const struct {
            const char* name;
            double expected;
        } parts[] = {
            {"date_get_year", double(c.year)},
            {"date_get_month", double(c.month)},
            {"date_get_day", double(c.day)},
            {"date_get_hour", double(c.hour)},
            {"date_get_minute", double(c.minute)},
            {"date_get_second", double(c.second)},
            {"date_get_weekday", double(c.weekday)},
            {"date_get_day_of_year", double(c.dayOfYear)},
            {"date_get_week", double(c.week)},
            {"date_get_second_of_year",
             double((c.dayOfYear - 1) * 86400 + c.hour * 3600 + c.minute * 60 + c.second)},
            {"date_get_hour_of_year", double((c.dayOfYear - 1) * 24 + c.hour)},
            {"date_days_in_month", double(c.daysInMonth)},
            {"date_days_in_year", c.leap ? 366.0 : 365.0},
            {"date_leap_year", double(c.leap)},
        };
        for (const auto& part : parts)
            EXPECT_EQ(Call(part.name, {value}), part.expected) << part.name << " of " << what;
        EXPECT_EQ(Call("date_create_date", {double(c.year), double(c.month), double(c.day)}),
                  ValueOf(c.seconds - (c.hour * 3600 + c.minute * 60 + c.second)))
            << what;
    }
}

// Fields out of range roll over as a calendar does, and moving a value moves
// its field with the same roll-over (31 January and a month is 3 March, or 2
// March in a leap year); moving to before 1970 or from there fails with -1.
TEST_F(DateBuiltins, FieldsRollOverWhenBuiltAndMoved)
{
    Call("date_set_timezone", {1});
    EXPECT_EQ(Call("date_create_date", {2017, 13, 1}), ValueOf(1514764800)) << "month 13";
    EXPECT_EQ(Call("date_create_date", {2017, 3, 0}), ValueOf(1488240000)) << "day 0";
    EXPECT_EQ(Call("date_create_datetime", {2016, 12, 31, 24, 0, 0}), ValueOf(1483228800)) << "hour 24";

    struct Case {
        const char* name;
        int64_t from;
        double amount;
        double expected;
    } cases[] = {
        {"date_inc_month", 1485820800, 1, ValueOf(1488499200)},   // 2017-01-31 -> 2017-03-03
        {"date_inc_month", 1454198400, 1, ValueOf(1456876800)},   // 2016-01-31 -> 2016-03-02
        {"date_inc_year", 1456704000, 1, ValueOf(1488326400)},    // 2016-02-29 -> 2017-03-01
        {"date_inc_day", 1483142400, 1, ValueOf(1483228800)},     // 2016-12-31 -> 2017-01-01
        {"date_inc_week", 1451606400, 52, ValueOf(1483056000)},   // 2016-01-01 -> 2016-12-30
        {"date_inc_hour", 1483228799, 1, ValueOf(1483232399)},
        {"date_inc_minute", 1483228799, -60, ValueOf(1483225199)},
        {"date_inc_second", 1483228799, 1, ValueOf(1483228800)},
        {"date_inc_day", 0, -1, -1},                               // before 1970
        {"date_inc_year", 0, 2147483647, -1},                      // past any year
        {"date_inc_week", 1451606400, -2147483647.0 - 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.name, {ValueOf(c.from), c.amount}), c.expected) << c.name << " " << c.from << " by " << c.amount;
}

// The setting decides how values are built and taken apart: a fixed zone
// three hours ahead, and a zone with daylight saving in summer; date_inc_*
// counts in UTC whatever the setting.
TEST_F(DateBuiltins, TimeZoneSettingDecidesLocalOrUtc)
{
    EXPECT_EQ(Call("date_get_timezone", {}), 0) << "local at start";
    {
        TimeZoneScope ahead("<+03>-3");
        EXPECT_EQ(Call("date_create_datetime", {1970, 1, 1, 3, 0, 0}), ValueOf(0));
        EXPECT_EQ(Call("date_get_hour", {ValueOf(43200)}), 15);
        EXPECT_EQ(Call("date_inc_day", {ValueOf(43200), 1}), ValueOf(43200 + 86400));
        Call("date_set_timezone", {1});
        EXPECT_EQ(Call("date_get_timezone", {}), 1);
        EXPECT_EQ(Call("date_get_hour", {ValueOf(43200)}), 12);
        EXPECT_EQ(Call("date_create_datetime", {1970, 1, 1, 3, 0, 0}), ValueOf(3 * 3600));
        Call("date_set_timezone", {0});
        EXPECT_EQ(Call("date_get_timezone", {}), 0);
    }
    {
        TimeZoneScope saving("EST5EDT,M3.2.0,M11.1.0");
        EXPECT_EQ(Call("date_create_datetime", {2016, 7, 1, 12, 0, 0}), ValueOf(1467388800)) << "summer: 4 hours";
        EXPECT_EQ(Call("date_create_datetime", {2016, 1, 1, 0, 0, 0}), ValueOf(1451606400 + 5 * 3600)) << "winter: 5 hours";
        EXPECT_EQ(Call("date_get_hour", {ValueOf(1467388800)}), 12);
    }
}

// Values that cannot be taken apart (before 1970, too large, not a number)
// give each builtin's failure result; building a date before 1970 is the
// documented fatal error; texts follow the C locale's forms here.
TEST_F(DateBuiltins, OutOfRangeValuesGiveTheirFailureResults)
{
    Call("date_set_timezone", {1});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {25568.5, -1e300, 1e300, nan}) {
        struct {
            const char* name;
            double expected;
        } failures[] = {
            {"date_get_year", -1}, {"date_get_hour", -1}, {"date_get_week", -1}, {"date_get_weekday", -1},
            {"date_get_day_of_year", 0}, {"date_get_second_of_year", 0}, {"date_days_in_month", 0},
            {"date_days_in_year", 365}, {"date_leap_year", 0}, {"date_is_today", 0}, {"date_inc_month", -1},
        };
        for (const auto& f : failures) {
            std::vector<double> args{bad};
            if (std::string(f.name) == "date_inc_month") args.push_back(1);
            EXPECT_EQ(Call(f.name, args), f.expected) << f.name << " of " << bad;
        }
        EXPECT_EQ(CallAndDescribe("date_datetime_string", {MakeReal(bad)}), "'invalid time'") << bad;
    }

    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(CallAndDescribe("date_datetime_string", {MakeReal(ValueOf(1456749015))}), "'Mon Feb 29 12:30:15 2016'");
    EXPECT_EQ(CallAndDescribe("date_date_string", {MakeReal(ValueOf(1456749015))}), "'02/29/16'");
    EXPECT_EQ(CallAndDescribe("date_time_string", {MakeReal(ValueOf(1456749015))}), "'12:30:15'");
    unsetenv("LC_ALL");

    struct Valid {
        const char* name;
        std::vector<double> args;
        double expected;
    } valid[] = {
        {"date_valid_date", {2016, 2, 29}, 1}, {"date_valid_date", {2017, 2, 29}, 0},
        {"date_valid_date", {1969, 12, 31}, 0}, {"date_valid_date", {2017, 13, 1}, 0},
        {"date_valid_date", {2017, 0, 1}, 0}, {"date_valid_datetime", {2017, 4, 30, 23, 59, 59}, 1},
        {"date_valid_datetime", {2017, 4, 31, 0, 0, 0}, 0}, {"date_valid_time", {24, 0, 0}, 0},
        {"date_valid_time", {0, 60, 0}, 0}, {"date_valid_time", {0, 0, -1}, 0},
    };
    for (const Valid& v : valid) EXPECT_EQ(Call(v.name, v.args), v.expected) << v.name << " " << v.args[0];

    ErrorCapture errors;
    Call("date_create_date", {1969, 12, 31});
    EXPECT_NE(errors.Take().find("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect"),
              std::string::npos);
    Call("date_create_datetime", {-2147483647.0 - 1, -2147483647.0 - 1, 1, 0, 0, 0});
    EXPECT_FALSE(errors.Take().empty()) << "the lowest year and month";
}

// Comparing, spans and the parts of a value need no calendar; date_create_time
// gives a time of day like date_time_of's.
TEST_F(DateBuiltins, CompareSpansAndParts)
{
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {"date_compare_datetime", {25569.9, 25569.1}, 1},
        {"date_compare_datetime", {25569.1, 25569.9}, -1},
        {"date_compare_date", {25569.9, 25569.1}, 0},
        {"date_compare_date", {25570.1, 25569.9}, 1},
        {"date_compare_time", {25569.9, 25569.1}, 1},
        {"date_compare_time", {25570.25, 25569.25}, 0},
        {"date_year_span", {25569.0, 25569.0 + 365.25}, 1},
        {"date_month_span", {25569.0 + 365.25, 25569.0}, 12},
        {"date_week_span", {14, 0}, 2},
        {"date_day_span", {2.5, 1}, 1.5},
        {"date_hour_span", {1.5, 1}, 12},
        {"date_minute_span", {0, 0.5}, 720},
        {"date_second_span", {0.25, 0}, 21600},
        {"date_date_of", {25569.75}, 25569},
        {"date_time_of", {25569.75}, 0.75},
        {"date_time_of", {-1.25}, -0.25},
        {"date_create_time", {18, 0, 0}, 0.75},
        {"date_create_time", {0, 90, 0}, 1.5 / 24},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Call(c.name, c.args), c.expected) << c.name << " " << c.args[0];
}

// The current date is the system clock's, and date_is_today knows it. A
// reading that midnight (UTC here) cuts in two is taken again: the day it
// read is over by the time it is asked about.
TEST_F(DateBuiltins, CurrentDateIsTheSystemClocks)
{
    for (int reading = 1;; ++reading) {
        const int64_t before = int64_t(std::time(nullptr));
        const double now = Call("date_current_datetime", {});
        const double today = Call("date_is_today", {now});
        const double yesterday = Call("date_is_today", {now - 1});
        const int64_t after = int64_t(std::time(nullptr));
        if (before / 86400 != after / 86400 && reading < 2) continue;
        EXPECT_GE(now, ValueOf(before) - 1e-9);
        EXPECT_LE(now, ValueOf(after) + 1e-9);
        EXPECT_EQ(today, 1);
        EXPECT_EQ(yesterday, 0);
        break;
    }
}
