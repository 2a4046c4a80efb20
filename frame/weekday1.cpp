#include "frame/weekday1.h"

#include <array>
#include <string_view>

#include "frame/datea2r.h"
#include "platform/pc/fixedtext.h"

namespace cv3 {
namespace {

// In the order of day numbers modulo 7: day 0, 1 January 1899, was a Sunday.
constexpr std::array<FixedText<9>, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};

}  // namespace

void WeekdayName(std::int16_t month, std::int16_t day, std::int16_t year, std::string& name) {
  std::int32_t n = 0;
  DayNumber(month, day, year, n);
  // The remainder takes the sign of the day number, as C++'s % does.
  const std::int32_t r = n % 7;
  if (r < 0) return;
  name = kWeekdays[static_cast<std::size_t>(r)];
}

}  // namespace cv3
