/*
 * Checks the adapter report and the routines that write cells straight to the screen, on a
 * headless machine. The screen tests first fill it with kMark, so a cell that was written, or
 * wrongly touched, stands out. FastPrint takes its own position and attribute and must leave the
 * console's colours and cursor alone.
 */
#include "toolkit/video.h"

#include <gtest/gtest.h>

#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

constexpr Cell kMark{'.', 0x07};

TEST(Video, ReportsAColourVgaWithTheColourSegment) {
  std::int32_t code = 0;
  RunHeadless(Script(), [&](Machine& m) { code = DetectAdapter(m); });
  // The code packs two words: 4 in the low one and segment 0xB800 in the high one. That sets the
  // sign bit, so the value is made unsigned before the shift to keep the sign from filling the
  // upper bits.
  EXPECT_EQ(code & 0xFFFF, 4);
  EXPECT_EQ(static_cast<std::uint32_t>(code) >> 16, 0xB800u);
}

TEST(Video, TheBiosFactsAreProbedOnceOnFirstUse) {
  int calls = 0, before_use = -1;
  std::int32_t first = 0, second = 0;
  RunHeadless(Script(), [&](Machine& m) {
    m.bios_probe = [&calls] {
      ++calls;
      return BiosFacts{};
    };
    before_use = calls;  // a program that never asks pays nothing
    first = DetectAdapter(m);
    second = DetectAdapter(m);
  });
  EXPECT_EQ(before_use, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(first, second);
}

TEST(Video, FastPrintEmptyTextLeavesEverythingAsItWas) {
  Screen before;
  int fg = 0, bg = 0;
  auto r = RunHeadless(Script(), [&](Machine& m) {
    m.pc.screen.Fill(kMark);
    // Colours 3 on 5 differ from both halves of 0x4F (15 on 4), so a leak of FastPrint's attribute
    // into the console would show.
    m.console.SetColor(3, 5);
    m.console.Locate(7, 9, 1);
    before = m.pc.screen;
    FastPrint(m, "", 7, 9, 0x4F);
    fg = m.console.foreground();
    bg = m.console.background();
  });
  EXPECT_EQ(r.screen.cells(), before.cells());
  EXPECT_EQ(fg, 3);
  EXPECT_EQ(bg, 5);
}

TEST(Video, FastPrintPlacesControlCodesAsGlyphsAndKeepsCursorAndColours) {
  int fg = 0, bg = 0;
  auto r = RunHeadless(Script(), [&](Machine& m) {
    m.pc.screen.Fill(kMark);
    m.console.SetColor(3, 5);
    m.console.Locate(2, 2, 1);
    // The literal is split before b because a hex escape takes in every hex digit that follows,
    // and b is one.
    FastPrint(m,
              std::string("a\x07\x0d\xff"
                          "b"),
              10, 20, 0x1E);
    fg = m.console.foreground();
    bg = m.console.background();
  });
  EXPECT_EQ(r.Text(10, 20, 5), std::string("a\x07\x0d\xff"
                                           "b"));
  for (int c = 20; c < 25; ++c) EXPECT_EQ(r.Attr(10, c), 0x1E);
  EXPECT_EQ(r.screen.At(10, 25), kMark);
  EXPECT_EQ(r.screen.At(11, 20), kMark);  // code 13 did not end the line
  EXPECT_TRUE(r.tones.empty());           // nor did code 7 ring
  EXPECT_EQ(r.screen.cursor_row, 2);
  EXPECT_EQ(r.screen.cursor_col, 2);
  EXPECT_TRUE(r.screen.cursor_visible);
  EXPECT_EQ(fg, 3);
  EXPECT_EQ(bg, 5);
}

TEST(Video, FastPrintRunsOnToTheNextRowAndDropsCellsOffTheScreen) {
  auto r = RunHeadless(Script(), [&](Machine& m) {
    m.pc.screen.Fill(kMark);
    FastPrint(m, "ABCDE", 3, 78, 0x4F);
    FastPrint(m, "XYZ", 25, 79, 0x4F);  // Z would lie below the last row
    // Columns -1, 0 and 1 receive u, v and w. Counted on as plain cell offsets, v would land on
    // row 5, column 80, which is checked below.
    FastPrint(m, "uvw", 6, -1, 0x4F);   // u and v lie left of column 1
  });
  EXPECT_EQ(r.Text(3, 77, 4), ".ABC");
  EXPECT_EQ(r.Text(4, 1, 3), "DE.");
  EXPECT_EQ(r.Attr(4, 2), 0x4F);
  EXPECT_EQ(r.Text(25, 78, 3), ".XY");
  EXPECT_EQ(r.Row(1), std::string(80, '.'));  // nothing scrolled or wrapped round
  EXPECT_EQ(r.Text(6, 1, 2), "w.");
  EXPECT_EQ(r.Char(5, 80), '.');
}

TEST(Video, SetAttributeChangesOnlyTheAttribute) {
  auto r = RunHeadless(Script(), [&](Machine& m) {
    m.pc.screen.Fill(kMark);
    SetAttribute(m, 1, 5, 124);
    // Column 81 of row 1 would be row 2, column 1 as a plain offset; unlike FastPrint,
    // SetAttribute must not run on to it.
    SetAttribute(m, 1, 81, 124);  // off the screen: dropped
  });
  EXPECT_EQ(r.screen.At(1, 5), (Cell{'.', 124}));
  EXPECT_EQ(r.screen.At(2, 1), kMark);
  EXPECT_EQ(r.screen.At(1, 6), kMark);
}

}  // namespace
}  // namespace cv3
