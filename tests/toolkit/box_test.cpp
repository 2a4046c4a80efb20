/*
 * Draws boxes, dividers and pop-up windows on a machine without a real display and compares the
 * resulting cells, tones and elapsed time with worked-out values. Most tests pass their drawing
 * calls to RunHeadless as a lambda and read the final screen from its result; states in between
 * are copied inside the lambda. OpenWindow and CloseWindow meet in a SaveBuffer, a stack whose
 * first word holds the bytes in use: opening pushes the covered cells and closing pops them, so
 * windows close in reverse order. The last test builds its machine by hand, because its speaker
 * must look at the screen while the tones play.
 */
#include "toolkit/box.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/disks/dosdrives.h"
#include "platform/pc/pc.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

// The untouched background. The boxes here use other attributes, such as 0x1E, 0x4F and 0x70, so a
// cell that still equals kMark was not written.
constexpr Cell kMark{'x', 0x17};

// A screen whose every cell differs from its neighbours, so a restore that
// puts a cell back in the wrong place shows.
void FillPattern(Screen& s) {
  for (int r = 1; r <= s.rows(); ++r) {
    // The letter moves on by 1 along a row and by 7 down a column, modulo 26: (1,1) is 'I' with
    // 0x12, (2,1) is 'P' with 0x13. Attributes stay within 0x10-0x1E, so none can be mistaken for
    // the shadow attribute 8.
    for (int c = 1; c <= Screen::kColumns; ++c) {
      s.At(r, c) = Cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 26),
                        static_cast<std::uint8_t>(0x10 + (r + c) % 15)};
    }
  }
}

// Keeps the playing order and one entry per tone, so comparing with an expected list also checks
// how many tones there were.
std::vector<int> Frequencies(const std::vector<Tone>& tones) {
  std::vector<int> f;
  for (const Tone& t : tones) f.push_back(t.frequency);
  return f;
}

TEST(DrawBox, ShadowedStyleSixLiesLeftAndBelow) {
  int fg = 0, bg = 0;
  auto r = RunHeadless(Script(), [&](Machine& m) {
    m.pc.screen.Fill(kMark);
    // Colours and a cursor position unlike those of the box, set beforehand so that a DrawBox that
    // went through the console state would show below.
    m.console.SetColor(3, 5);
    m.console.Locate(20, 30, 1);
    DrawBox(m, 5, 10, 10, 70, 6, 14, 1, "");
    fg = m.console.foreground();
    bg = m.console.background();
  });
  // Double top and bottom, single sides, yellow on blue.
  EXPECT_EQ(r.Char(5, 10), 213);
  EXPECT_EQ(r.Char(5, 70), 184);
  EXPECT_EQ(r.Char(10, 10), 212);
  EXPECT_EQ(r.Char(10, 70), 190);
  // Columns 11-69 are the 59 cells between the two corners.
  EXPECT_EQ(r.Text(5, 11, 59), std::string(59, static_cast<char>(205)));
  EXPECT_EQ(r.Text(10, 11, 59), std::string(59, static_cast<char>(205)));
  for (int row = 6; row <= 9; ++row) {
    EXPECT_EQ(r.Char(row, 10), 179);
    EXPECT_EQ(r.Char(row, 70), 179);
    EXPECT_EQ(r.Text(row, 11, 59), std::string(59, ' '));
  }
  for (int row = 5; row <= 10; ++row) {
    for (int col = 10; col <= 70; ++col) ASSERT_EQ(r.Attr(row, col), 0x1E) << row << "," << col;
  }
  // Shadow: column 9 on rows 6-10, row 11 on columns 9-68, black blanks.
  for (int row = 6; row <= 10; ++row) EXPECT_EQ(r.screen.At(row, 9), (Cell{' ', 0})) << row;
  // The lower shadow starts one column left of the box but ends two columns short of its right
  // frame: 70 - 2 = 68. The marks checked next pin both ends of the two strips.
  for (int col = 9; col <= 68; ++col) EXPECT_EQ(r.screen.At(11, col), (Cell{' ', 0})) << col;
  EXPECT_EQ(r.screen.At(5, 9), kMark);
  EXPECT_EQ(r.screen.At(11, 69), kMark);
  EXPECT_EQ(r.screen.At(11, 8), kMark);
  EXPECT_EQ(r.screen.At(12, 9), kMark);
  EXPECT_EQ(r.screen.At(6, 71), kMark);
  // Cells only: the console's colours and cursor stay.
  EXPECT_EQ(fg, 3);
  EXPECT_EQ(bg, 5);
  EXPECT_EQ(r.screen.cursor_row, 20);
  EXPECT_EQ(r.screen.cursor_col, 30);
}

