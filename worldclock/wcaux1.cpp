#include "worldclock/wcaux1.h"

#include <string>

#include "frame/showtims.h"
#include "toolkit/box.h"
#include "toolkit/center.h"
#include "toolkit/input.h"

namespace cv3 {

namespace {

constexpr int kForeground = 14, kBackground = 1;
constexpr std::array<int, 3> kDividerColumns = {20, 40, 60};
constexpr std::array<int, 4> kDividerRows = {7, 11, 15, 19};
constexpr int kLastGridRow = 19;          // its crossings are tees: the cells end there
constexpr char kCrossing = '\xD8';        // 216
constexpr char kBottomCrossing = '\xCF';  // 207
constexpr int kHeadingRow = 20;

}  // namespace

void DrawWorldClockGrid(Machine& m) {
  Console& c = m.console;
  c.SetColor(kForeground, kBackground);
  ShowBanner(m);
  DrawBox(m, 3, 1, 23, 80, 2, kForeground, kBackground, "");
  for (int column : kDividerColumns)
    DrawDivider(m, 3, column, 19, column, 7, kForeground, kBackground);
  for (int row : kDividerRows) DrawDivider(m, row, 1, row, 80, 2, kForeground, kBackground);
  for (int row : kDividerRows) {
    for (int column : kDividerColumns) {
      c.Locate(row, column);
      c.PrintLine(std::string(1, row == kLastGridRow ? kBottomCrossing : kCrossing));
    }
  }
  for (const City& city : kCities) {
    c.Locate(city.label_row, city.label_column);
    c.PrintLine(city.label);
  }
}

void ShowWorldClock(Machine& m, WorldClockState& state) {
  if (state.home_city < 1 || state.home_city > kCityCount) return;
  Console& c = m.console;
  DrawWorldClockGrid(m);
  c.SetColor(kForeground, kBackground);
  for (;;) {
    const std::string now = c.Now();
    // Taken afresh on every pass, so the hours move on when the clock passes
    // a full hour while the screen is open.
    state.gmt_hour = GmtHour(now, state.home_city);
    const std::string minutes_seconds = now.substr(now.size() - 6);
    for (const City& city : kCities) {
      c.Locate(city.time_row, city.label_column);
      c.PrintLine(TimeText(CityHour(state.gmt_hour, city.offset), minutes_seconds));
    }
    Center(m, CityNumber(state.home_city).heading, kHeadingRow);
    Center(m, "W o r l d   C l o c k", 2);
    Center(m, "Press any key to continue.", 22);
    ShowBanner(m);
    if (!c.InKey().empty()) break;
    // Nothing changes before a key or the clock's next second: block until
    // then, so the screen costs no processor time and no second is missed.
    m.pc.WaitInput(m.pc.clock.MonotonicMs() + m.pc.clock.MsToNextSecond(), WaitKind::kIdle);
  }
  c.ClearScreen();
  ShowBanner(m);
  MouseOn(m);
}

}  // namespace cv3
