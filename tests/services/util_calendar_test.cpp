/*
 * Checks the calendar arithmetic against the C++ chrono calendar and fixed tables, then the drawn
 * month window cell by cell. The arithmetic tests call the functions directly and hand in
 * variables with known starting values, because results come back through references and some bad
 * input must leave them alone. The drawing tests go through Calendar(), which runs ShowCalendar on
 * a prefilled screen, and DayAt(), which turns a week row and a weekday into a screen position.
 */
#include "services/util_calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

TEST(Calendar, FirstWeekdayAgreesWithTheCivilCalendarFrom1980To2999) {
  namespace c = std::chrono;
  int wrong = 0;
  for (int y = 1980; y <= 2999; ++y) {
    for (unsigned mo = 1; mo <= 12; ++mo) {
      const c::weekday w{c::sys_days{c::year{y} / c::month{mo} / 1}};
      const auto expected = static_cast<std::int16_t>(w.c_encoding());
      if (FirstWeekday(static_cast<int>(mo), y) != expected) {
        ++wrong;
        ADD_FAILURE() << mo << "/" << y << ": " << FirstWeekday(static_cast<int>(mo), y)
                      << " instead of " << expected;
      }
      // The sixth mismatch ends the test, so a wrong formula does not report all 12,240 months.
      if (wrong > 5) return;
    }
  }
  EXPECT_EQ(FirstWeekday(1, 1992), 3);  // Wednesday
  EXPECT_EQ(FirstWeekday(1, 2024), 1);  // Monday
}

TEST(Calendar, LeapYearsAndMonthLengths) {
  // A century year is a leap year only when 400 divides it: 1900 and 2100 have a February of 28
  // days, 2000 and 2400 one of 29.
  const struct {
    int year;
    std::int16_t leap;
    std::int16_t february;
  } years[] = {{1900, 0, 28}, {2000, 1, 29}, {2024, 1, 29}, {2023, 0, 28},
               {1992, 1, 29}, {2100, 0, 28}, {2400, 1, 29}};
  for (const auto& y : years) {
    EXPECT_EQ(IsLeapYear(y.year), y.leap) << y.year;
    std::int16_t days = -1;
    DaysInMonth(2, y.year, days);
    EXPECT_EQ(days, y.february) << y.year;
  }
  const std::int16_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int month = 1; month <= 12; ++month) {
    std::int16_t days = -1;
    DaysInMonth(month, 2023, days);
    EXPECT_EQ(days, lengths[month - 1]) << month;
  }
  for (int month : {0, 13, -1}) {
    std::int16_t days = 77;
    DaysInMonth(month, 2023, days);
    EXPECT_EQ(days, 77) << "left unchanged for month " << month;
  }
}

TEST(Calendar, MonthNamesAndDateFields) {
  std::string name = "unchanged";
  MonthName(5, 1, name);
  EXPECT_EQ(name, "May");
  MonthName(5, 2, name);
  EXPECT_EQ(name, "May");
  MonthName(9, 1, name);
  EXPECT_EQ(name, "Sep");
  MonthName(9, 0, name);
  EXPECT_EQ(name, "September");
  // There is no month 13, so the name from the call before stays.
  MonthName(13, 0, name);
  EXPECT_EQ(name, "September");

  std::int16_t month = 9, day = 9, year = 9;
  DateFields("01-15-1992", month, day, year);
  EXPECT_EQ(month, 1);
  EXPECT_EQ(day, 15);
  EXPECT_EQ(year, 1992);
  // Without the leading zero the text is refused, and the fields are set to 0 rather than keeping
  // 1, 15 and 1992.
  DateFields("1-15-1992", month, day, year);
  EXPECT_EQ(month, 0);
  EXPECT_EQ(day, 0);
  EXPECT_EQ(year, 0);
}

HeadlessResult Calendar(const std::string& date, int row = 5, int column = 20) {
  return RunHeadless(Script(), [&](Machine& m) {
    // The dots mark cells the window has not touched, below the frame or after a date that draws
    // nothing.
    m.pc.screen.Fill(Cell{'.', 0x07});
    ShowCalendar(m, date, row, column, 1, 11, 14, 1);
  });
}

