/*
 * Follows a program of the suite from its command tail to its end: reading the switches, building
 * the screen, then leaving for the shell or handing over to a sibling program. Each screen test
 * runs its steps in a headless machine and judges the result by how the run ended (exit, exec or
 * fault) and by the cells left on the screen. The sibling tests add a suite root on disk, where
 * cv3.cfg names the install drive and the corv310 folder holds the programs. A handover is read
 * from the reported path; the checks never depend on what the target program does.
 */
#include "frame/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "frame/showtims.h"
#include "platform/pc/bios.h"
#include "tests/common/temp_folder.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;

TEST(ReadSwitches, FindsTheTwoCharactersAnywhereInTheTail) {
  struct Case {
    const char* tail;
    int rows, mouse_enabled;
  };
  // The pairs count only when their characters are adjacent, even inside a word such as SWIMS.
  // When both row counts occur, 50 wins in either order; with neither, 25 rows and an enabled
  // mouse remain.
  const Case cases[] = {
      {"", 25, 1},     {"43", 43, 1}, {"50", 50, 1},     {"50 43", 50, 1}, {"/43 /50", 50, 1},
      {"X43Y", 43, 1}, {"IM", 25, 0}, {"/IM 43", 43, 0}, {"SWIMS", 25, 0}, {"4 3 5 0 I M", 25, 1},
      {"4350", 50, 1}, {"im", 25, 1},  // the tail comes upper-cased
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    const Switches s = ReadSwitches(c.tail);
    EXPECT_EQ(s.rows, c.rows);
    EXPECT_EQ(s.mouse_enabled, c.mouse_enabled);
  }
}

// The bar is 18 characters long. The hex escape ends at the M because that is no hex digit; a
// label starting with A to F would be swallowed by it and would need a split literal.
constexpr std::string_view kBar = " File\xFFMenu   Exit ";

TEST(StartUp, ReadsTheSwitchesFromTheCommandTailAndBuildsTheScreen) {
  struct Case {
    std::vector<std::string> args;
    int rows, mouse_enabled;
  };
  // Unlike in the ReadSwitches table, lower-case arguments work here, since they are upper-cased
  // on their way into the tail.
  const Case cases[] = {
      {{"im", "x43y"}, 43, 0},
      {{"/50", "/43"}, 50, 1},
      {{}, 25, 1},
  };
  for (const Case& c : cases) {
    HeadlessOptions o;
    o.args = c.args;
    Switches s;
    int loads = 0;
    bool cleared_before_load = false, mouse_shown = false;
    int fg = -1, bg = -1;
    const HeadlessResult r = RunHeadless(
        Script{},
        [&](Machine& m) {
          // Different from the 14 on 1 expected later, so StartUp has to set the colours itself.
          m.console.SetColor(7, 0);
          // The callback looks at the screen at the moment of loading: the row count must already
          // be switched, and cell 1,1, where the bar will begin, must still be blank.
          s = StartUp(m, kBar, [&] {
            ++loads;
            // The tables are loaded on the cleared screen, before the bar.
            cleared_before_load =
                m.console.ScreenRows() == c.rows && m.pc.screen.At(1, 1) == Cell{' ', 0x1E};
          });
          mouse_shown = m.pc.mouse.visible();
          fg = m.console.foreground();
          bg = m.console.background();
        },
        o);
    SCOPED_TRACE(c.rows);
    EXPECT_EQ(s.rows, c.rows);
    EXPECT_EQ(s.mouse_enabled, c.mouse_enabled);
    EXPECT_EQ(r.screen.rows(), c.rows);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(cleared_before_load);
    // Holds for the first case as well, where IM sets mouse_enabled to 0: the switch is reported
    // in the result but does not keep StartUp from showing the pointer.
    EXPECT_TRUE(mouse_shown);
    EXPECT_EQ(fg, 14);
    EXPECT_EQ(bg, 1);
    EXPECT_EQ(r.Text(1, 1, static_cast<int>(kBar.size())), kBar);
    for (int col = 1; col <= static_cast<int>(kBar.size()); ++col)
      EXPECT_EQ(r.Attr(1, col), 0x70) << col;
    // The bar's colours end with its text; column 19 already belongs to the cleared screen.
    EXPECT_EQ(r.screen.At(1, static_cast<int>(kBar.size()) + 1), (Cell{' ', 0x1E}));
    for (int row = 2; row <= c.rows; ++row) {
      // Row 25 carries the banner in every mode, also when more rows follow below it, and is
      // compared on its own afterwards.
      if (row == 25) continue;
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(r.screen.At(row, col), (Cell{' ', 0x1E})) << row << "," << col;
    }
    EXPECT_EQ(r.Row(25), kBannerText);
    EXPECT_EQ(r.Attr(25, 80), 0x70);
  }
}

