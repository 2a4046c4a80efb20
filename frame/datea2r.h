// Day numbers: the days counted from 1 January 1899, a Sunday.
#pragma once

#include <cstdint>

namespace cv3 {

// Sets days to the number of the date: 0 for 1 January 1899. A year below
// 100 counts as 1900 + year; before 1899 only the days within the year count.
void DayNumber(std::int16_t month, std::int16_t day, std::int16_t year, std::int32_t& days);

}  // namespace cv3