// Styles 5-8 repeat the six frame characters of styles 1-4 in the same order; what they add is the
// shadow.
TEST(DrawBox, EachStyleHasItsFrameAndStylesFiveToEightAShadow) {
  struct Case {
    int style;
    std::uint8_t tl, bl, tr, br, v, h;
  };
  constexpr Case kCases[] = {
      {1, 201, 200, 187, 188, 186, 205}, {2, 213, 212, 184, 190, 179, 205},
      {3, 214, 211, 183, 189, 186, 196}, {4, 218, 192, 191, 217, 179, 196},
      {5, 201, 200, 187, 188, 186, 205}, {6, 213, 212, 184, 190, 179, 205},
      {7, 214, 211, 183, 189, 186, 196}, {8, 218, 192, 191, 217, 179, 196},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.style);
    auto r = RunHeadless(Script(), [&](Machine& m) {
      m.pc.screen.Fill(kMark);
      DrawBox(m, 3, 20, 7, 40, c.style, 15, 4, "");
    });
    EXPECT_EQ(r.Char(3, 20), c.tl);
    EXPECT_EQ(r.Char(7, 20), c.bl);
    EXPECT_EQ(r.Char(3, 40), c.tr);
    EXPECT_EQ(r.Char(7, 40), c.br);
    EXPECT_EQ(r.Char(5, 20), c.v);
    EXPECT_EQ(r.Char(5, 40), c.v);
    EXPECT_EQ(r.Char(3, 30), c.h);
    EXPECT_EQ(r.Char(7, 30), c.h);
    EXPECT_EQ(r.screen.At(5, 30), (Cell{' ', 0x4F}));
    // The two cells probed lie one column left of the box and one row below it, where a shadow
    // would fall; styles 1-4 must leave the background there.
    const Cell shadow_cell = c.style >= 5 ? Cell{' ', 0} : kMark;
    EXPECT_EQ(r.screen.At(5, 19), shadow_cell);
    EXPECT_EQ(r.screen.At(8, 30), shadow_cell);
  }
}

TEST(DrawBox, StyleZeroIsBlanksOnlyAndTitleSitsOnTheTopLine) {
  auto r = RunHeadless(Script(), [&](Machine& m) {
    m.pc.screen.Fill(kMark);
    DrawBox(m, 2, 5, 3, 9, 0, 0, 7, "");
    DrawBox(m, 10, 5, 14, 30, 1, 15, 4, "Menu");
  });
  for (int row = 2; row <= 3; ++row) {
    // Seven columns from 4 to 10: the five blanks of the box with one untouched cell on either
    // side.
    EXPECT_EQ(r.Text(row, 4, 7), "x     x");
    EXPECT_EQ(r.Attr(row, 5), 0x70);
  }
  EXPECT_EQ(r.screen.At(4, 5), kMark);
  // From left + 3, over the frame line, without brackets.
  EXPECT_EQ(r.Text(10, 7, 6),
            "\xCD"
            "Menu"
            "\xCD");
  EXPECT_EQ(r.Attr(10, 8), 0x4F);
}