// Only an adapter without 43- and 50-row modes makes the switches a fault
// (a window too small waits instead, in the terminal); the reason is on the
// screen, in the fault's colours, between its message and the prompt.
TEST(StartUp, RowsTheMachinesAdapterCannotShowAreTheFault) {
  struct Case {
    Adapter adapter;
    const char* args;
    const char* reason;  // null: no fault
  } cases[] = {
      {Adapter::kCga, "43", "The adapter of this machine profile has no 43-row mode."},
      {Adapter::kHercules, "50", "The adapter of this machine profile has no 50-row mode."},
      {Adapter::kMda, "im 43", "The adapter of this machine profile has no 43-row mode."},
      {Adapter::kCga, "", nullptr},
      {Adapter::kEga, "43", nullptr},
      {Adapter::kVga, "50", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    HeadlessOptions o;
    // The whole text is one argument, so "im 43" arrives with its space and "" is an empty
    // argument rather than none.
    o.args = {c.args};
    // The adapter must be in place before StartUp asks for its rows, as the fault depends on what
    // the adapter can show.
    o.setup = [&c](Machine& m) {
      BiosFacts facts;
      SetAdapter(facts, c.adapter);
      m.SetBios(facts);
    };
    // The key answers the prompt that follows a fault. The loader is left empty, which StartUp has
    // to accept in the cases that get through.
    const HeadlessResult r = RunHeadless(
        Script{}.Key('x'), [](Machine& m) { StartUp(m, kBar, {}); }, o);
    if (!c.reason) {
      EXPECT_NE(r.end.kind, RunEnd::Kind::kFault);
      EXPECT_EQ(r.Row(1).substr(0, kBar.size()), kBar);
      continue;
    }
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kFault);
    // The recorded message joins the error and its reason with a colon, while the screen splits
    // them over rows 1 and 2 and puts the prompt on row 3.
    EXPECT_EQ(r.end.message, std::string("Illegal function call: ") + c.reason);
    EXPECT_EQ(r.Text(1, 1, 21), "Illegal function call");
    EXPECT_EQ(r.Text(2, 1, static_cast<int>(std::string_view(c.reason).size())), c.reason);
    EXPECT_EQ(r.Text(3, 1, 31), "Hit any key to return to system");
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(r.Attr(row, 1), 0x1E) << row;
  }
}

TEST(ExitToShell, EndsInTheShellLook) {
  const HeadlessResult r = RunHeadless(Script{}, [](Machine& m) {
    // Starting from 50 rows with bar and banner drawn gives the exit something to clear in every
    // part of the screen.
    StartUpScreen(m, Switches{50, 1}, kBar);
    ExitToShell(m);
  });
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit);
  EXPECT_EQ(r.end.status, 0);
  // The loop takes the row count the screen ended with, so the test does not settle which mode the
  // exit leaves behind.
  for (int row = 1; row <= r.screen.rows(); ++row) {
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(r.screen.At(row, col), (Cell{' ', 0x07})) << row << "," << col;
  }
}

// A suite root in a temporary folder, with the install drive's programs.
class SiblingTest : public ::testing::Test {
 protected:
  // Makes the suite root and its program folder in one call. Each test then writes the
  // configuration and the programs it needs; without a drives.cfg, drive C is this root.
  void SetUp() override {
    root_ = base_ / "suite";
    fs::create_directories(root_ / "corv310");
  }
  // Replaces any earlier content, and binary mode keeps the line ends as given. The executable
  // flag only ever adds permissions: writing over an executable file with false leaves it
  // executable, so a test that needs it plain must remove the file first.
  static void Write(const fs::path& p, const std::string& text, bool executable = false) {
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // permissions change.
    std::ofstream(p, std::ios::binary) << text;
    if (executable) fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
  }
  // Draws the full 25-row screen before handing over, so that the effect of the reset can be told
  // from an untouched screen.
  HeadlessResult Hand(std::string_view tail, ScreenReset reset) const {
    HeadlessOptions o;
    o.root = root_.native();
    return RunHeadless(
        Script{},
        [&](Machine& m) {
          StartUpScreen(m, Switches{25, 1}, kBar);
          StartSibling(m, tail, reset);
        },
        o);
  }

