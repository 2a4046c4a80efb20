/*
 * Draws the clock line and the banner on a headless machine and reads back characters and
 * attributes. The drawing happens in the body passed to RunHeadless, and the returned result holds
 * the screen for the checks; the current colours and the cursor state are copied out by reference
 * within the body. The clock line is row 2, with the date from column 1 and the time in columns 68
 * to 80, and the banner is row 25.
 */
#include "frame/showtims.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

HeadlessOptions At(DateTime start) {
  HeadlessOptions o;
  o.start = start;
  return o;
}

TEST(UpdateClockLine, ShowsTheTimeOnTheTwelveHourClock) {
  struct Case {
    int hour, minute, second;
    const char* text;
  };
  // Hour 0 reads 12 a.m., hour 12 reads 12 p.m., and 13 becomes 1 p.m. A one-digit hour gets a
  // leading space, so the text is 13 characters wide at any hour and leaves no stale digit behind.
  const Case cases[] = {
      {0, 5, 9, "12:05:09 a.m."},    {0, 59, 59, "12:59:59 a.m."},  {1, 0, 0, " 1:00:00 a.m."},
      {9, 5, 9, " 9:05:09 a.m."},    {11, 59, 59, "11:59:59 a.m."}, {12, 0, 0, "12:00:00 p.m."},
      {12, 59, 59, "12:59:59 p.m."}, {13, 0, 0, " 1:00:00 p.m."},   {23, 59, 59, "11:59:59 p.m."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const HeadlessResult r = RunHeadless(
        Script{}, [](Machine& m) { UpdateClockLine(m); },
        At({1992, 1, 5, c.hour, c.minute, c.second, 0}));
    EXPECT_EQ(r.Text(2, 68, 13), c.text);
    // An attribute is background times 16 plus foreground: 1 * 16 + 14 = 0x1E.
    for (int col = 68; col <= 80; ++col) EXPECT_EQ(r.Attr(2, col), 0x1E) << col;
  }
}

TEST(UpdateClockLine, ShowsTheWeekdayAndDateAndLeavesTheColours) {
  struct Case {
    DateTime start;
    const char* text;
  };
  const Case cases[] = {
      {{1992, 1, 5, 10, 0, 0, 0}, "Sunday, January 05 1992"},
      {{2024, 1, 1, 23, 59, 59, 0}, "Monday, January 01 2024"},
      {{2000, 2, 29, 12, 0, 0, 0}, "Tuesday, February 29 2000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int fg = -1, bg = -1;
    const HeadlessResult r = RunHeadless(
        Script{},
        [&](Machine& m) {
          // Starting from other colours proves that the 14 on 1 found afterwards was set by
          // UpdateClockLine and not inherited.
          m.console.SetColor(0, 7);
          UpdateClockLine(m);
          fg = m.console.foreground();
          bg = m.console.background();
        },
        At(c.start));
    const std::string text = c.text;
    EXPECT_EQ(r.Text(2, 1, static_cast<int>(text.size())), text);
    EXPECT_EQ(r.Attr(2, 1), 0x1E);
    EXPECT_EQ(fg, 14);
    EXPECT_EQ(bg, 1);
  }
}

TEST(UpdateClockLine, WritesOverTheRowWithoutClearingIt) {
  // Wednesday's longer date leaves its tail behind Thursday's.
  const HeadlessResult r = RunHeadless(
      Script{},
      [](Machine& m) {
        m.console.Locate(2, 1);
        m.console.PrintText(std::string(80, 'x'));
        m.console.Locate(2, 1);
        m.console.PrintText("Wednesday, September 30 1992");
        UpdateClockLine(m);
      },
      At({1992, 10, 1, 8, 0, 0, 0}));
  // The new date has 25 characters and the old one 28, so three old ones survive; 25 + 3 + 39 + 13
  // fill the 80 columns.
  EXPECT_EQ(r.Row(2),
            "Thursday, October 01 1992"
            "992" +
                std::string(39, 'x') + " 8:00:00 a.m.");
}

TEST(UpdateClockLine, ReadsTheClockAfreshAtEveryCall) {
  const HeadlessResult r = RunHeadless(
      Script{},
      [](Machine& m) {
        UpdateClockLine(m);
        // Two seconds carry the clock over midnight, so the second call must change the weekday
        // and the date as well as the time.
        m.pc.Sleep(2000);
        UpdateClockLine(m);
      },
      At({1992, 1, 5, 23, 59, 59, 0}));
  EXPECT_EQ(r.Text(2, 68, 13), "12:00:01 a.m.");
  EXPECT_EQ(r.Text(2, 1, 23), "Monday, January 06 1992");
}

TEST(ShowBanner, StandsOnRow25InBlackOnGreyWhateverTheRows) {
  for (int rows : {25, 43, 50}) {
    SCOPED_TRACE(rows);
    int fg = -1, bg = -1;
    // Starts as true so that the final check cannot pass unless the body ran to its last line.
    bool cursor = true;
    const HeadlessResult r = RunHeadless(Script{}, [&](Machine& m) {
      m.console.SetColor(14, 1);
      m.console.SetScreenRows(rows);
      ShowBanner(m);
      fg = m.console.foreground();
      bg = m.console.background();
      cursor = m.pc.screen.cursor_visible;
    });
    // The five pieces, 11 + 7 + 42 + 8 + 12 columns, cover the row exactly; the gaps are checked
    // as spaces because they carry the banner's colours too.
    EXPECT_EQ(r.Text(25, 1, 11), "Corvane III");
    EXPECT_EQ(r.Text(25, 12, 7), std::string(7, ' '));
    EXPECT_EQ(r.Text(25, 19, 42), "Everyday Tools for Numbers, Time and Disks");
    EXPECT_EQ(r.Text(25, 61, 8), std::string(8, ' '));
    EXPECT_EQ(r.Text(25, 69, 12), "Version 3.10");
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(r.Attr(25, col), 0x70) << col;
    EXPECT_EQ(r.Row(24), std::string(80, ' '));  // no scroll from the last row
    EXPECT_EQ(r.Attr(24, 1), 0x1E);
    // With 25 rows the last row is the banner itself, so it can only be expected blank in the
    // taller modes.
    if (rows > 25) {
      EXPECT_EQ(r.Row(rows), std::string(80, ' '));
      EXPECT_EQ(r.Attr(rows, 1), 0x1E);
    }
    // The banner is drawn in 0 on 7, yet later output must go on in 14 on 1.
    EXPECT_EQ(fg, 14);
    EXPECT_EQ(bg, 1);
    EXPECT_FALSE(cursor);
  }
}

}  // namespace
}  // namespace cv3