TEST(DrawBox, FullWidthBoxKeepsItsRightFrameAndDropsTheShadowOffTheScreen) {
  auto r = RunHeadless(Script(), [&](Machine& m) {
    m.pc.screen.Fill(kMark);
    DrawBox(m, 2, 1, 23, 80, 5, 14, 1, "");
  });
  // The left shadow would lie in column 0: it must not wrap round onto the
  // right frame of the row above.
  EXPECT_EQ(r.screen.At(2, 80), (Cell{187, 0x1E}));
  for (int row = 3; row <= 22; ++row) {
    EXPECT_EQ(r.screen.At(row, 80), (Cell{186, 0x1E})) << row;
    EXPECT_EQ(r.screen.At(row, 1), (Cell{186, 0x1E})) << row;
  }
  EXPECT_EQ(r.screen.At(23, 80), (Cell{188, 0x1E}));
  // The lower shadow would begin at column 0 and is cut to column 1; its right end is still two
  // short of the frame, 80 - 2 = 78.
  for (int col = 1; col <= 78; ++col) EXPECT_EQ(r.screen.At(24, col), (Cell{' ', 0})) << col;
  EXPECT_EQ(r.screen.At(24, 79), kMark);
  EXPECT_EQ(r.screen.At(24, 80), kMark);
  EXPECT_EQ(r.Row(1), std::string(80, 'x'));
  EXPECT_EQ(r.Row(25), std::string(80, 'x'));
}

// Styles 1-4 are horizontal and 5-8 vertical, and each is drawn across a box whose frame its end
// pieces fit. The divider is drawn second because its ends replace cells of that frame.
TEST(DrawDivider, JoinsTheFrameOfItsBoxStyle) {
  struct Case {
    int style, box_style;
    // The end pieces: left and right for a horizontal divider, top and bottom for a vertical one.
    // Style 5, for example, puts 203 on row 4, 202 on row 12 and 186 on the rows between.
    std::uint8_t line, first, second;
  };
  constexpr Case kCases[] = {
      {1, 1, 205, 204, 185}, {2, 2, 205, 198, 181}, {3, 3, 196, 199, 182}, {4, 4, 196, 195, 180},
      {5, 1, 186, 203, 202}, {6, 3, 186, 210, 208}, {7, 2, 179, 209, 207}, {8, 4, 179, 194, 193},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.style);
    const bool vertical = c.style >= 5;
    auto r = RunHeadless(Script(), [&](Machine& m) {
      m.pc.screen.Fill(kMark);
      DrawBox(m, 4, 10, 12, 50, c.box_style, 14, 1, "");
      if (vertical) {
        DrawDivider(m, 4, 30, 12, 30, c.style, 15, 4);
      } else {
        DrawDivider(m, 8, 10, 8, 50, c.style, 15, 4);
      }
    });
    if (vertical) {
      EXPECT_EQ(r.screen.At(4, 30), (Cell{c.first, 0x4F}));
      EXPECT_EQ(r.screen.At(12, 30), (Cell{c.second, 0x4F}));
      for (int row = 5; row <= 11; ++row) EXPECT_EQ(r.screen.At(row, 30), (Cell{c.line, 0x4F}));
      // Just past the end piece the background stays, and the cell beside the line keeps the
      // colours of the box, not those of the divider.
      EXPECT_EQ(r.screen.At(13, 30), kMark);
      EXPECT_EQ(r.Attr(8, 29), 0x1E);
    } else {
      EXPECT_EQ(r.screen.At(8, 10), (Cell{c.first, 0x4F}));
      EXPECT_EQ(r.screen.At(8, 50), (Cell{c.second, 0x4F}));
      for (int col = 11; col <= 49; ++col) EXPECT_EQ(r.screen.At(8, col), (Cell{c.line, 0x4F}));
      EXPECT_EQ(r.screen.At(8, 51), kMark);
      EXPECT_EQ(r.Attr(9, 30), 0x1E);
    }
  }
}

// A 20-column window on rows 5-10, columns 10-29, yellow on blue.
constexpr int kTop = 5, kLeft = 10, kBottom = 10, kRight = 29;

