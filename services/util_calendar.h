// The shared utility module of the suite: the month calendar window and the
// calendar arithmetic it rests on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/machine.h"

namespace cv3 {

// The years the suite's date windows and calendar step through: the DOS
// clock's first year, and the last the calendar lays out.
inline constexpr int kFirstYear = 1980, kLastYear = 2999;

// Month, day and year of a date text "mm-dd-yyyy"; 0, 0, 0 for a text
// shorter than 10 characters (or a field no 16-bit number holds).
void DateFields(std::string_view date, std::int16_t& month, std::int16_t& day, std::int16_t& year);
// The value of a date or time field as a 16-bit variable takes it; 0 when
// it does not fit.
std::int16_t DateTimeFieldValue(std::string_view text);
// 1 for a leap year of the Gregorian calendar, else 0.
std::int16_t IsLeapYear(int year);
// The days of the month; a month outside 1-12 leaves days as it was.
void DaysInMonth(int month, int year, std::int16_t& days);
// The weekday of the first of the month, 0 = Sunday.
std::int16_t FirstWeekday(int month, int year);
// Style 1: "Jan"; any other style: "January". A month outside 1-12 leaves
// name as it was.
void MonthName(int month, int style, std::string& name);

// The 11-row, 31-column calendar of the date's month at (row, column), the
// date's day highlighted; nothing is drawn for a date that names no month
// of the years 1-9999. The window stays on the screen.
void ShowCalendar(Machine& m, std::string_view date, int row, int column, int frame_style,
                  int frame_colour, int text_colour, int background);

// The divider across a box of a frame style (styles 5-8 as 1-4): a single
// line with tees that join the box's sides.
int HorizontalDividerFor(int frame_style);

}  // namespace cv3
