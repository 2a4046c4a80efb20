// The calendar window of the shared utility module.
#include "services/util_calendar.h"

#include <array>
#include <cmath>

#include "platform/pc/text.h"
#include "services/util.h"
#include "services/util_screen.h"
#include "toolkit/box.h"
#include "toolkit/numtext.h"

namespace cv3 {

namespace {

// Lays out one month as a boxed grid of weeks and holds the date arithmetic behind it.
// ShowCalendar splits the date text into numbers and returns before drawing if they name no month.
// It then draws frame and heading and fills the grid from two figures, the weekday of the first
// and the length of the month. No state is kept between calls.
constexpr std::string_view kWeekdays = "Sun Mon Tue Wed Thu Fri Sat";
constexpr int kHighlightForeground = 0, kHighlightBackground = 7;

// Starts from 0, so a month outside 1-12 counts no days.
int Days(int month, int year) {
  std::int16_t days = 0;
  DaysInMonth(month, year, days);
  return days;
}

}  // namespace

std::int16_t DateTimeFieldValue(std::string_view text) {
  const double v = std::nearbyint(ValueOf(text));
  // The range is tested on the double, before the cast, because casting a value beyond 16 bits is
  // undefined; a NaN fails both tests and gives 0 too.
  return v >= -32768 && v <= 32767 ? static_cast<std::int16_t>(v) : 0;
}

void DateFields(std::string_view date, std::int16_t& month, std::int16_t& day, std::int16_t& year) {
  month = day = year = 0;
  if (date.size() < 10) return;
  month = DateTimeFieldValue(date.substr(0, 2));
  day = DateTimeFieldValue(date.substr(3, 2));
  year = DateTimeFieldValue(date.substr(date.size() - 4));
}

std::int16_t IsLeapYear(int year) {
  return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 1 : 0;
}

void DaysInMonth(int month, int year, std::int16_t& days) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      days = 31;
      break;
    case 4:
    case 6:
    case 9:
    case 11:
      days = 30;
      break;
    case 2:
      days = IsLeapYear(year) ? 29 : 28;
      break;
    default:
      break;
  }
}

std::int16_t FirstWeekday(int month, int year) {
  // In single precision, as the suite computes it; every month of the years
  // 1980-2999 comes out exact (the tests compare them all).
  float d = 1;
  for (int k = 1; k < month; ++k) d += static_cast<float>(Days(k, year));
  const auto y = static_cast<float>(year);
  // 365 days a year plus the leap days, less the century years that are not leap: for 1992, 727080
  // + 497 - 15 = 727562.
  const float t = 365.0f * y + std::floor((y - 1.0f) / 4.0f) -
                  std::floor(0.75f * std::floor((y - 1.0f) / 100.0f) + 0.75f);
  const float s = d + t;
  // Reduces the day count to 0-6: January 1992 has s = 727563, a multiple of 7 plus 4, so this
  // gives -3 + 6 = 3, a Wednesday.
  return static_cast<std::int16_t>(std::lround(s + 7.0f * std::floor(-s / 7.0f) + 6.0f));
}

void MonthName(int month, int style, std::string& name) {
  if (month < 1 || month > 12) return;
  const auto i = static_cast<std::size_t>(month - 1);
  name = style == 1 ? kShortMonths[i] : kLongMonths[i];
}

int HorizontalDividerFor(int frame_style) {
  int style = frame_style > 4 ? frame_style - 4 : frame_style;
  if (style == 1 || style == 3) style = 3;
  if (style == 2 || style == 4) style = 4;
  return style;
}

void ShowCalendar(Machine& m, std::string_view date, int row, int column, int frame_style,
                  int frame_colour, int text_colour, int background) {
  std::int16_t month = 0, day = 0, year = 0;
  DateFields(date, month, day, year);
  if (month == 0 || day == 0 || year == 0) return;
  // A month outside 1-12 has neither name nor days to lay out.
  if (month < 1 || month > 12 || year < 1) return;

  DrawBox(m, row, column, row + 10, column + 30, frame_style, frame_colour, background, "");
  DrawDivider(m, row + 2, column, row + 2, column + 30, HorizontalDividerFor(frame_style),
              frame_colour, background);
  std::string name;
  MonthName(month, 2, name);
  PrintAt(m, row + 1, column + 2, text_colour, background, name);
  PrintAt(m, row + 1, column + 24, text_colour, background, Trim(NumberText(year), " "));
  PrintAt(m, row + 3, column + 2, text_colour, background, kWeekdays);

  const int first = FirstWeekday(month, year);
  const int days = Days(month, year);
  // k numbers the grid's cells from 1, and n is the day in a cell: with first = 3, day 1 falls in
  // cell 4, under "Wed". The last row of the loop is the box's bottom border, but its cells start
  // at k = 43, where n is at least 37, so nothing overwrites it.
  int k = 1;
  for (int r = row + 4; r <= row + 10; ++r) {
    for (int u = 1; u <= 25; u += 4) {
      const int n = k - first;
      if (n >= 1 && n <= days) {
        // Exactly two characters for each day, "5 " or "12", so the highlight has one width.
        std::string text = std::to_string(n) + " ";
        text.resize(2);
        const bool given = n == day;
        PrintAt(m, r, column + u + 1, given ? kHighlightForeground : text_colour,
                given ? kHighlightBackground : background, text);
      }
      ++k;
    }
  }
}

}  // namespace cv3