// Positions 1-3 place the title on the top line and 4-6 on the bottom line, at the left, centre
// and right. "Titles" with its brackets takes 8 of the 20 columns: centred it starts at left + (20
// - 8) / 2 = left + 6, at the right at left + 10, which leaves two columns up to the edge. The
// out-of-range positions 7 and 0 behave like 1.
TEST(OpenWindow, TitleBracketsByPosition) {
  struct Case {
    int position;
    int row, bracket;
  };
  constexpr Case kCases[] = {
      {1, kTop, kLeft + 2},    {2, kTop, kLeft + 6},    {3, kTop, kLeft + 10},
      {4, kBottom, kLeft + 2}, {5, kBottom, kLeft + 6}, {6, kBottom, kLeft + 10},
      {7, kTop, kLeft + 2},    {0, kTop, kLeft + 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.position);
    SaveBuffer buffer{};
    auto r = RunHeadless(Script(), [&](Machine& m) {
      m.pc.screen.Fill(kMark);
      OpenWindow(m, "Titles", c.position, kTop, kLeft, kBottom, kRight, 0x1E, 1, 0, 0, buffer);
    });
    EXPECT_EQ(r.screen.At(c.row, c.bracket), (Cell{181, 0x1E}));
    EXPECT_EQ(r.Text(c.row, c.bracket + 1, 6), "Titles");
    EXPECT_EQ(r.Attr(c.row, c.bracket + 1), 0x1E);
    EXPECT_EQ(r.screen.At(c.row, c.bracket + 7), (Cell{198, 0x1E}));
    // The frame line goes on directly outside both brackets.
    EXPECT_EQ(r.Char(c.row, c.bracket - 1), 205);
    EXPECT_EQ(r.Char(c.row, c.bracket + 8), 205);
  }
}

TEST(OpenWindow, NegativeTitlePositionSwapsTheTitleColours) {
  struct Case {
    int attribute, title_attribute;
  };
  // Foreground intensity is dropped, background blink becomes intensity.
  constexpr Case kCases[] = {{0x1E, 0x61}, {0x70, 0x07}, {0x9A, 0x29}, {0x0F, 0x70}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.attribute);
    SaveBuffer buffer{};
    auto r = RunHeadless(Script(), [&](Machine& m) {
      OpenWindow(m, "Go", -2, kTop, kLeft, kBottom, kRight, c.attribute, 2, 0, 0, buffer);
    });
    // Position 2: bracket at left + 10 - 2.
    EXPECT_EQ(r.screen.At(kTop, kLeft + 8), (Cell{180, static_cast<std::uint8_t>(c.attribute)}));
    EXPECT_EQ(r.screen.At(kTop, kLeft + 9),
              (Cell{'G', static_cast<std::uint8_t>(c.title_attribute)}));
    // Both brackets keep the window's own attribute; the swap applies to the title text between
    // them.
    EXPECT_EQ(r.screen.At(kTop, kLeft + 11), (Cell{195, static_cast<std::uint8_t>(c.attribute)}));
  }
}

TEST(OpenWindow, FrameStylesAndTheirBrackets) {
  struct Case {
    int style;
    std::array<std::uint8_t, 8> frame;  // tl, top, tr, right, br, bottom, bl, left
    // Style 5 draws its top and bottom lines with different characters, so an opening bracket on
    // the bottom line needs its own value.
    std::uint8_t top_open, top_close, bottom_open;
  };
  const Case kCases[] = {
      {0, {32, 32, 32, 32, 32, 32, 32, 32}, 32, 32, 32},
      {1, {201, 205, 187, 186, 188, 205, 200, 186}, 181, 198, 181},
      {2, {218, 196, 191, 179, 217, 196, 192, 179}, 180, 195, 180},
      {3, {213, 205, 184, 179, 190, 205, 212, 179}, 181, 198, 181},
      {4, {214, 196, 183, 186, 189, 196, 211, 186}, 180, 195, 180},
      {5, {219, 223, 219, 219, 219, 220, 219, 219}, 223, 223, 220},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.style);
    SaveBuffer buffer{};
    auto r = RunHeadless(Script(), [&](Machine& m) {
      m.pc.screen.Fill(kMark);
      OpenWindow(m, "", 1, kTop, kLeft, kBottom, kRight, 0x1E, c.style, 0, 0, buffer);
      // The second and third windows stand clear of the first and of one another, and have their
      // own buffers, so one style is seen with no title, a top title and a bottom title in a
      // single run.
      SaveBuffer other{};
      OpenWindow(m, "T", 1, 15, 40, 20, 59, 0x1E, c.style, 0, 0, other);
      SaveBuffer third{};
      OpenWindow(m, "B", 4, 15, 60, 20, 79, 0x1E, c.style, 0, 0, third);
    });
    EXPECT_EQ(r.Char(kTop, kLeft), c.frame[0]);
    EXPECT_EQ(r.Char(kTop, kLeft + 5), c.frame[1]);
    EXPECT_EQ(r.Char(kTop, kRight), c.frame[2]);
    EXPECT_EQ(r.Char(kTop + 2, kRight), c.frame[3]);
    EXPECT_EQ(r.Char(kBottom, kRight), c.frame[4]);
    EXPECT_EQ(r.Char(kBottom, kLeft + 5), c.frame[5]);
    EXPECT_EQ(r.Char(kBottom, kLeft), c.frame[6]);
    EXPECT_EQ(r.Char(kTop + 2, kLeft), c.frame[7]);
    EXPECT_EQ(r.screen.At(kTop + 2, kLeft + 5), (Cell{' ', 0x1E}));
    // A one-letter title at position 1 or 4 puts the opening bracket at left + 2 and the closing
    // one at left + 4: columns 42 and 44 on top, 62 at the bottom.
    EXPECT_EQ(r.Char(15, 42), c.top_open);
    EXPECT_EQ(r.Char(15, 44), c.top_close);
    EXPECT_EQ(r.Char(20, 62), c.bottom_open);
  }
}

