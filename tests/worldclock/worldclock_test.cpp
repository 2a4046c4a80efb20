/*
 * Plays scripted keys and clicks into RunWorldClock without a real screen and compares the cells,
 * the clock and the way the run ended with what is expected. RunWorldClockWith sets the start time
 * and root, ChooseHome adds the keys that pick a home city, and TimeAt and HeadingRow supply the
 * text to compare. A script that runs out ends the run with kScriptEnd and leaves the last screen
 * to be read. Screen rows and columns count from 1, while the strings built here count from 0.
 */
#include "worldclock/worldclock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../launcher/suite_root.h"
#include "frame/showtims.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

// Blue background (1) in the high four bits, yellow foreground (14) in the low four.
constexpr std::uint8_t kBlue = 0x1E;

HeadlessResult RunWorldClockWith(Script script, DateTime start = {1992, 1, 5, 10, 0, 0, 0},
                                 const std::string& root = "/nonexistent-cv3-root") {
  HeadlessOptions o;
  o.start = start;
  o.root = root;
  return RunHeadless(std::move(script), RunWorldClock, o);
}

// The Select Time Zone menu, then the city's item.
Script ChooseHome(Script s, std::uint8_t hot_letter) {
  // The script's calls append in place and return a reference, so the move avoids a copy on
  // return. Taking the script by value lets a test add this choice to keys it has already queued.
  return std::move(s.AltPrefixed('s').Key(hot_letter));
}

// The time cell of a grid cell, by its label's row and column.
std::string TimeAt(const HeadlessResult& r, int label_row, int label_column) {
  // 13 is the fixed width of TimeText's result, its leading blank included.
  return r.Text(label_row + 1, label_column, 13);
}

// Row 20 as the heading centred inside the frame's sides.
std::string HeadingRow(const std::string& heading) {
  std::string row(80, ' ');
  row[0] = row[79] = '\xB3';
  // An odd blank goes to the right: a heading of 21 characters starts at index (80 - 21) / 2 = 29,
  // which is screen column 30.
  row.replace(static_cast<std::size_t>((80 - static_cast<int>(heading.size())) / 2), heading.size(),
              heading);
  return row;
}

TEST(WorldClock, StartsWithItsBarClockLineAndBanner) {
  const HeadlessResult r = RunWorldClockWith(Script());
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
  // The literal is split after the first \xFF because the D that follows is a hex digit and would
  // be read as part of the escape. T and Z are not, so the other two need no split.
  EXPECT_EQ(r.Row(1),
            " City\xFF"
            "Descriptions              Select\xFFTime\xFFZone"
            "                           Exit ");
  EXPECT_EQ(r.Attr(1, 2), 112);
  EXPECT_EQ(r.Text(2, 1, 23), "Sunday, January 05 1992");
  EXPECT_EQ(r.Text(2, 68, 13), "10:00:00 a.m.");
  EXPECT_EQ(r.Row(25), kBannerText);
  EXPECT_EQ(r.screen.At(12, 40), (Cell{' ', kBlue}));
}

