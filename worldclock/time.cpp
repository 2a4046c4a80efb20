/*
 * Turns the clock's time in the home city into a GMT hour, and that into another city's hour and
 * its text. SelectHomeCity has to run before the stored GMT hour means anything; CityHour is what
 * brings an hour back into 0-23.
 */
#include "worldclock/time.h"

#include "toolkit/numtext.h"

namespace cv3 {

namespace {

// The blanks between the letters and words of the headings vary; their
// lengths are fixed.
constexpr std::array<std::size_t, kCityCount> kHeadingLengths = {39, 27, 33, 21, 33, 30, 28, 30,
                                                                 49, 27, 25, 39, 47, 31, 21, 30};
constexpr bool HeadingsHaveTheirLengths() {
  for (std::size_t i = 0; i < kCities.size(); ++i) {
    if (kCities[i].heading.size() != kHeadingLengths[i]) return false;
  }
  return true;
}
// A heading edited to a different length stops the build here.
static_assert(HeadingsHaveTheirLengths());

}  // namespace

std::int16_t GmtHour(std::string_view now, int home_city) {
  const auto hour = static_cast<int>(ValueOf(now.substr(0, 2)));
  return static_cast<std::int16_t>(hour - CityNumber(home_city).offset);
}

void SelectHomeCity(Machine& m, WorldClockState& state, int k) {
  state.home_city = k;
  state.gmt_hour = GmtHour(m.console.Now(), k);
}

int CityHour(int gmt_hour, int offset) {
  // The remainder keeps its sign: 02:00 in Auckland gives GMT hour -10, Honolulu makes that -20,
  // and adding 24 gives 4.
  const int h = (gmt_hour + offset) % 24;
  return h < 0 ? h + 24 : h;
}

std::string TimeText(int hour, std::string_view minutes_seconds) {
  const std::string t(minutes_seconds);
  if (hour == 0) return "12" + t + " a.m.";
  if (hour < 12) return FormatTemplate("##& a.m.", {hour, t});
  if (hour == 12) return "12" + t + " p.m.";
  return FormatTemplate("##& p.m.", {hour - 12, t});
}

}  // namespace cv3
