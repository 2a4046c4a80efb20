// The weekday of a date.
#pragma once

#include <cstdint>
#include <string>

namespace cv3 {

// Sets name to the date's weekday ("Sunday" ... "Saturday"). A negative
// remainder of the day number by 7 (possible only for a day or month below 1)
// leaves name as it was.
void WeekdayName(std::int16_t month, std::int16_t day, std::int16_t year, std::string& name);

}  // namespace cv3
