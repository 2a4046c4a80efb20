/*
 * Draws the banner and rebuilds the clock line from the console's time and date strings on each
 * call, with no state kept between calls.
 */
#include "frame/showtims.h"

#include <cstdint>
#include <string>

#include "frame/weekday1.h"
#include "services/util.h"
#include "toolkit/center.h"
#include "toolkit/colors.h"
#include "toolkit/numtext.h"

namespace cv3 {

static_assert(kBannerText.size() == 80);
static_assert(kBannerText.substr(0, 18) == "Corvane III       ");
static_assert(kBannerText.substr(60) == "        Version 3.10");

void ShowBanner(Machine& m) {
  UseBarColors(m);
  Center(m, kBannerText, 25);
  UseTextColors(m);
}

void UpdateClockLine(Machine& m) {
  Console& c = m.console;
  UseTextColors(m);
  c.Locate(2, 68);
  const std::string t = c.Now();
  const int hour = static_cast<int>(ValueOf(std::string_view(t).substr(0, 2)));
  const std::string rest = t.substr(t.size() - 6);  // ":mm:ss"
  // Hour 0 is shown as 12, so 00:05:09 becomes 12:05:09 a.m.
  if (hour == 0) {
    c.PrintText("12");
    c.PrintText(rest);
    c.PrintLine(" a.m.");
  } else if (hour < 12) {
    // The ## field pads a one-digit hour with a blank, so the text stays 13 columns wide and
    // covers the one before it: 09:05:00 gives " 9:05:00 a.m.".
    c.PrintFormatted("##& a.m.", {hour, rest});
    c.PrintLine("");
  } else if (hour == 12) {
    c.PrintLine(t + " p.m.");
  } else {
    c.PrintFormatted("##& p.m.", {hour - 12, rest});
    c.PrintLine("");
  }

  const std::string d = c.Today();
  std::string date_text;
  DateText(d, date_text, 2);
  // The fields are cut by position: month from the first two characters, day from offset 3, year
  // from the last four.
  const auto month = static_cast<std::int16_t>(ValueOf(std::string_view(d).substr(0, 2)));
  const auto day = static_cast<std::int16_t>(ValueOf(std::string_view(d).substr(3, 2)));
  const auto year = static_cast<std::int16_t>(ValueOf(std::string_view(d).substr(d.size() - 4)));
  std::string name;
  WeekdayName(month, day, year, name);
  c.Locate(2, 1);
  c.PrintLine(name + ", " + date_text);
}

}  // namespace cv3
