// A terminal with the kitty keyboard protocol reports each key's release,
// and the release of the key that ends a program can come late: after the
// key, or in flight while the program turns the reports off. On every way
// out, nothing may be left for the shell to read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

using testing::kBin;
using testing::PtyTerm;
using testing::SuiteRoot;

bool Selected(const PtyTerm& term, int row, int col) {
  const VTermScreenCell cell = term.Cell(row, col);
  return VTERM_COLOR_IS_RGB(&cell.bg) && cell.bg.rgb.red == 0 && cell.bg.rgb.green == 0 &&
         cell.bg.rgb.blue == 0;
}

// Opens the calculator's Exit menu with kitty reports (F10, Left, Enter).
void OpenExitMenu(PtyTerm& term) {
  term.Send("\x1b[21~\x1b[21;1:3~");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return Selected(term, 1, 3); }));
  term.Send("\x1b[D\x1b[1;1:3D");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return Selected(term, 1, 75); }));
  term.Send("\x1b[13u\x1b[13;1:3u");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Exit To DOS"); }));
}

struct WayOut {
  const char* name;
  bool exit_menu;       // the key is chosen in the Exit menu
  const char* key;      // the last key pressed; null: SIGTERM
  const char* release;  // its release report
  bool no_config;       // "Exit To Main" then finds no cv3.cfg: the fault report
  int status;           // exit status, or the signal it dies of
};

class LateRelease : public ::testing::TestWithParam<WayOut> {};

TEST_P(LateRelease, NothingReachesTheShell) {
  const WayOut& w = GetParam();
  SuiteRoot root;
  if (w.no_config) std::filesystem::remove(root.path() + "/cv3.cfg");
  PtyTerm term(25, 80);
  term.answer_kitty = true;
  ASSERT_TRUE(term.Spawn({kBin + "/cv3rc"}, root.Env()));
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Standard Calculator"); }));
  ASSERT_NE(term.raw().find("\x1b[>27u"), std::string::npos);
  if (w.no_config) {
    OpenExitMenu(term);
    term.Send("\x1b[109u\x1b[109;1:3u");  // m: Exit To Main
    ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Hit any key"); }));
  } else if (w.exit_menu) {
    OpenExitMenu(term);
  }

  term.release_at_pop = w.release ? w.release : "\x1b[57443;1:3u";
  if (w.key) {
    term.SendThenRelease(w.key, w.release, 10);
  } else {
    kill(term.pid(), SIGTERM);
  }
  const auto status = term.WaitExit();
  ASSERT_TRUE(status.has_value());
  if (w.key) {
    ASSERT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), w.status);
  } else {
    ASSERT_TRUE(WIFSIGNALED(*status)) << *status;
    EXPECT_EQ(WTERMSIG(*status), w.status);
  }
  EXPECT_FALSE(term.altscreen);
  EXPECT_EQ(term.UnreadInput(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LateRelease,
    ::testing::Values(WayOut{"ExitToDos", true, "\x1b[100u", "\x1b[100;1:3u", false, 0},
                      WayOut{"CtrlC", false, "\x1b[99;5u", "\x1b[99;5:3u", false, 130},
                      WayOut{"Sigterm", false, nullptr, nullptr, false, SIGTERM},
                      WayOut{"Fault", false, "\x1b[120u", "\x1b[120;1:3u", true, 1}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return info.param.name; });

}  // namespace
}  // namespace cv3
