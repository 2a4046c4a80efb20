// The volume label program in a real terminal: started from the main menu,
// it changes the label of a FAT diskette image on drive A:, which fatlabel
// then reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pty_harness.h"
#include "suite_root.h"
#include "tests/volabel/fat_tools.h"

namespace cv3 {
namespace {

using testing::kBin;
using testing::PtyTerm;
using testing::SuiteRoot;
using namespace volabel_test;

bool YellowOnBlue(const PtyTerm& term, int row, int col) {
  const VTermScreenCell cell = term.Cell(row, col);
  return VTERM_COLOR_IS_RGB(&cell.fg) && cell.fg.rgb.red == 0xFF && cell.fg.rgb.green == 0xFF &&
         cell.fg.rgb.blue == 0x55 && VTERM_COLOR_IS_RGB(&cell.bg) && cell.bg.rgb.red == 0 &&
         cell.bg.rgb.green == 0 && cell.bg.rgb.blue == 0xAA;
}

TEST(VolumeLabelTerminal, FromTheMainMenuTheLabelOfADisketteImageIsChanged) {
  if (!HaveFatTools()) GTEST_SKIP() << "mkfs.fat, fatlabel or fsck.fat is not installed";
  if (!std::filesystem::exists(kBin + "/cv3rv") || !std::filesystem::exists(kBin + "/cv310"))
    GTEST_SKIP() << "cv310 or cv3rv is not built";
  SuiteRoot root;
  const std::string image = root.path() + "/diskette.img";
  ASSERT_TRUE(MakeFatImage(image, 12, "OLDLABEL"));
  // The suite root's own table: the diskette on A:, the suite on C:.
  std::ofstream(root.path() + "/drives.cfg")
      << "A: image " << image << "\nC: dir " << root.path() << "\n";

  PtyTerm term(25, 80);
  ASSERT_TRUE(term.Spawn({kBin + "/cv310"}, root.Env()));
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Programs"); }));
  // Alt+P as an Esc prefix opens Programs; V picks Volume Label.
  term.Send("\x1bp");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Volume Label"); }));
  term.Send("v");
  ASSERT_TRUE(term.PumpUntilFrame([&] {
    return term.ScreenContains("What drive label do you wish to change?") &&
           term.ScreenContains("Press The Corresponding Letter");
  })) << term.Row(5);
  // The chooser shows A and C in its first two boxes.
  EXPECT_EQ(term.Char(14, 15), U'A');
  EXPECT_EQ(term.Char(14, 25), U'C');
  EXPECT_EQ(term.Char(14, 35), U' ');
  EXPECT_TRUE(YellowOnBlue(term, 5, 25));
  // The main menu handed over with the shell look: no bar, no banner.
  EXPECT_EQ(term.Row(1), std::string(80, ' '));
  EXPECT_EQ(term.Row(25), std::string(80, ' '));

  term.Send("a");
  ASSERT_TRUE(term.PumpUntilFrame([&] {
    return term.ScreenContains("OLDLABEL is the current volume label.");
  })) << term.Row(5);
  term.Send("n");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("What is the new label?"); }));
  term.Send("work disk\r");
  ASSERT_TRUE(term.PumpUntilFrame([&] {
    return term.ScreenContains("The new volume label is now WORK DISK.");
  })) << term.Row(6);
  // The message stays two seconds, then the program ends to the shell.
  const auto status = term.WaitExit(6000);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_FALSE(term.altscreen);
  EXPECT_TRUE(term.cursor_visible);
  EXPECT_EQ(term.mouse, VTERM_PROP_MOUSE_NONE);
  termios now{};
  tcgetattr(term.slave(), &now);
  EXPECT_TRUE(now.c_lflag & ICANON);
  EXPECT_TRUE(now.c_lflag & ECHO);

  EXPECT_EQ(FatLabel(image), "work disk");
  EXPECT_EQ(FsckStatus(image), 0);
}

}  // namespace
}  // namespace cv3
