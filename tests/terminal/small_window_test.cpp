// A window smaller than the screen, at start or while a program runs: the
// program says what size it needs and sleeps until the window is large
// enough, then starts, or comes back exactly as it was.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

using testing::kBin;
using testing::PtyTerm;
using testing::SuiteRoot;

constexpr long kPpoll = SYS_ppoll;

bool YellowOnBlue(const VTermScreenCell& cell) {
  return VTERM_COLOR_IS_RGB(&cell.fg) && cell.fg.rgb.red == 0xFF && cell.fg.rgb.green == 0xFF &&
         cell.fg.rgb.blue == 0x55 && VTERM_COLOR_IS_RGB(&cell.bg) && cell.bg.rgb.red == 0 &&
         cell.bg.rgb.green == 0 && cell.bg.rgb.blue == 0xAA;
}

// Whether the process sleeps in ppoll with no timeout: no CPU until input
// or a signal comes. /proc/PID/syscall: the number, then the arguments.
bool SleepsInPollForever(pid_t pid) {
  for (int i = 0; i < 50; ++i) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fds, nfds, timeout;
    if (in >> number >> fds >> nfds >> timeout && number == kPpoll && timeout == "0x0") {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool FirstScreen(const PtyTerm& t) {
  return t.RowStartsWith(1, " Standard Calculator") && t.RowStartsWith(25, "Corvane III") &&
         t.Row(2).find(".m.") != std::string::npos;
}

TEST(SmallWindow, AtStartTheMessageThenTheFirstScreenOnceLargeEnough) {
  struct Case {
    const char* args;
    int rows;  // the window's at start
    int need;  // the screen's
  } cases[] = {{"", 24, 25}, {"43", 25, 43}};
  SuiteRoot root;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    PtyTerm t(c.rows, 80);
    std::vector<std::string> argv = {kBin + "/cv3rc"};
    if (*c.args) argv.emplace_back(c.args);
    ASSERT_TRUE(t.Spawn(argv, root.Env()));
    const std::string need = "needs a window of 80 columns by " + std::to_string(c.need) + " rows";
    const std::string has = "is 80 by " + std::to_string(c.rows);
    ASSERT_TRUE(t.PumpUntilFrame([&] {
      return t.ScreenContains("Corvane III " + need) && t.ScreenContains(has) &&
             t.ScreenContains("press Esc to leave");
    })) << t.Row(c.rows / 2);
    EXPECT_TRUE(YellowOnBlue(t.Cell(1, 1)));
    EXPECT_TRUE(YellowOnBlue(t.Cell(c.rows, 80)));
    const int text_row = c.rows / 2;
    const int text_col = static_cast<int>(t.Row(text_row).find('C')) + 1;
    EXPECT_TRUE(YellowOnBlue(t.Cell(text_row, text_col)));
    EXPECT_FALSE(t.cursor_visible);
    EXPECT_TRUE(SleepsInPollForever(t.pid()));

    // Keys while waiting are dropped, not kept for the program: Alt+S would
    // open the first menu and Enter start its calculator.
    t.Send("\x1bs");
    t.Pump(100);
    t.Send("\rx");
    t.Pump(100);
    EXPECT_TRUE(t.ScreenContains(need));

    t.Resize(c.need, 80);
    ASSERT_TRUE(t.PumpUntilFrame([&] { return FirstScreen(t); })) << t.Row(1);
    t.Pump(300);
    EXPECT_EQ(t.Row(3).find("Standard Calculator"), std::string::npos) << t.Row(3);
    EXPECT_FALSE(t.ScreenContains("What are the numbers"));
    kill(t.pid(), SIGTERM);
    ASSERT_TRUE(t.WaitExit());
  }
}

struct Snapshot {
  std::vector<std::string> rows;
  std::vector<VTermScreenCell> cells;
};

Snapshot Take(const PtyTerm& t) {
  Snapshot s;
  for (int r = 1; r <= 25; ++r) {
    s.rows.push_back(t.Row(r));
    for (int c = 1; c <= 80; ++c) s.cells.push_back(t.Cell(r, c));
  }
  return s;
}

bool SameColor(const VTermColor& a, const VTermColor& b) {
  return VTERM_COLOR_IS_RGB(&a) == VTERM_COLOR_IS_RGB(&b) && a.rgb.red == b.rgb.red &&
         a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

TEST(SmallWindow, ShrunkWhileRunningItWaitsAndComesBackCellForCell) {
  SuiteRoot root;
  PtyTerm t(25, 80);
  ASSERT_TRUE(t.Spawn({kBin + "/cv3rc"}, root.Env()));
  ASSERT_TRUE(t.PumpUntilFrame([&] { return FirstScreen(t); }));
  // A menu open, so "as it was" is more than the start-up screen.
  t.Send("\x1bs");
  ASSERT_TRUE(
      t.PumpUntilFrame([&] { return t.Row(3).find("Standard Calculator") != std::string::npos; }));
  t.Pump(100);
  const Snapshot before = Take(t);

  t.Resize(25, 70);
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.ScreenContains("This one is 70 by 25."); }))
      << t.Row(12);
  EXPECT_TRUE(t.ScreenContains("needs a window of 80 columns by 25 rows."));
  EXPECT_TRUE(SleepsInPollForever(t.pid()));

  t.Resize(25, 80);
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(1, " Standard Calculator"); }));
  t.Pump(100);
  const Snapshot after = Take(t);
  for (int r = 1; r <= 25; ++r) {
    // The clock line moves on; it is the rest that must be as it was.
    if (r == 2) {
      EXPECT_NE(after.rows[1].find(".m."), std::string::npos) << after.rows[1];
      continue;
    }
    EXPECT_EQ(after.rows[static_cast<std::size_t>(r - 1)],
              before.rows[static_cast<std::size_t>(r - 1)])
        << "row " << r;
    for (int c = 1; c <= 80; ++c) {
      const std::size_t i = static_cast<std::size_t>((r - 1) * 80 + (c - 1));
      EXPECT_TRUE(SameColor(after.cells[i].fg, before.cells[i].fg) &&
                  SameColor(after.cells[i].bg, before.cells[i].bg))
          << r << "," << c;
    }
  }
  // The menus still work: Enter picks the open menu's first item.
  t.Send("\r");
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.ScreenContains("What are the numbers"); }));
  kill(t.pid(), SIGTERM);
  ASSERT_TRUE(t.WaitExit());
}