// Codes 2, 3, 4 and 5 throw the shadow up-left, up-right, down-right and down-left. It is one row
// high and two columns wide; a negative code adds the animation and must end on the same cells.
TEST(OpenWindow, ShadowsDarkenCellsAndKeepTheirCharacters) {
  struct Strip {
    int row, first_col, last_col;
  };
  struct Case {
    int code;
    Strip across;              // the horizontal strip
    int down_col, down_first;  // the two-column strip: its first column and row
  };
  // Box rows 5-10, columns 10-29: 20 wide, 6 tall.
  constexpr Case kCases[] = {
      {2, {4, 8, 27}, 8, 4},
      {3, {4, 12, 31}, 30, 4},
      {4, {11, 12, 31}, 30, 6},
      {5, {11, 8, 27}, 8, 6},
  };
  for (const Case& c : kCases) {
    for (int sign : {1, -1}) {
      SCOPED_TRACE(c.code * sign);
      SaveBuffer buffer{};
      Screen before;
      auto r = RunHeadless(Script(), [&](Machine& m) {
        FillPattern(m.pc.screen);
        before = m.pc.screen;
        OpenWindow(m, "", 1, kTop, kLeft, kBottom, kRight, 0x1E, 1, c.code * sign, 0, buffer);
      });
      // One spare row and column let the table be indexed with the screen's 1-based coordinates.
      // The strips share two corner cells, which are simply marked twice.
      std::array<std::array<bool, 81>, 26> dark{};
      for (int col = c.across.first_col; col <= c.across.last_col; ++col) {
        dark[static_cast<std::size_t>(c.across.row)][static_cast<std::size_t>(col)] = true;
      }
      for (int row = c.down_first; row < c.down_first + 6; ++row) {
        dark[static_cast<std::size_t>(row)][static_cast<std::size_t>(c.down_col)] = true;
        dark[static_cast<std::size_t>(row)][static_cast<std::size_t>(c.down_col + 1)] = true;
      }
      for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
          // The window's own cells are left to the other tests; here the whole screen around it is
          // checked, so a stray write anywhere else fails.
          if (row >= kTop && row <= kBottom && col >= kLeft && col <= kRight) continue;
          const Cell was = before.At(row, col);
          const Cell expected = dark[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]
                                    ? Cell{was.ch, 8}
                                    : was;
          ASSERT_EQ(r.screen.At(row, col), expected) << row << "," << col;
        }
      }
    }
  }
}

