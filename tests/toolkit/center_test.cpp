/*
 * Runs Center on a headless machine and reads the finished screen back. A table of lengths checks
 * where the text starts, its colours, the blanks beside it and where the cursor is left. A second
 * case puts an overlong text on row 25, where a wrap would scroll.
 */
#include "toolkit/center.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

TEST(Center, PlacesTextsOnTheirColumns) {
  struct Case {
    int length, row, first, last;
  };
  // The left margin is the spare width halved and rounded down: 19 characters leave 61 cells, so
  // 30 blanks and column 31; 20 leave 60 and start at 31 as well.
  constexpr Case kCases[] = {
      {19, 3, 31, 49},
      {20, 5, 31, 50},
      {80, 7, 1, 80},
      {1, 9, 40, 40},
  };
  for (const Case& c : kCases) {
    const std::string text(static_cast<std::size_t>(c.length), 'T');
    int cursor_col = 0;
    auto r = RunHeadless(Script(), [&](Machine& m) {
      m.console.SetColor(14, 1);
      m.console.ClearScreen();
      m.console.Locate(1, 1, 1);
      Center(m, text, c.row);
      cursor_col = m.console.CursorColumn();
    });
    SCOPED_TRACE(c.length);
    EXPECT_EQ(r.Text(c.row, c.first, c.length), text);
    if (c.first > 1) {
      EXPECT_EQ(r.Char(c.row, c.first - 1), ' ');
    }
    if (c.last < 80) {
      EXPECT_EQ(r.Char(c.row, c.last + 1), ' ');
    }
    EXPECT_EQ(r.Attr(c.row, c.first), 0x1E);  // the current colours
    EXPECT_FALSE(r.screen.cursor_visible);
    // Behind the text; a text that fills the row leaves the cursor at column 1
    // of the next row.
    EXPECT_EQ(r.screen.cursor_row, c.last < 80 ? c.row : c.row + 1);
    EXPECT_EQ(cursor_col, c.last < 80 ? c.last + 1 : 1);
    EXPECT_EQ(r.Row(c.row + 1), std::string(80, ' '));  // nothing wrapped
  }
}

TEST(Center, TextWiderThanTheScreenIsCutAndNeverScrolls) {
  std::string text(85, '.');
  text.replace(0, 5, "start");
  // Offsets 75 to 79 are columns 76 to 80, so this mark shows that the cut falls right after
  // column 80.
  text.replace(75, 5, "cut80");
  auto r = RunHeadless(Script(), [&](Machine& m) {
    m.console.ClearScreen();
    m.console.Locate(24, 1);
    m.console.PrintText("above");
    Center(m, text, 25);
  });
  EXPECT_EQ(r.Row(25), text.substr(0, 80));
  EXPECT_EQ(r.Text(24, 1, 5), "above");  // the screen did not scroll
}

}  // namespace
}  // namespace cv3