TEST(SmallWindow, EscLeavesWithStatusOneAndBothSizesCtrlCAsEverywhere) {
  struct Case {
    const char* key;
    int status;
    const char* said;  // on standard error
  } cases[] = {
      {"\x1b", 1, "cv3rc: the window is 80 columns by 24 rows; it needs 80 columns by 25 rows"},
      {"\x1b[27u", 1, "cv3rc: the window is 80 columns by 24 rows; it needs 80 columns by 25 rows"},
      {"\x03", 130, nullptr},
  };
  SuiteRoot root;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.key));
    PtyTerm t(24, 80);
    t.answer_kitty = std::string(c.key) == "\x1b[27u";
    ASSERT_TRUE(t.Spawn({kBin + "/cv3rc"}, root.Env()));
    ASSERT_TRUE(t.PumpUntilFrame([&] { return t.ScreenContains("press Esc to leave"); }));
    const std::size_t mark = t.raw().size();
    t.Send(c.key);
    const auto status = t.WaitExit();
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), c.status);
    EXPECT_FALSE(t.altscreen);
    const std::string tail = t.raw().substr(mark);
    if (c.said) {
      // One line, after the terminal was given back.
      const auto at = tail.find(c.said);
      ASSERT_NE(at, std::string::npos) << ::testing::PrintToString(tail);
      EXPECT_GT(at, tail.rfind("\x1b[?1049l"));
      EXPECT_EQ(tail.find("cv3rc:", at + 1), std::string::npos);
    } else {
      EXPECT_EQ(tail.find("cv3rc:"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace cv3