// The second window overlaps the first, so its saved area contains part of the first window.
// Closing must therefore bring back the first window intact before the original pattern can
// return.
TEST(OpenWindow, SaveStackRoundTrip) {
  SaveBuffer buffer{};
  Screen before, after_first, after_second, after_close1, after_close2;
  std::uint16_t used_first = 0;
  RunHeadless(Script(), [&](Machine& m) {
    FillPattern(m.pc.screen);
    before = m.pc.screen;
    OpenWindow(m, "One", 2, kTop, kLeft, kBottom, kRight, 0x1E, 1, 4, 0, buffer);
    // The byte count after one push, read now because the second opening raises it.
    used_first = buffer[0];
    after_first = m.pc.screen;
    OpenWindow(m, "Two", 1, 8, 20, 15, 50, 0x70, 2, -3, 1, buffer);
    after_second = m.pc.screen;
    CloseWindow(m, buffer);
    after_close1 = m.pc.screen;
    CloseWindow(m, buffer);
    after_close2 = m.pc.screen;
  });
  // Shadow 4 saves one row below and two columns right: 7 rows by 22 columns,
  // then its three words.
  EXPECT_EQ(used_first, (7 * 22 + 3) * 2);
  // Without this, a second opening that drew nothing would still pass the comparison after the
  // first close.
  EXPECT_NE(after_second.cells(), after_first.cells());
  EXPECT_EQ(after_close1.cells(), after_first.cells());
  EXPECT_EQ(after_close2.cells(), before.cells());
  EXPECT_EQ(buffer[0], 0);
}

TEST(OpenWindow, SavedAreaLayout) {
  SaveBuffer buffer{};
  Screen before;
  RunHeadless(Script(), [&](Machine& m) {
    FillPattern(m.pc.screen);
    before = m.pc.screen;
    // Shadow 2 reaches above row 1 and left of column 1: raised to 1.
    OpenWindow(m, "", 1, 1, 2, 3, 6, 0x1E, 1, 2, 1, buffer);
  });
  // Rows 1-3, columns 1-6: 18 cells, character low, attribute high.
  ASSERT_EQ(buffer[0], (18 + 3) * 2);
  for (int i = 0; i < 18; ++i) {
    const Cell& c = before.At(1 + i / 6, 1 + i % 6);
    // Cells are stored row by row from word 1. The first one, 'I' (0x49) with attribute 0x12, is
    // the word 0x1249.
    EXPECT_EQ(buffer[static_cast<std::size_t>(1 + i)], c.attr << 8 | c.ch) << i;
  }
  // After the cells come the corners as zero-based row * 256 + column: (1,1) gives 0 and (3,6)
  // gives 2 * 256 + 5. With 42 bytes in use, the last word of the entry is 42 / 2 = 21, so the
  // count leads straight to the top entry.
  EXPECT_EQ(buffer[19], 0 * 256 + 0);
  EXPECT_EQ(buffer[20], 2 * 256 + 5);
  EXPECT_EQ(buffer[21], 0);  // sound 1 but no animation: no sound on restore
}

// Two kinds of empty stack are tried: one never used, and one whose count is back at 0 after an
// opening and a closing.
TEST(CloseWindow, EmptyStackChangesNothing) {
  SaveBuffer fresh{};
  SaveBuffer emptied{};
  SaveBuffer emptied_before{};
  Screen before;
  auto r = RunHeadless(Script(), [&](Machine& m) {
    FillPattern(m.pc.screen);
    before = m.pc.screen;
    CloseWindow(m, fresh);
    OpenWindow(m, "", 1, kTop, kLeft, kBottom, kRight, 0x1E, 1, -4, 1, emptied);
    CloseWindow(m, emptied);
    emptied_before = emptied;
    m.pc.screen.At(kTop, kLeft) = Cell{'!', 0x4F};  // a stale restore would undo this
    // Clock and tone count are taken just before the extra close, because the animated opening and
    // closing above have already used both.
    const auto at = m.pc.clock.MonotonicMs();
    const auto tones = dynamic_cast<RecordingSpeaker&>(m.pc.speaker).tones.size();
    CloseWindow(m, emptied);
    EXPECT_EQ(m.pc.clock.MonotonicMs(), at);
    EXPECT_EQ(dynamic_cast<RecordingSpeaker&>(m.pc.speaker).tones.size(), tones);
  });
  Screen expected = before;
  expected.At(kTop, kLeft) = Cell{'!', 0x4F};
  EXPECT_EQ(r.screen.cells(), expected.cells());
  EXPECT_EQ(fresh, SaveBuffer{});
  EXPECT_EQ(emptied[0], 0);
  // The idle close must not alter the words behind the count either.
  EXPECT_EQ(emptied, emptied_before);
}

