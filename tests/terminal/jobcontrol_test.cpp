// Job control in a real terminal: Ctrl-Z and SIGTSTP give the terminal back
// as an exit does and stop the program, fg brings its screen back; a job
// sent on in the background stops again at its first touch of the terminal
// instead of dying or drawing over the shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

using testing::kBin;
using testing::PtyTerm;
using testing::SuiteRoot;

const std::string kJobShell = CV3_JOBSHELL;

bool BarShown(const PtyTerm& t) {
  return t.altscreen && t.RowStartsWith(1, " Standard Calculator");
}

// What the terminal's settings say about raw input.
struct Modes {
  bool icanon, echo, isig, icrnl, ixon;
  bool operator==(const Modes&) const = default;
};
Modes ModesOf(const termios& t) {
  return Modes{(t.c_lflag & ICANON) != 0, (t.c_lflag & ECHO) != 0, (t.c_lflag & ISIG) != 0,
               (t.c_iflag & ICRNL) != 0, (t.c_iflag & IXON) != 0};
}
Modes ModesNow(const PtyTerm& t) {
  termios now{};
  tcgetattr(t.slave(), &now);
  return ModesOf(now);
}

bool Stopped(const PtyTerm& t, std::size_t from, int sig) {
  return t.raw().find("JOBSHELL stopped sig=" + std::to_string(sig), from) != std::string::npos;
}

// Leaves by the Exit menu's "Exit To DOS".
void ExitToDos(PtyTerm& t) {
  t.Send("\x1b[21~");  // F10
  t.Pump(150);
  t.Send("\x1b[D");  // Left wraps to Exit
  t.Pump(150);
  t.Send("\r");
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.ScreenContains("Exit To DOS"); }));
  t.Send("d");
}

TEST(JobControl, CtrlZAndSigtstpRestoreTheTerminalAndFgRepaintsIt) {
  // Also with the kitty protocol, whose terminal reports the release of
  // Ctrl-Z: in flight as the program stops, it must not reach the shell,
  // which would read it as the start of its command line.
  for (const bool kitty : {false, true}) {
    SCOPED_TRACE(kitty ? "kitty" : "Esc prefix");
    SuiteRoot root;
    PtyTerm t(25, 80);
    t.answer_kitty = kitty;
    if (kitty) t.release_at_pop = "\x1b[122;5:3u";
    ASSERT_TRUE(t.Spawn({kJobShell, kBin + "/cv3rc"}, root.Env()));
    ASSERT_TRUE(t.PumpUntilFrame([&] { return BarShown(t); })) << t.Row(1);
    const std::size_t at = t.raw().find("JOBSHELL pid=");
    ASSERT_NE(at, std::string::npos);
    const pid_t job = std::atoi(t.raw().c_str() + at + 13);
    ASSERT_GT(job, 0);
    const Modes original = ModesOf(t.initial_termios());
    ASSERT_NE(ModesNow(t), original);  // raw while it runs

    struct Way {
      const char* name;
      std::function<void()> stop;
    };
    const Way ways[] = {
        {"Ctrl-Z", [&] { t.Send(kitty ? "\x1b[122;5u" : "\x1a"); }},
        {"SIGTSTP", [&] { kill(job, SIGTSTP); }},
    };
    for (const Way& w : ways) {
      SCOPED_TRACE(w.name);
      const std::size_t mark = t.raw().size();
      w.stop();
      ASSERT_TRUE(t.PumpUntil([&] { return Stopped(t, mark, SIGTSTP); })) << t.raw().substr(mark);
      // Stopped: the terminal is as the program found it.
      EXPECT_EQ(ModesNow(t), original);
      EXPECT_FALSE(t.altscreen);
      EXPECT_TRUE(t.cursor_visible);
      EXPECT_EQ(t.mouse, VTERM_PROP_MOUSE_NONE);
      const std::string restore = t.raw().substr(mark);
      for (const char* off : {"\x1b[?1006l", "\x1b[?1004l", "\x1b[?2004l"}) {
        EXPECT_NE(restore.find(off), std::string::npos) << ::testing::PrintToString(off);
      }
      EXPECT_EQ(restore.find("\x1b[?1036;1039r") != std::string::npos, !kitty);
      EXPECT_EQ(restore.find("\x1b[<u") != std::string::npos, kitty);

      const std::size_t back = t.raw().size();
      t.Send("f\r");
      ASSERT_TRUE(t.PumpUntilFrame([&] { return BarShown(t); })) << t.Row(1);
      EXPECT_NE(ModesNow(t), original);
      EXPECT_EQ(t.raw().find("\x1b[?1036;1039s", back) != std::string::npos, !kitty);
      // It carries on where it was: the clock line keeps time.
      ASSERT_TRUE(t.PumpUntilFrame([&] { return t.Row(2).find(".m.") != std::string::npos; }));
      const std::string clock = t.Row(2);
      EXPECT_TRUE(t.PumpUntilFrame([&] { return t.Row(2) != clock; }, 2500)) << clock;
    }

    // bg: the job goes on in the background until it touches the terminal,
    // where it stops again (SIGTTOU) rather than die; fg brings it back.
    std::size_t mark = t.raw().size();
    t.Send("\x1a");
    ASSERT_TRUE(t.PumpUntil([&] { return Stopped(t, mark, SIGTSTP); }));
    mark = t.raw().size();
    t.Send("b\r");
    ASSERT_TRUE(t.PumpUntil([&] { return Stopped(t, mark, SIGTTOU); })) << t.raw().substr(mark);
    EXPECT_EQ(ModesNow(t), original);
    EXPECT_FALSE(t.altscreen);
    t.Send("f\r");
    ASSERT_TRUE(t.PumpUntilFrame([&] { return BarShown(t); })) << t.Row(1);

    ExitToDos(t);
    const auto status = t.WaitExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_NE(t.raw().find("JOBSHELL exited status=0"), std::string::npos);
    EXPECT_EQ(ModesNow(t), original);
  }
}

TEST(JobControl, WithNoShellToGoBackToAStopIsARepaintOnly) {
  // A terminal emulator's own child leads its session: nobody would ever
  // continue it, so it does not stop.
  SuiteRoot root;
  PtyTerm t(25, 80);
  ASSERT_TRUE(t.Spawn({kBin + "/cv3rc"}, root.Env()));
  ASSERT_TRUE(t.PumpUntilFrame([&] { return BarShown(t); }));
  const std::size_t mark = t.raw().size();
  t.Send("\x1a");
  ASSERT_TRUE(t.PumpUntil([&] {
    return t.raw().find("\x1b[?1049h", t.raw().find("\x1b[?1049l", mark)) != std::string::npos;
  }));
  ASSERT_TRUE(t.PumpUntilFrame([&] { return BarShown(t); }));
  int st = 0;
  EXPECT_EQ(waitpid(t.pid(), &st, WNOHANG | WUNTRACED), 0);  // running, not stopped
  ExitToDos(t);
  const auto status = t.WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

}  // namespace
}  // namespace cv3
