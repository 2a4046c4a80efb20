// What a program tells the user on standard error at its end, once the
// terminal is the shell's again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lp_standin.h"
#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

using testing::kBin;
using testing::PtyTerm;
using testing::SuiteRoot;

// A spooler whose destination is ready but which refuses the job.
TEST(EndNotes, APrintJobLpRefusedIsNamedOnStandardErrorAtTheEnd) {
  SuiteRoot root;
  const std::vector<std::string> env = testing::StandInSpooler(
      root,
      "cat >/dev/null\necho 'lp: Error - The printer or class does not exist.' >&2\nexit 1\n");

  PtyTerm term(25, 80);
  ASSERT_TRUE(term.Spawn({kBin + "/cv3rc"}, env));
  ASSERT_TRUE(testing::PrintACalculation(term));
  term.Send("x");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return !term.ScreenContains("Press any key"); }));
  term.Send("\r");  // an empty entry: back to the menus
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.Row(2).find(".m.") != std::string::npos; }));
  term.Send("\x1bx");  // Alt+X opens Exit; "d" leaves to the shell
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Exit To DOS"); }));
  term.Send("d");
  const auto status = term.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_FALSE(term.altscreen);
  // The job goes to lp at the end; its refusal is told after the restore.
  const std::string& out = term.raw();
  const auto note = out.find(
      "cv3rc: a print job for office was lost: lp: Error - The printer or class does not exist.");
  ASSERT_NE(note, std::string::npos) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
  EXPECT_GT(note, out.rfind("\x1b[?1049l"));
}

// The date set in the main menu's window holds while the program runs; that
// it could not be kept for the others is told at the end.
TEST(EndNotes, ADateThatCannotBeKeptIsNamedOnStandardErrorAtTheEnd) {
  SuiteRoot root;
  // The offset is written to a temporary file first: a folder in its place.
  std::filesystem::create_directories(root.path() + "/cv3clock.cfg.tmp");
  PtyTerm term(25, 80);
  ASSERT_TRUE(term.Spawn({kBin + "/cv310"}, root.Env()));
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Programs   Utilities"); }));
  term.Send("\x1bu");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Set Date"); }));
  term.Send("d");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("[ SET DATE ]"); }));
  term.Send("\t");  // to the year field, one year on, and set
  term.Pump(50);
  term.Send("\t");
  term.Pump(50);
  term.Send("+");
  term.Pump(50);
  term.Send("\r");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return !term.ScreenContains("[ SET DATE ]"); }));
  term.Send("\x1bx");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Exit To DOS"); }));
  term.Send("\r");
  const auto status = term.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  const std::string& out = term.raw();
  const auto note = out.find("cv310: the date and time set were not kept in " + root.path() +
                             "/cv3clock.cfg: Is a directory");
  ASSERT_NE(note, std::string::npos) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
  EXPECT_GT(note, out.rfind("\x1b[?1049l"));
  EXPECT_FALSE(std::filesystem::exists(root.path() + "/cv3clock.cfg"));
}

}  // namespace
}  // namespace cv3