TEST(OpenWindow, AnAreaThatDoesNotFitTheStackOpensNothing) {
  SaveBuffer buffer{};
  Screen before, after_small;
  std::uint16_t used_small = 0;
  auto r = RunHeadless(Script(), [&](Machine& m) {
    FillPattern(m.pc.screen);
    before = m.pc.screen;
    // 25 rows by 80 columns and three words: 4006 bytes.
    OpenWindow(m, "", 1, 1, 1, 25, 80, 0x1E, 1, 0, 2, buffer);
    EXPECT_EQ(m.pc.screen.cells(), before.cells());
    EXPECT_EQ(buffer[0], 0);
    // 12 rows by 80 columns and three words: (960 + 3) * 2 = 1926 bytes. The 13 rows of the next
    // window need 2086, and together that is 4012, more than the 4006 already refused.
    OpenWindow(m, "", 1, 2, 1, 13, 80, 0x1E, 1, 0, 0, buffer);  // 1926 bytes
    used_small = buffer[0];
    after_small = m.pc.screen;
    OpenWindow(m, "", 1, 2, 1, 14, 80, 0x1E, 1, 0, 0, buffer);  // 2086 more: too many
  });
  EXPECT_EQ(used_small, 1926);
  // A refused opening leaves the count and the screen as they were, so the earlier window can
  // still be closed.
  EXPECT_EQ(buffer[0], 1926);
  EXPECT_EQ(r.screen.cells(), after_small.cells());
  // The first refused window asked for sound 2; a refusal must come before the tone as well as
  // before the drawing.
  EXPECT_TRUE(r.tones.empty());
}

TEST(OpenWindow, AnimationEndsOnTheSameScreenAsAPlainOpening) {
  auto open = [](int shadow) {
    return RunHeadless(Script(), [=](Machine& m) {
      FillPattern(m.pc.screen);
      SaveBuffer buffer{};
      OpenWindow(m, "Anim", 2, 4, 8, 20, 60, 0x1E, 1, shadow, 0, buffer);
    });
  };
  const auto plain = open(4);
  const auto animated = open(-4);
  EXPECT_EQ(animated.screen.cells(), plain.screen.cells());
  // A plain opening takes no time on the machine's clock; the animated one must wait between its
  // steps, yet stay below 300 ms.
  EXPECT_EQ(plain.elapsed_ms, 0);
  EXPECT_GT(animated.elapsed_ms, 0);
  EXPECT_LT(animated.elapsed_ms, 300);
}

// 1193182 / divisor, rounded: 700, 600 ... 100, then 0 as the timer's 65536.
const std::vector<int> kRising = {1705, 1989, 2386, 2983, 3977, 5966, 11932, 18};
// Divisors 100, 200 ... 1000.
const std::vector<int> kFalling = {11932, 5966, 3977, 2983, 2386, 1989, 1705, 1491, 1326, 1193};

