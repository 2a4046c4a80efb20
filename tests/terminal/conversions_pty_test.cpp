// The conversions program in a real terminal: reached from the calculator,
// one conversion made, and handed over to the main menu.
#include <gtest/gtest.h>
#include <termios.h>

#include <cstdio>
#include <string>

#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

using testing::kBin;
using testing::PtyTerm;
using testing::SuiteRoot;

std::string Screen(const PtyTerm& term) {
  std::string s;
  for (int row = 1; row <= 25; ++row) s += term.Row(row) + "\n";
  return s;
}

TEST(ConversionsProgram, HelpAndVersionNeedNoTerminal) {
  FILE* f = popen((kBin + "/cv3cl --version </dev/null").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[256] = {};
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_EQ(pclose(f), 0);
  EXPECT_EQ(std::string(line), "cv3cl (Corvane III) 3.10\n");
  f = popen((kBin + "/cv3cl --help </dev/null").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string help;
  while (fgets(line, sizeof line, f) != nullptr) help += line;
  EXPECT_EQ(pclose(f), 0);
  EXPECT_NE(help.find("conversions"), std::string::npos) << help;
}

// Each step waits until the program shows it took the one before.
TEST(ConversionsProgram, FromTheCalculatorThroughAConversionToTheMainMenu) {
  SuiteRoot root;
  PtyTerm term(25, 80);
  ASSERT_TRUE(term.Spawn({kBin + "/cv3rc"}, root.Env()));
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Standard Calculator"); }));
  // Alt+X opens Exit; C is "Exit To Conversions".
  term.Send("\x1bx");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Exit To Conversions"); }));
  term.Send("c");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Length   Area"); }))
      << Screen(term);
  EXPECT_TRUE(term.RowStartsWith(25, "Corvane III"));
  EXPECT_NE(term.Row(1).find("Energy Exit"), std::string::npos);

  // Alt+L starts the Length screen at once: its title has no items.
  term.Send("\x1bl");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Length Conversions"); }));
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Value:"); }));
  term.Send("12\r");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("[From]"); })) << Screen(term);
  // Inch is the fifth unit of the list.
  term.Send("\x1b[B\x1b[B\x1b[B\x1b[B\r");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("[To]"); })) << Screen(term);
  term.Send("\x1b[B\r");
  ASSERT_TRUE(term.PumpUntilFrame([&] {
    return term.ScreenContains("12 inches = 30.48 centimetres");
  })) << Screen(term);
  // Yellow on blue, exactly.
  const VTermScreenCell cell = term.Cell(11, 40);
  ASSERT_TRUE(VTERM_COLOR_IS_RGB(&cell.fg));
  EXPECT_EQ(cell.fg.rgb.red, 0xFF);
  EXPECT_EQ(cell.fg.rgb.green, 0xFF);
  EXPECT_EQ(cell.fg.rgb.blue, 0x55);
  EXPECT_EQ(cell.bg.rgb.blue, 0xAA);
  ASSERT_TRUE(term.ScreenContains("Would you like a print out of this computation?"));
  term.Send("n");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Press ENTER to continue."); }));
  term.Send("\r");
  // Back in the menu loop: the clock line on row 2, the screen gone.
  ASSERT_TRUE(term.PumpUntilFrame([&] {
    return term.Row(2).find(".m.") != std::string::npos &&
           !term.ScreenContains("Length Conversions");
  })) << Screen(term);

  // Alt+X, M: "Exit To Main" hands over to the main menu.
  term.Send("\x1bx");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Exit To Calculator"); }));
  term.Send("m");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Programs"); }))
      << Screen(term);

  // And the main menu's Exit To DOS gives the terminal back as it was.
  term.Send("\x1bx");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Exit To DOS"); }));
  term.Send("d");
  const auto status = term.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_FALSE(term.altscreen);
  termios now{};
  tcgetattr(term.slave(), &now);
  EXPECT_TRUE(now.c_lflag & ICANON);
}

}  // namespace
}  // namespace cv3