  // Must stay above base_, which is initialised from its path; members are built in the order they
  // are declared.
  TempFolder temp_{"cv3-frame"};
  const fs::path base_ = temp_.path();
  fs::path root_;
};

TEST_F(SiblingTest, HandsOverToTheProgramOnTheInstallDrive) {
  Write(root_ / "corv310" / "cv3cl", "#!/bin/sh\n", true);
  Write(root_ / "corv310" / "cv310", "#!/bin/sh\n", true);
  struct Case {
    const char* cfg;
    std::string_view tail;
    const char* program;
  };
  // The first line of cv3.cfg picks the drive and the tail picks the program, so both programs
  // exist and a mix-up would show in the path.
  const Case cases[] = {
      {"C\r\n", SiblingTail(Sibling::kConversions), "cv3cl"},
      {"C\n", SiblingTail(Sibling::kMainMenu), "cv310"},
      {"c", SiblingTail(Sibling::kConversions), "cv3cl"},  // no line end; the letter in either case
      {"C\r\nQ\r\n", SiblingTail(Sibling::kMainMenu), "cv310"},  // only the first line counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cfg);
    Write(root_ / "cv3.cfg", c.cfg);
    const HeadlessResult r = Hand(c.tail, ScreenReset::kWipeWorkArea);
    EXPECT_EQ(r.end.kind, RunEnd::Kind::kExec) << r.end.message;
    EXPECT_EQ(r.end.path, (root_ / "corv310" / c.program).native());
  }
}

TEST_F(SiblingTest, ResetsTheScreenAsTheExitEntrySays) {
  Write(root_ / "cv3.cfg", "C\r\n");
  // An empty file will do: the handover asks for an executable file and does not look at its
  // content.
  Write(root_ / "corv310" / "cv310", "", true);
  for (ScreenReset reset :
       {ScreenReset::kShellLook, ScreenReset::kWipeWorkArea, ScreenReset::kBlueClear}) {
    SCOPED_TRACE(static_cast<int>(reset));
    const HeadlessResult r = Hand(SiblingTail(Sibling::kMainMenu), reset);
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kExec);
    // Only the shell look ends in 0x07; the other two leave 0x1E and differ in whether rows 1 and
    // 25 survive.
    const Cell blank = reset == ScreenReset::kShellLook ? Cell{' ', 0x07} : Cell{' ', 0x1E};
    for (int row = 1; row <= 25; ++row) {
      const bool kept = reset == ScreenReset::kWipeWorkArea && (row == 1 || row == 25);
      if (kept) continue;
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(r.screen.At(row, col), blank) << row << "," << col;
    }
    if (reset == ScreenReset::kWipeWorkArea) {
      EXPECT_EQ(r.Text(1, 1, static_cast<int>(kBar.size())), kBar);
      EXPECT_EQ(r.Attr(1, 1), 0x70);
      EXPECT_EQ(r.Row(25), kBannerText);
      EXPECT_EQ(r.Attr(25, 1), 0x70);
    }
  }
}

