// The shared utility module of the suite: dates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/machine.h"

namespace cv3 {

// The month names the dates and the calendar write, January first. Held as
// characters, not as views: a table of pointers would be relocated, a page
// of private memory in each program, at every start.
inline constexpr char kLongMonths[12][10] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
inline constexpr char kShortMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// ---- Dates ----------------------------------------------------------------

// The date text "mm-dd-yyyy" (as Today gives it) written out: style 1 as
// "05 Jan 1992", any other style as "January 05 1992"; the year stands
// right-aligned in five characters. A text shorter than 10 characters or a
// month outside 1-12 (or a field beyond 16 bits) leaves result as it
// was.
void DateText(std::string_view date, std::string& result, std::int16_t style);

}  // namespace cv3