// The full falling sweep belongs to windows opened with both the animation and sound 1. The other
// combinations close silently.
TEST(OpenWindow, OpeningAndClosingSounds) {
  struct Case {
    int shadow, sound;
    std::vector<int> opening, closing;
  };
  const Case kCases[] = {
      {-4, 1, kRising, kFalling},
      {4, 1, kRising, {}},  // without the animation: the series alone, no sweep back
      {-4, 2, {1356}, {}},
      {4, 2, {1356}, {}},
      {4, 3, {0}, {}},  // the console bell
      {-4, 0, {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.shadow << " sound " << c.sound);
    SaveBuffer buffer{};
    auto opened = RunHeadless(Script(), [&](Machine& m) {
      OpenWindow(m, "", 1, 4, 8, 20, 60, 0x1E, 1, c.shadow, c.sound, buffer);
    });
    EXPECT_EQ(Frequencies(opened.tones), c.opening);
    // Closing runs on a new machine with nothing but the buffer carried over, so the choice of
    // closing sound has to come from the saved entry.
    auto closed = RunHeadless(Script(), [&](Machine& m) { CloseWindow(m, buffer); });
    EXPECT_EQ(Frequencies(closed.tones), c.closing);
  }
}

// Keeps a copy of the screen at every tone, to see what was drawn when.
class SnapshotSpeaker final : public Speaker {
 public:
  struct Shot {
    int frequency;
    Screen screen;
  };
  // The screen is copied by value, so later drawing does not change an earlier shot. The pointer
  // is not owned and must be set before the first tone, as it starts out null.
  void Play(int frequency, int, std::int64_t) override { shots.push_back({frequency, *screen}); }
  const Screen* screen = nullptr;
  std::vector<Shot> shots;
};

TEST(OpenWindow, RisingBeepsComeTwoPerAnimationStepAndTheSweepFollowsTheRestore) {
  VirtualClock clock(DateTime{1992, 1, 5, 10, 0, 0, 0});
  HeadlessDisplay display(clock, Script());
  SnapshotSpeaker speaker;
  MemoryPrinter printer;
  Pc pc(display, clock, speaker, printer);
  // The screen belongs to the Pc, which takes the speaker in its constructor, so the two can be
  // joined only after both exist.
  speaker.screen = &pc.screen;
  const HeadlessOptions defaults;
  Machine m(pc, {}, defaults.root, DosDrives(defaults.root, defaults.drives_file, defaults.home));
  FillPattern(pc.screen);
  const Screen before = pc.screen;
  SaveBuffer buffer{};
  // Rows 5-10, columns 10-29: steps of 1 row and 3 columns from the centre
  // cell (7, 19); one step out (rows 6-8, columns 16-22) fits, the next would
  // reach row 5. Two drawings, two beeps each, then the rest of the series.
  OpenWindow(m, "", 1, kTop, kLeft, kBottom, kRight, 0x1E, 1, -4, 1, buffer);
  // A hard stop, because the loop below indexes the shots and kRising by the same eight positions.
  ASSERT_EQ(speaker.shots.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const Screen& s = speaker.shots[i].screen;
    EXPECT_EQ(speaker.shots[i].frequency, kRising[i]);
    // Shots 0 and 1 show the centre drawing, 2 and 3 the small frame, and 4-7 the finished window,
    // with the four beeps that the two steps left over.
    if (i < 2) {
      EXPECT_EQ(s.At(7, 19), (Cell{' ', 0x1E}));  // one row: no frame
      EXPECT_EQ(s.At(6, 16), before.At(6, 16));
    } else if (i < 4) {
      EXPECT_EQ(s.At(6, 16), (Cell{201, 0x1E}));
      EXPECT_EQ(s.At(8, 22), (Cell{188, 0x1E}));
      EXPECT_EQ(s.At(kTop, kLeft), before.At(kTop, kLeft));
    } else {
      EXPECT_EQ(s.At(kTop, kLeft), (Cell{201, 0x1E}));
      // Row 11, column 31 is the far corner of shadow 4: one row below the window and two columns
      // right of it.
      EXPECT_EQ(s.At(11, 31).attr, 8);  // the shadow is down before these
    }
  }
  const Screen opened = pc.screen;
  // Row 6, column 16 held the corner of the small frame and now lies inside the full window, so it
  // must be blank.
  EXPECT_EQ(opened.At(6, 16), (Cell{' ', 0x1E}));  // the small frame is gone

  // Drops the opening's shots so that index 0 below is the first tone of the closing sweep.
  speaker.shots.clear();
  CloseWindow(m, buffer);
  ASSERT_EQ(speaker.shots.size(), kFalling.size());
  for (std::size_t i = 0; i < kFalling.size(); ++i) {
    EXPECT_EQ(speaker.shots[i].frequency, kFalling[i]);
  }
  // Already at the first falling tone the whole area is back, shadow included: the restore is
  // complete before the sweep begins.
  EXPECT_EQ(speaker.shots[0].screen.cells(), before.cells());
}

}  // namespace
}  // namespace cv3