// The day number in the week row w (1-6) under weekday d (0 = Sunday).
std::string DayAt(const HeadlessResult& r, int w, int d, int row = 5, int column = 20) {
  // With the default corner, week 3 and Wednesday (3) give row 5 + 3 + 3 = 11 and column 20 + 2 +
  // 12 = 34.
  return r.Text(row + 3 + w, column + 2 + 4 * d, 2);
}

TEST(ShowCalendar, January1992) {
  const HeadlessResult r = Calendar("01-15-1992");
  // Frame rows 5 and 15, columns 20 and 50; the divider on row 7 joins the
  // double sides.
  EXPECT_EQ(r.Char(5, 20), 201);
  EXPECT_EQ(r.Char(15, 50), 188);
  EXPECT_EQ(r.Char(7, 20), 199);
  EXPECT_EQ(r.Char(7, 35), 196);
  EXPECT_EQ(r.Char(7, 50), 182);
  // The high half of an attribute is the background: 0x1B is 11 on 1 for the frame, 0x1E is 14 on
  // 1 for the text.
  EXPECT_EQ(r.Attr(7, 20), 0x1B);
  EXPECT_EQ(r.Text(6, 22, 7), "January");
  EXPECT_EQ(r.Text(6, 44, 4), "1992");
  EXPECT_EQ(r.Attr(6, 22), 0x1E);
  EXPECT_EQ(r.Text(8, 22, 27), "Sun Mon Tue Wed Thu Fri Sat");
  EXPECT_EQ(DayAt(r, 1, 3), "1 ");  // under Wed
  EXPECT_EQ(DayAt(r, 1, 2), "  ");
  EXPECT_EQ(DayAt(r, 3, 3), "15");
  EXPECT_EQ(r.Attr(11, 34), 0x70);  // the 15 highlighted
  EXPECT_EQ(r.Attr(11, 35), 0x70);
  EXPECT_EQ(r.Attr(11, 30), 0x1E);  // the 14 is not
  EXPECT_EQ(DayAt(r, 5, 5), "31");  // the last, on the fifth week row
  EXPECT_EQ(DayAt(r, 5, 6), "  ");
  EXPECT_EQ(r.Text(14, 21, 29), std::string(29, ' '));  // the sixth row stays empty
  EXPECT_EQ(r.Char(16, 30), '.');
}

// The month begins on a Saturday (6), so the 31st is cell 6 + 30 = 36 counted from 0: five full
// weeks and one day, which is Monday on the sixth row, directly above the bottom frame.
TEST(ShowCalendar, AugustFrom1992UsesSixWeekRows) {
  const HeadlessResult r = Calendar("08-01-1992", 3, 1);
  EXPECT_EQ(DayAt(r, 1, 6, 3, 1), "1 ");  // a Saturday
  EXPECT_EQ(r.Attr(7, 27), 0x70);
  EXPECT_EQ(DayAt(r, 6, 0, 3, 1), "30");
  EXPECT_EQ(DayAt(r, 6, 1, 3, 1), "31");
  // The bottom frame (row 13) is never written over.
  EXPECT_EQ(r.Char(13, 1), 200);
  for (int c = 2; c <= 30; ++c) EXPECT_EQ(r.Char(13, c), 205) << c;
}

TEST(ShowCalendar, FebruaryLengthsAndTextsThatDrawNothing) {
  const HeadlessResult leap = Calendar("02-10-2000");
  EXPECT_EQ(DayAt(leap, 5, 2), "29");  // 1 February 2000 was a Tuesday
  const HeadlessResult plain = Calendar("02-10-1900");
  EXPECT_EQ(DayAt(plain, 1, 4), "1 ");  // 1 February 1900 was a Thursday
  EXPECT_EQ(DayAt(plain, 5, 3), "28");
  EXPECT_EQ(DayAt(plain, 5, 4), "  ");
  // A short month, no text, months 0 and 13, and day 0 must each leave the whole screen as it was.
  for (const char* date : {"1-15-1992", "", "00-15-1992", "13-15-1992", "01-00-1992"}) {
    const HeadlessResult r = Calendar(date);
    for (int row = 1; row <= 25; ++row) ASSERT_EQ(r.Row(row), std::string(80, '.')) << date;
  }
}

}  // namespace
}  // namespace cv3