TEST(WorldClock, TheMenusHoldTheCitiesAndTheExits) {
  struct Case {
    std::uint8_t title;
    // One column right of the first letter of the menu's title: City starts in column 2, Select in
    // column 33.
    int item_column;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {'c',
       3,
       {"Auckland", "Berlin", "Caracas", "Cario", "Chicago", "Denver", "Hong Kong", "Honolulu",
        "Johannesburg", "London", "Moscow", "Rio de Janeiro", "San Francisco", "Sydney", "Tokyo",
        "Washington, D.C."}},
      {'s',
       34,
       {"Auckland", "Berlin", "Caracas", "Cario", "Chicago", "Denver", "Hong Kong", "Honolulu",
        "Johannesburg", "London", "Moscow", "Rio de Janeiro", "San Francisco", "Sydney", "Tokyo",
        "Washington, D.C."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const HeadlessResult r = RunWorldClockWith(Script().AltPrefixed(c.title));
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(r.Text(3 + static_cast<int>(i), c.item_column, static_cast<int>(c.items[i].size())),
                c.items[i]);
    }
  }
  const HeadlessResult exits = RunWorldClockWith(Script().AltPrefixed('x'));
  // The items lie two rows apart, with separators on rows 4 and 6 between them.
  EXPECT_NE(exits.Row(3).find("Exit To DOS"), std::string::npos);
  EXPECT_NE(exits.Row(5).find("Exit To Main"), std::string::npos);
  EXPECT_NE(exits.Row(7).find("Exit To Conversions"), std::string::npos);
}

TEST(WorldClock, TheGridIsDrawnWithTheHomeCitysHeading) {
  // Cario in the menu, Cairo in the grid.
  const HeadlessResult r = RunWorldClockWith(ChooseHome(Script(), 'r'));
  ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
  EXPECT_EQ(r.Row(20), HeadingRow("C a i r o   E g y p t"));
  EXPECT_EQ(r.Text(2, 30, 21), "W o r l d   C l o c k");
  EXPECT_EQ(r.Text(22, 28, 26), "Press any key to continue.");
  EXPECT_EQ(r.Row(25), kBannerText);
  EXPECT_EQ(r.Attr(25, 1), 0x70);
  // The menu bar is gone while the grid is shown.
  EXPECT_EQ(r.Row(1), std::string(80, ' '));
  // The frame, dividers and their crossings.
  const struct {
    int row, col;
    std::uint8_t ch;
  } cells[] = {
      {3, 1, 213},  {3, 80, 184},  {23, 1, 212},  {23, 80, 190}, {3, 20, 209},  {3, 60, 209},
      {5, 20, 179}, {18, 40, 179}, {7, 1, 198},   {7, 80, 181},  {7, 10, 205},  {19, 79, 205},
      {7, 20, 216}, {11, 40, 216}, {15, 60, 216}, {19, 20, 207}, {19, 40, 207}, {19, 60, 207},
      {21, 1, 179}, {21, 80, 179}, {20, 40, ' '}, {21, 40, ' '},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(r.Char(c.row, c.col), c.ch) << c.row << "," << c.col;
    EXPECT_EQ(r.Attr(c.row, c.col), kBlue) << c.row << "," << c.col;
  }
  const struct {
    int row, col;
    const char* label;
  } labels[] = {{4, 3, "Auckland"},          {4, 62, "Cairo"},           {8, 42, "Hong Kong"},
                {12, 22, "London {GMT}"},    {12, 62, "Rio de Janeiro"}, {16, 3, "San Francisco"},
                {16, 62, "Washington, D.C."}};
  for (const auto& l : labels) {
    EXPECT_EQ(r.Text(l.row, l.col, static_cast<int>(std::string(l.label).size())), l.label);
  }
  // Cairo is two hours ahead of London, so 10 o'clock at home gives 8 there.
  EXPECT_EQ(TimeAt(r, 4, 62), "10:00:00 a.m.");
  EXPECT_EQ(TimeAt(r, 12, 22), " 8:00:00 a.m.");
}

TEST(WorldClock, EveryCityShowsItsHourFromTheHomeCity) {
  struct Cell13 {
    int label_row, label_column;
    const char* text;
  };
  struct Case {
    const char* name;
    std::uint8_t home;
    DateTime start;
    const char* heading;
    std::vector<Cell13> cells;
  };
  // Early hours in an eastern home city give a negative GMT hour. For Auckland at 00:10 it is 0 -
  // 12 = -12, so London shows 12 p.m. and Honolulu, at -12 - 10 = -22, shows 2 a.m.
  const Case cases[] = {
      {"London at 00:30:15",
       'l',
       {1992, 1, 5, 0, 30, 15, 0},
       "L o n d o n   E n g l a n d",
       {{12, 22, "12:30:15 a.m."},
        {4, 3, "12:30:15 p.m."},
        {16, 62, " 7:30:15 p.m."},
        {8, 62, " 2:30:15 p.m."}}},
      {"Auckland at noon",
       'a',
       {1992, 1, 5, 12, 0, 0, 0},
       "A u c k l a n d   N e w   Z e a l a n d",
       {{12, 22, "12:00:00 a.m."}, {4, 3, "12:00:00 p.m."}}},
      {"Auckland at 00:10:00",
       'a',
       {1992, 1, 5, 0, 10, 0, 0},
       "A u c k l a n d   N e w   Z e a l a n d",
       {{12, 22, "12:10:00 p.m."}, {8, 62, " 2:10:00 a.m."}, {4, 3, "12:10:00 a.m."}}},
      {"Tokyo at 01:05:00",
       't',
       {1992, 1, 5, 1, 5, 0, 0},
       "T o k y o   J a p a n",
       {{4, 22, " 5:05:00 p.m."},
        {12, 3, " 6:05:00 p.m."},
        {12, 22, " 4:05:00 p.m."},
        {8, 62, " 6:05:00 a.m."},
        {16, 42, " 1:05:00 a.m."}}},
      // Cairo keeps the clock's hour too, but only the home city is headed.
      {"Johannesburg",
       'j',
       {1992, 1, 5, 10, 0, 0, 0},
       "J o h a n n e s b u r g   S o u t h   A f r i c a",
       {{12, 3, "10:00:00 a.m."},
        {4, 62, "10:00:00 a.m."},
        {12, 22, " 8:00:00 a.m."},
        {4, 42, " 4:00:00 a.m."},
        {16, 22, " 6:00:00 p.m."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HeadlessResult r = RunWorldClockWith(ChooseHome(Script(), c.home), c.start);
    // Checked first, because the screen of a run that ended another way says nothing about the
    // grid.
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
    // The menu took no whole second: the cells show the start's time.
    ASSERT_EQ(r.clock_at_end.second, c.start.second);
    EXPECT_EQ(r.Row(20), HeadingRow(c.heading));
    for (const Cell13& cell : c.cells) {
      EXPECT_EQ(TimeAt(r, cell.label_row, cell.label_column), cell.text)
          << cell.label_row << "," << cell.label_column;
    }
  }
}

TEST(WorldClock, TheSecondsAndTheHourMoveOnWhileTheScreenIsOpen) {
  // London at 01:59:58; three and a half seconds later the clock has passed
  // 2 o'clock (the run ends between two seconds, not on one).
  const HeadlessResult r =
      RunWorldClockWith(ChooseHome(Script(), 'l').Wait(3500), {1992, 1, 5, 1, 59, 58, 0});
  ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
  ASSERT_EQ(r.clock_at_end.hour, 2);
  // The second is read from the end clock, since the menu keys may take time as well as the wait.
  // The fixed 0 before it holds while the second is below 10; 01:59:58 plus 3.5 seconds is
  // 02:00:01.
  const std::string rest = ":00:0" + std::to_string(r.clock_at_end.second);
  EXPECT_EQ(TimeAt(r, 12, 22), " 2" + rest + " a.m.");  // London
  EXPECT_EQ(TimeAt(r, 4, 3), " 2" + rest + " p.m.");    // Auckland
  EXPECT_EQ(TimeAt(r, 8, 62), " 4" + rest + " p.m.");   // Honolulu, the day before
  EXPECT_EQ(TimeAt(r, 16, 42), "11" + rest + " a.m.");  // Tokyo
}

TEST(WorldClock, AnyKeyEndsTheScreenAndTheProgramStartsAfresh) {
  struct Case {
    const char* name;
    std::function<void(Script&)> key;
  };
  // The letter and Enter arrive as characters, the arrows and F1 as extended codes, so both kinds
  // of key have to end the screen.
  const Case cases[] = {
      {"letter", [](Script& s) { s.Key('q'); }},     {"Enter", [](Script& s) { s.Enter(); }},
      {"Right arrow", [](Script& s) { s.Right(); }}, {"Up arrow", [](Script& s) { s.Up(); }},
      {"F1", [](Script& s) { s.Extended(59); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script s = ChooseHome(Script(), 'l');
    // Lets the clock pass a full second, so the key arrives while the screen is already updating
    // its times.
    s.Wait(1500);
    c.key(s);
    // The key is used up by the screen; F10 and Enter then open the title
    // current after the restart.
    s.F10().Enter();
    const HeadlessResult r = RunWorldClockWith(s);
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
    // Select Time Zone was the menu used last, so finding City Descriptions open shows that the
    // bar went back to its first title.
    EXPECT_EQ(r.Text(3, 3, 8), "Auckland");  // City Descriptions' drop-down, at column 2
    EXPECT_EQ(r.Attr(3, 4), 7);              // item 1 highlighted
    EXPECT_EQ(r.Text(1, 2, 4), "City");
    EXPECT_EQ(r.Row(25), kBannerText);
    // Only the hour and minute are compared, as the wait has moved the seconds on.
    EXPECT_EQ(r.Text(2, 68, 5), "10:00");                // the clock line, right of the drop-down
    EXPECT_EQ(r.screen.At(20, 40), (Cell{' ', kBlue}));  // no heading left over
  }
}

TEST(WorldClock, ASecondChoiceShowsNothingOfTheFirst) {
  // London's heading is longer than Tokyo's: nothing of it may stay behind.
  Script s = ChooseHome(Script(), 'l');
  // The wait gives London's grid time to appear; the x then ends that screen and is not passed on
  // to the menu, which takes the next choice.
  s.Wait(1200).Key('x');
  const HeadlessResult r =
      RunWorldClockWith(ChooseHome(std::move(s), 't'), {1992, 1, 5, 0, 30, 15, 0});
  ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
  // London's heading has 27 characters and fills columns 27 to 53, Tokyo's has 21 and fills 30 to
  // 50. Comparing the whole row catches a leftover in the three columns on either side.
  EXPECT_EQ(r.Row(20), HeadingRow("T o k y o   J a p a n"));
  // No padding is needed here: the clock starts at second 15, so the number has two digits.
  const std::string rest = ":30:" + std::to_string(r.clock_at_end.second);
  EXPECT_EQ(TimeAt(r, 16, 42), "12" + rest + " a.m.");  // Tokyo keeps the clock's time
  // Tokyo at 0 hours gives a GMT hour of -9, which folds to 15.
  EXPECT_EQ(TimeAt(r, 12, 22), " 3" + rest + " p.m.");  // London, the day before
}

TEST(WorldClock, TheExitsResetTheScreenToTheShellLook) {
  // Declared outside the loop so that the folder outlasts every run and the path comparisons
  // below.
  TempSuiteRoot root("C", {"cv310", "cv3cl"});
  struct Case {
    std::uint8_t key;
    RunEnd::Kind kind;
    const char* program;
  };
  const Case cases[] = {
      {'d', RunEnd::Kind::kExit, ""},
      {'m', RunEnd::Kind::kExec, "cv310"},
      {'c', RunEnd::Kind::kExec, "cv3cl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const HeadlessResult r = RunWorldClockWith(Script().AltPrefixed('x').Key(c.key),
                                               {1992, 1, 5, 10, 0, 0, 0}, root.path());
    ASSERT_EQ(r.end.kind, c.kind) << r.end.message;
    // A plain exit starts no program, so only the other two cases have a path to compare.
    if (c.kind == RunEnd::Kind::kExec) {
      EXPECT_EQ(r.end.path, root.path() + "/corv310/" + c.program);
    }
    // The assertion inside stops at the first wrong cell; otherwise a screen left uncleared could
    // report 2000 failures.
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(r.screen.At(row, col), (Cell{' ', 0x07})) << row << "," << col;
    }
  }
}

TEST(WorldClock, ASeparatorOfTheExitMenuStartsNothing) {
  // The keys skip the separators; a click on one returns item 0, the
  // drop-down closes and the loop goes on.
  const HeadlessResult r = RunWorldClockWith(Script().AltPrefixed('x').Click(60, 4));
  // Click takes the column first and At the row first, so both name the same cell on the separator
  // between the items on rows 3 and 5.
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
  // The blue blank shows that the closed drop-down gave back what it had covered.
  EXPECT_EQ(r.screen.At(4, 60), (Cell{' ', kBlue}));
  EXPECT_EQ(r.Text(1, 76, 4), "Exit");
  EXPECT_EQ(r.Attr(1, 76), 112);  // the bar was drawn again
  EXPECT_EQ(r.Row(25), kBannerText);
}

}  // namespace
}  // namespace cv3
