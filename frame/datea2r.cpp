#include "frame/datea2r.h"

#include <string_view>

namespace cv3 {
namespace {

// For month m, the character at position m less "1", added to 30 * (m - 1),
// gives the days before the first of the month in a common year.
constexpr std::string_view kMonthOffsets = "120112234455";

bool IsLeap(std::int32_t y) { return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0); }

}  // namespace

void DayNumber(std::int16_t month, std::int16_t day, std::int16_t year, std::int32_t& days) {
  // A month outside 1-12 has no character in the table; it counts as 0, so
  // such a date still gets a number (below 0 for months before the first).
  const int digit =
      month >= 1 && month <= 12 ? kMonthOffsets[static_cast<std::size_t>(month - 1)] - '0' : 0;
  std::int32_t n = 30 * (month - 1) + (digit - 1) + (day - 1);
  std::int32_t y = year;
  if (y < 100) y += 1900;
  if (IsLeap(y) && month > 2) n += 1;
  for (std::int32_t k = 1899; k < y; ++k) n += IsLeap(k) ? 366 : 365;
  days = n;
}

}  // namespace cv3
