/*
 * Pins the arithmetic that turns a month, day and year into a count of days from 1 January 1899,
 * and that count into a weekday name. Tables hold the edge cases, and a sweep compares the count
 * with the calendar functions of the platform clock. Both functions under test write through their
 * last argument, so each test fills it beforehand with a value that gives away a call that wrote
 * nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/datea2r.h"
#include "frame/weekday1.h"
#include "platform/pc/clock.h"

namespace cv3 {
namespace {

TEST(DayNumber, CountsFromTheFirstOfJanuary1899) {
  struct Case {
    std::int16_t month, day, year;
    std::int32_t days;
  };
  const Case cases[] = {
      {1, 1, 1899, 0},     {12, 31, 1899, 364},
      {1, 1, 1900, 365},   {3, 1, 1900, 424},  // 1900 is no leap year
      {3, 1, 2000, 36949},                     // 2000 is
      {1, 1, 0, 365},                          // a year below 100 is 1900 + year
      {1, 1, 99, 36524},   {3, 1, 1800, 59},   // before 1899 only the days within the year
      {3, 1, 1600, 60},    {1, 0, 1899, -1},
      {0, 1, 1899, -31},  // no table character for month 0: it counts as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << "/" << c.day << "/" << c.year);
    // No case expects 12345, so a call that left days alone would fail.
    std::int32_t days = 12345;
    DayNumber(c.month, c.day, c.year, days);
    EXPECT_EQ(days, c.days);
  }
}

TEST(DayNumber, AgreesWithTheCivilCalendarForEveryDayFrom1899To2100) {
  // Subtracting the epoch makes the zero day of DaysFromCivil irrelevant. The last day tried is 31
  // December 2100, in a century year without a leap day.
  const std::int64_t epoch = DaysFromCivil(1899, 1, 1);
  for (std::int64_t d = epoch; d < DaysFromCivil(2101, 1, 1); ++d) {
    int y = 0, m = 0, day = 0;
    CivilFromDays(d, y, m, day);
    std::int32_t days = -1;
    DayNumber(static_cast<std::int16_t>(m), static_cast<std::int16_t>(day),
              static_cast<std::int16_t>(y), days);
    ASSERT_EQ(days, d - epoch) << m << "/" << day << "/" << y;
  }
}

TEST(WeekdayName, NamesTheDayOrLeavesTheNameForANegativeRemainder) {
  struct Case {
    std::int16_t month, day, year;
    const char* name;
  };
  // Remainder 0 is Sunday: 29 February 2000 is day 36948, which leaves 2 after division by 7,
  // hence Tuesday. Day -1 leaves -1 and day -31 leaves -3, as C++ division rounds towards zero.
  const Case cases[] = {
      {1, 1, 1899, "Sunday"},
      {1, 2, 1899, "Monday"},
      {2, 29, 2000, "Tuesday"},
      {1, 5, 1992, "Sunday"},
      {1, 1, 2024, "Monday"},
      {7, 4, 1976, "Sunday"},
      {12, 31, 1999, "Friday"},
      {1, 7, 1899, "Saturday"},
      {1, 4, 1899, "Wednesday"},
      {1, 5, 1899, "Thursday"},
      {1, -6, 1899, "Sunday"},   // day number -7: remainder 0, a name all
                                 // the same
      {1, 0, 1899, "(before)"},  // -1
      {0, 1, 1899, "(before)"},  // -31
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << "/" << c.day << "/" << c.year);
    std::string name = "(before)";
    WeekdayName(c.month, c.day, c.year, name);
    EXPECT_EQ(name, c.name);
  }
}

}  // namespace
}  // namespace cv3
