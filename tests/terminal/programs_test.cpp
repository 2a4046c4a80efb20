// The suite's programs in a real terminal: start-up checks, menus through
// real input sequences, a hand-over by exec and the way back to the shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

using testing::kBin;
using testing::PtyTerm;
using testing::SuiteRoot;

TEST(Programs, StandardInputThatIsNotATerminalIsRefused) {
  int in[2], err[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(err[1], 2);
    execl((kBin + "/cv3rc").c_str(), "cv3rc", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(err[1]);
  char buf[512] = {};
  const ssize_t n = read(err[0], buf, sizeof buf - 1);
  int status = 0;
  waitpid(pid, &status, 0);
  close(in[1]);
  close(err[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  ASSERT_GT(n, 0);
  EXPECT_NE(std::string(buf).find("cv3rc: standard input and output must be a terminal"),
            std::string::npos)
      << buf;
}

TEST(Programs, HelpAndVersionNeedNoTerminal) {
  for (const char* p : {"cv310", "cv3rc", "cv3wc"}) {
    FILE* f = popen((kBin + "/" + p + " --version </dev/null").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    EXPECT_EQ(pclose(f), 0);
    EXPECT_EQ(std::string(line), std::string(p) + " (Corvane III) 3.10\n");
  }
}

// Whether a cell shows the selected look, 7 on 0 (black background).
bool Selected(const PtyTerm& term, int row, int col) {
  const VTermScreenCell cell = term.Cell(row, col);
  return VTERM_COLOR_IS_RGB(&cell.bg) && cell.bg.rgb.red == 0 && cell.bg.rgb.green == 0 &&
         cell.bg.rgb.blue == 0;
}

// Each step waits until the program shows it took the one before, as a
// user's eyes would: a loaded machine must not merge a press and its release.
TEST(Programs, FromTheMainMenuToTheCalculatorAndBackToTheShell) {
  SuiteRoot root;
  PtyTerm term(25, 80);
  ASSERT_TRUE(term.Spawn({kBin + "/cv310"}, root.Env()));
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Programs"); }));
  EXPECT_TRUE(term.RowStartsWith(25, "Corvane III"));
  // A click on the title opens it; a click on its first item picks it.
  term.Send("\x1b[<0;3;1M");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return Selected(term, 1, 3); }));
  term.Send("\x1b[<0;3;1m");
  ASSERT_TRUE(
      term.PumpUntilFrame([&] { return term.Row(3).find("Calculator") != std::string::npos; }));
  term.Send("\x1b[<0;6;3M");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return Selected(term, 3, 6); }));
  term.Send("\x1b[<0;6;3m");
  // The calculator takes the main menu's place.
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Standard Calculator"); }))
      << term.Row(1) << "\n"
      << term.Row(2) << "\n"
      << term.Row(3) << "\n"
      << term.Row(4);
  // Alt+S as an Esc prefix opens the first title; Enter picks its first item.
  term.Send("\x1bs");
  ASSERT_TRUE(term.PumpUntilFrame(
      [&] { return term.Row(3).find("Standard Calculator") != std::string::npos; }));
  term.Send("\r");
  ASSERT_TRUE(term.PumpUntilFrame([&] {
    return term.ScreenContains("What are the numbers to calculate?");
  })) << term.Row(1)
      << "\n"
      << term.Row(2) << "\n"
      << term.Row(3) << "\n"
      << term.Row(4);
  term.Send("2+3*4\r");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("2+3*4 = 14"); }));
  // Yellow on blue, exactly.
  const VTermScreenCell cell = term.Cell(11, 40);
  EXPECT_TRUE(VTERM_COLOR_IS_RGB(&cell.fg));
  EXPECT_EQ(cell.fg.rgb.red, 0xFF);
  EXPECT_EQ(cell.fg.rgb.green, 0xFF);
  EXPECT_EQ(cell.fg.rgb.blue, 0x55);
  EXPECT_EQ(cell.bg.rgb.blue, 0xAA);
  term.Send("n");  // no print-out: a new cycle
  ASSERT_TRUE(term.PumpUntilFrame([&] { return !term.ScreenContains("2+3*4 = 14"); }));
  term.Send("\r");  // an empty entry: back to the menus
  // The clock line is back on row 2 once the menus are.
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.Row(2).find(".m.") != std::string::npos; }));
  // F10 is a bare Alt tap; Left wraps to Exit; Enter opens it, "d" leaves.
  term.Send("\x1b[21~");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return Selected(term, 1, 3); }));
  term.Send("\x1b[D");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return Selected(term, 1, 75); }));
  term.Send("\r");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Exit To DOS"); }));
  term.Send("d");
  const auto status = term.WaitExit();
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
}

TEST(Programs, KittyAltPressOpensTheBar) {
  SuiteRoot root;
  PtyTerm term(25, 80);
  term.answer_kitty = true;
  ASSERT_TRUE(term.Spawn({kBin + "/cv3rc"}, root.Env()));
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Standard Calculator"); }));
  // Left Alt down, "b" with Alt, "b" released, Alt released.
  term.Send("\x1b[57443;3u");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return Selected(term, 1, 3); }));
  term.Send("\x1b[98;3u");
  term.Send("\x1b[98;3:3u\x1b[57443;1:3u");
  ASSERT_TRUE(
      term.PumpUntilFrame([&] { return term.Row(3).find("Hexadecimal") != std::string::npos; }));
  term.Send("\x1b[27u");  // Esc closes it
  ASSERT_TRUE(
      term.PumpUntilFrame([&] { return term.Row(3).find("Hexadecimal") == std::string::npos; }));
  kill(term.pid(), SIGTERM);
  ASSERT_TRUE(term.WaitExit());
  EXPECT_NE(term.raw().find("\x1b[>27u"), std::string::npos);
  EXPECT_NE(term.raw().find("\x1b[<u"), std::string::npos);
  EXPECT_FALSE(term.altscreen);
}

}  // namespace
}  // namespace cv3

namespace cv3 {
namespace {

TEST(Programs, AltAndItsLetterInOneReadStillOpenTheTitle) {
  // A slow link can bring a whole Alt+B in one read, with the kitty protocol
  // or as an Esc prefix.
  for (const bool kitty : {true, false}) {
    SCOPED_TRACE(kitty ? "kitty" : "Esc prefix");
    SuiteRoot root;
    PtyTerm term(25, 80);
    term.answer_kitty = kitty;
    ASSERT_TRUE(term.Spawn({kBin + "/cv3rc"}, root.Env()));
    ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Standard Calculator"); }));
    term.Send(kitty ? "x\x1b[57443;3u\x1b[98;3u\x1b[98;3:3u\x1b[57443;1:3u"
                    : "x\x1b"
                      "b");
    ASSERT_TRUE(
        term.PumpUntilFrame([&] { return term.Row(3).find("Hexadecimal") != std::string::npos; }));
    kill(term.pid(), SIGTERM);
    ASSERT_TRUE(term.WaitExit());
  }
}

}  // namespace
}  // namespace cv3