TEST_F(SiblingTest, WhatCannotBeStartedEndsInTheFaultReport) {
  struct Case {
    std::optional<std::string> cfg;  // nullopt: no cv3.cfg
    bool cv3cl_exists, cv3cl_executable;
    const char* message;
  };
  // The configured line goes in front of the colon unchecked, so "C:" becomes "C::" and fails as a
  // path, just like the unknown drive Q. A missing program and one without execute permission give
  // the same message. An empty configuration is a read error, not a missing file.
  const Case cases[] = {
      {std::nullopt, true, true, "File not found: c:\\cv3.cfg"},
      {"C:\r\n", true, true, "Path not found: C::\\corv310\\cv3cl"},
      {"Q\r\n", true, true, "Path not found: Q:\\corv310\\cv3cl"},
      {"C\r\n", false, false, "File not found: C:\\corv310\\cv3cl"},
      {"C\r\n", true, false, "File not found: C:\\corv310\\cv3cl"},
      {"", true, true, "Input past end of file: c:\\cv3.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Removing a file that is not there is no error, so the first case passes here too. Taking
    // cv3cl away also drops the execute permission a previous case gave it.
    fs::remove(root_ / "cv3.cfg");
    fs::remove(root_ / "corv310" / "cv3cl");
    if (c.cfg) Write(root_ / "cv3.cfg", *c.cfg);
    if (c.cv3cl_exists) Write(root_ / "corv310" / "cv3cl", "", c.cv3cl_executable);
    const HeadlessResult r = Hand(SiblingTail(Sibling::kConversions), ScreenReset::kShellLook);
    EXPECT_EQ(r.end.kind, RunEnd::Kind::kFault);
    EXPECT_EQ(r.end.message, c.message);
    // The screen shows the message alone, without the path.
    const std::string shown(c.message, std::string_view(c.message).find(':'));
    EXPECT_EQ(r.Text(1, 1, static_cast<int>(shown.size()) + 1), shown + " ");
    // With no reason line to show, the prompt stands on row 2 instead of row 3.
    EXPECT_EQ(r.Text(2, 1, 31), "Hit any key to return to system");
  }
}

// A name that exists is not enough: a folder must be reported just like a missing file.
TEST_F(SiblingTest, AFolderNamedLikeTheConfigurationIsNoFile) {
  fs::remove(root_ / "cv3.cfg");
  fs::create_directory(root_ / "cv3.cfg");
  const HeadlessResult r = Hand(SiblingTail(Sibling::kConversions), ScreenReset::kShellLook);
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kFault);
  EXPECT_EQ(r.end.message, "File not found: c:\\cv3.cfg");
  fs::remove(root_ / "cv3.cfg");
}

// Opening a FIFO for reading would wait for a writer that never comes.
TEST_F(SiblingTest, AFifoNamedLikeTheConfigurationIsNoFileAndNeverHangs) {
  fs::remove(root_ / "cv3.cfg");
  // Has to stop the test on failure: with no FIFO the configuration would simply be missing and
  // give the same message, proving nothing.
  ASSERT_EQ(::mkfifo((root_ / "cv3.cfg").c_str(), 0600), 0);
  const HeadlessResult r = Hand(SiblingTail(Sibling::kConversions), ScreenReset::kShellLook);
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kFault);
  EXPECT_EQ(r.end.message, "File not found: c:\\cv3.cfg");
  fs::remove(root_ / "cv3.cfg");
}

TEST_F(SiblingTest, TheInstallDriveIsFoundThroughTheDriveTable) {
  const fs::path other = base_ / "other";
  fs::create_directories(other / "Corv310");
  Write(other / "Corv310" / "CV310", "", true);
  // Both the upper-case file name and the lower-case letter must be matched without regard to
  // case, as must Corv310 and CV310 on the other drive.
  Write(root_ / "CV3.CFG", "d\r\n");
  // C stays the suite root, where the configuration is read, and D leads to a second folder, so
  // the program can only be found by way of the table.
  Write(root_ / "drives.cfg",
        "C: dir " + root_.native() + "\nD: dir " + other.native() + " label=SUITE\n");
  const HeadlessResult r = Hand(SiblingTail(Sibling::kMainMenu), ScreenReset::kBlueClear);
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kExec) << r.end.message;
  // The path carries the spelling found on disk, not the lower-case names the tail asks for.
  EXPECT_EQ(r.end.path, (other / "Corv310" / "CV310").native());
}

TEST_F(SiblingTest, ReadInstallDriveGivesTheFirstLineWithoutItsEnd) {
  struct Case {
    const char* content;
    const char* line;
  };
  // A lone carriage return ends the line too, so "X\rY" gives "X". The colon of "C:" is kept, and
  // a bare line end gives an empty line, unlike an empty file, which is a fault.
  const Case cases[] = {
      {"C\r\n", "C"}, {"E\n", "E"}, {"C:\r\nx", "C:"}, {"\r\n", ""}, {"X\rY\n", "X"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    Write(root_ / "cv3.cfg", c.content);
    HeadlessOptions o;
    o.root = root_.native();
    // Tells an empty first line from a run that ended before the assignment.
    std::string line = "(none)";
    RunHeadless(
        Script{}, [&](Machine& m) { line = ReadInstallDrive(m); }, o);
    EXPECT_EQ(line, c.line);
  }
}

}  // namespace
}  // namespace cv3
