// The main menu's Utilities in a real terminal: a date set in its window is
// the date the calculator shows when it starts afterwards, and the file list
// opens a help text and comes back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

using testing::kBin;
using testing::PtyTerm;
using testing::SuiteRoot;

// The year on the clock line ("Wednesday, December 23 2026"), or 0.
int ClockLineYear(const PtyTerm& term) {
  // The date stands from column 1 and ends in the four digits of the year.
  const std::string row = term.Row(2).substr(0, 30);
  for (std::size_t i = 0; i + 4 <= row.size(); ++i) {
    const std::string four = row.substr(i, 4);
    if (four.find_first_not_of("0123456789") == std::string::npos) return std::stoi(four);
  }
  return 0;
}

void LeaveToTheShell(PtyTerm& term) {
  term.Send("\x1bx");  // Alt+X opens Exit; Enter takes Exit To DOS
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Exit To DOS"); }));
  term.Send("\r");
  const auto status = term.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_FALSE(term.altscreen);
}

TEST(Utilities, TheDateSetInTheMainMenuIsTheCalculatorsDate) {
  SuiteRoot root;
  int year = 0;
  {
    PtyTerm term(25, 80);
    ASSERT_TRUE(term.Spawn({kBin + "/cv310"}, root.Env()));
    ASSERT_TRUE(
        term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Programs   Utilities"); }));
    ASSERT_TRUE(term.PumpUntilFrame([&] { return ClockLineYear(term) != 0; }));
    year = ClockLineYear(term);
    term.Send("\x1bu");
    ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Set Date"); }));
    term.Send("d");
    ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("[ SET DATE ]"); }));
    // To the year field, one year on, and set.
    term.Send("\t");
    term.Pump(50);
    term.Send("\t");
    term.Pump(50);
    term.Send("+");
    ASSERT_TRUE(
        term.PumpUntilFrame([&] { return term.ScreenContains(std::to_string(year + 1) + " "); }));
    term.Send("\r");
    ASSERT_TRUE(term.PumpUntilFrame([&] { return ClockLineYear(term) == year + 1; }))
        << term.Row(2);
    EXPECT_FALSE(term.ScreenContains("[ SET DATE ]"));  // the window is gone
    LeaveToTheShell(term);
  }
  PtyTerm calc(25, 80);
  ASSERT_TRUE(calc.Spawn({kBin + "/cv3rc"}, root.Env()));
  ASSERT_TRUE(calc.PumpUntilFrame([&] { return ClockLineYear(calc) != 0; }));
  EXPECT_EQ(ClockLineYear(calc), year + 1) << calc.Row(2);
  kill(calc.pid(), SIGTERM);
  ASSERT_TRUE(calc.WaitExit());
}

TEST(Utilities, TheFileListOpensAHelpTextAndComesBack) {
  SuiteRoot root;
  std::filesystem::create_directories(root.path() + "/corv310/help");
  std::ofstream(root.path() + "/corv310/help/rio.txt", std::ios::binary)
      << "Rio de Janeiro lies on the bay of Guanabara.\r\n";
  PtyTerm term(25, 80);
  ASSERT_TRUE(term.Spawn({kBin + "/cv310"}, root.Env()));
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Programs   Utilities"); }));
  term.Send("\x1bu");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("File List"); }));
  term.Send("f");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Files: \u25BA*.*"); }))
      << term.Row(13);
  // Ctrl-D empties the field from its start; then the help folder's texts.
  term.Send("\x04");
  term.Pump(50);
  term.Send("C:\\CORV310\\HELP\\*.TXT\r");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("[ Close ]"); }));
  EXPECT_TRUE(term.ScreenContains("RIO.TXT"));
  term.Send("\x1b[B");  // Down to RIO.TXT, Enter opens it
  term.Pump(100);
  term.Send("\r");
  ASSERT_TRUE(term.PumpUntilFrame(
      [&] { return term.ScreenContains("Rio de Janeiro lies on the bay of Guanabara."); }));
  EXPECT_FALSE(term.ScreenContains("[ Close ]"));
  term.Send("\x1b");  // a lone Esc closes the viewer
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("[ Close ]"); }));
  EXPECT_FALSE(term.ScreenContains("Guanabara"));
  term.Send("\x1b[A");  // Up to the way out
  term.Pump(100);
  term.Send("\r");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return !term.ScreenContains("[ Close ]"); }));
  EXPECT_TRUE(term.RowStartsWith(1, " Programs   Utilities"));
  LeaveToTheShell(term);
}

}  // namespace
}  // namespace cv3
