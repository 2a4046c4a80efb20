/*
 * Runs the main menu headless on scripted keys and mouse events, then checks the screen it leaves
 * and how the run ended: script used up, hand-over to another program, fault or exit. Each test
 * builds a throw-away root, and one helper passes it with the script to RunLauncher. The programs
 * put into that root decide whether a choice ends in a hand-over or a fault.
 */
#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include "suite_root.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

HeadlessResult RunLauncherWith(Script script, const TempSuiteRoot& root) {
  HeadlessOptions o;
  o.root = root.path();
  return RunHeadless(std::move(script), RunLauncher, o);
}

TEST(Launcher, DrawsItsBarClockLineAndBanner) {
  TempSuiteRoot root;
  auto r = RunLauncherWith(Script(), root);
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
  EXPECT_EQ(r.Text(1, 1, 10), " Programs ");
  EXPECT_EQ(r.Text(1, 75, 6), " Exit ");
  // An attribute holds the background in its high half and the foreground in its low half: 112 is
  // 0x70, black on light grey.
  EXPECT_EQ(r.Attr(1, 2), 112);
  EXPECT_EQ(r.Text(2, 1, 23), "Sunday, January 05 1992");
  EXPECT_EQ(r.Text(2, 68, 13), "10:00:00 a.m.");
  EXPECT_EQ(r.Text(25, 1, 11), "Corvane III");
  EXPECT_EQ(r.Attr(3, 40), 0x1E);
}

TEST(Launcher, EachProgramIsHandedOverFromTheInstallDrive) {
  const struct {
    std::uint8_t key;
    const char* program;
  } cases[] = {{'c', "cv3rc"}, {'w', "cv3wc"}, {'s', "cv3si"}, {'v', "cv3rv"}, {'o', "cv3cl"}};
  for (const auto& c : cases) {
    // Each root holds just the one program under test, so a letter that led to another program
    // would not find its file.
    TempSuiteRoot root("C", {c.program});
    auto r = RunLauncherWith(Script().AltPrefixed('p').Key(c.key), root);
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kExec) << c.program;
    EXPECT_EQ(r.end.path, root.path() + "/corv310/" + c.program);
    // The hand-over leaves the shell look behind it.
    EXPECT_EQ(r.Attr(1, 2), 7);
    EXPECT_EQ(r.Char(1, 2), ' ');
  }
}

TEST(Launcher, AClickOnTheTitleAndOnTheItemStartsTheProgram) {
  TempSuiteRoot root("C", {"cv3rc"});
  // Coordinates are column, then row: the first click opens the title on row 1, the second hits
  // the item on row 3.
  auto r = RunLauncherWith(Script().Click(3, 1).Click(5, 3), root);
  ASSERT_EQ(r.end.kind, RunEnd::Kind::kExec);
  EXPECT_EQ(r.end.path, root.path() + "/corv310/cv3rc");
}

// A tap (a touchpad's, or a click over a slow link) brings its press and
// release in one read: it is still a click on the title and on the item.
TEST(Launcher, TapsWhosePressAndReleaseComeTogetherStartTheProgram) {
  TempSuiteRoot root("C", {"cv3rc"});
  const auto tap = [](int col, int row) {
    return std::vector<InputEvent>{MouseEvent(MouseAction::kPress, col, row, 0),
                                   MouseEvent(MouseAction::kRelease, col, row, 0)};
  };
  // The wait of 200 ms keeps the title's tap apart from the item's.
  auto r = RunLauncherWith(Script().Events(tap(3, 1)).Wait(200).Events(tap(5, 3)), root);
  ASSERT_EQ(r.end.kind, RunEnd::Kind::kExec);
  EXPECT_EQ(r.end.path, root.path() + "/corv310/cv3rc");
}

TEST(Launcher, AProgramNotInstalledEndsInTheFaultReport) {
  TempSuiteRoot root;
  auto r = RunLauncherWith(Script().AltPrefixed('p').Key('w').Key(' '), root);
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kFault);
  // Finding the text at position 0 checks only how the message begins.
  EXPECT_EQ(r.end.message.rfind("File not found", 0), 0u) << r.end.message;
}

TEST(Launcher, ExitToDosAndEscape) {
  TempSuiteRoot root;
  auto r = RunLauncherWith(Script().F10().Esc().AltPrefixed('x').Enter(), root);
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit);
  EXPECT_EQ(r.Attr(1, 1), 7);
  // Opposite corners are checked, so the plain attribute 7 has to reach the whole way across the
  // screen.
  EXPECT_EQ(r.Attr(25, 80), 7);
  EXPECT_EQ(r.Char(25, 1), ' ');
}

}  // namespace
}  // namespace cv3
