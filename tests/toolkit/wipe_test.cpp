/*
 * Checks Wipe by filling the screen with marks, wiping one area and looking at which cells
 * changed. The four bounds lie outside the blanked area, so only cells strictly between them
 * change. The background passed in stays current afterwards, even when no cell is blanked.
 */
#include "toolkit/wipe.h"

#include <gtest/gtest.h>

#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

constexpr Cell kMark{'x', 0x70};

// Fills the screen with marks, sets colours 14 on 4, runs the wipe.
HeadlessResult WipeOnMarks(int top, int bottom, int left, int right, int background,
                           int* fg = nullptr, int* bg = nullptr) {
  // The pointers are captured by value, yet still lead to the caller's variables.
  return RunHeadless(Script(), [=](Machine& m) {
    m.pc.screen.Fill(kMark);
    m.console.SetColor(14, 4);
    Wipe(m, top, bottom, left, right, background);
    if (fg) *fg = m.console.foreground();
    if (bg) *bg = m.console.background();
  });
}

// Whether every cell of rows top..bottom, columns left..right equals cell.
bool AreaIs(const HeadlessResult& r, int top, int bottom, int left, int right, Cell cell) {
  // An area with no rows or columns counts as matching, since no cell differs.
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      if (!(r.screen.At(row, col) == cell)) return false;
    }
  }
  return true;
}

TEST(Wipe, WorkAreaLeavesTheBarAndTheLastRowAndKeepsBlueCurrent) {
  int fg = 0, bg = 0;
  // Bounds 1 and 25, 0 and 81 blank rows 2 to 24 at full width, in 1 * 16 + 14 = 0x1E.
  auto r = WipeOnMarks(1, 25, 0, 81, 1, &fg, &bg);
  EXPECT_TRUE(AreaIs(r, 2, 24, 1, 80, Cell{' ', 0x1E}));
  EXPECT_TRUE(AreaIs(r, 1, 1, 1, 80, kMark));
  EXPECT_TRUE(AreaIs(r, 25, 25, 1, 80, kMark));
  EXPECT_EQ(bg, 1);
  EXPECT_EQ(fg, 14);  // the foreground stays as it was
  EXPECT_FALSE(r.screen.cursor_visible);
}

TEST(Wipe, PromptAreaStopsShortOfItsBounds) {
  auto r = WipeOnMarks(10, 14, 10, 70, 1);
  EXPECT_TRUE(AreaIs(r, 11, 13, 11, 69, Cell{' ', 0x1E}));
  for (int row : {10, 14}) EXPECT_TRUE(AreaIs(r, row, row, 1, 80, kMark)) << row;
  for (int col : {10, 70}) EXPECT_TRUE(AreaIs(r, 11, 13, col, col, kMark)) << col;
}

TEST(Wipe, NoRowsBetweenTheBoundsBlanksNothingButSetsTheColour) {
  int bg = 0;
  // No row lies strictly between 5 and 6.
  auto r = WipeOnMarks(5, 6, 0, 81, 2, nullptr, &bg);
  EXPECT_TRUE(AreaIs(r, 1, 25, 1, 80, kMark));
  EXPECT_EQ(bg, 2);
}

}  // namespace
}  // namespace cv3
