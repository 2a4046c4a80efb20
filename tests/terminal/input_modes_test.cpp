// The input modes in a real terminal: xterm's Alt modes saved, set and given
// back; a bracketed paste typed whole into the line that waits for it; a
// mouse release the terminal lost does not make a program deaf.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

using testing::kBin;
using testing::PtyTerm;
using testing::SuiteRoot;

// F10, Left wraps to Exit, Enter opens it, D picks "Exit To DOS"; each step
// waits until the program has taken the one before.
void ExitToDos(PtyTerm& t) {
  t.Send("\x1b[21~");
  t.Pump(150);
  t.Send("\x1b[D");
  t.Pump(150);
  t.Send("\r");
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.ScreenContains("Exit To DOS"); })) << t.Row(1);
  t.Send("d");
}

TEST(InputModes, XtermsAltModesAreSavedSetAndGivenBack) {
  SuiteRoot root;
  PtyTerm t(25, 80);
  ASSERT_TRUE(t.Spawn({kBin + "/cv3rc"}, root.Env()));
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(1, " Standard Calculator"); }));
  const std::string start = t.raw();
  const auto save = start.find("\x1b[?1036;1039s");
  const auto set = start.find("\x1b[?1036h\x1b[?1039h");
  ASSERT_NE(save, std::string::npos);
  ASSERT_NE(set, std::string::npos);
  EXPECT_LT(save, set);  // the user's own modes are saved before ours are set
  EXPECT_NE(start.find("\x1b[?2004h"), std::string::npos);
  EXPECT_EQ(start.find("\x1b[?1036;1039r"), std::string::npos);
  const std::size_t mark = t.raw().size();
  ExitToDos(t);
  ASSERT_TRUE(t.WaitExit());
  const std::string end = t.raw().substr(mark);
  const auto restore = end.find("\x1b[?1036;1039r");
  ASSERT_NE(restore, std::string::npos);
  EXPECT_LT(restore, end.find("\x1b[?1049l"));  // in the restore bytes, with the other modes
  EXPECT_NE(end.find("\x1b[?2004l"), std::string::npos);
}

// One round trip asks for the kitty protocol and synchronized update; each
// mode is then used only where the terminal said it has it.
TEST(InputModes, TheProbeAsksOnceAndEachModeFollowsTheAnswer) {
  struct Case {
    bool kitty;
    bool sync;
  } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  SuiteRoot root;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kitty ? "kitty" : "no kitty") + (c.sync ? ", sync" : ", no sync"));
    PtyTerm t(25, 80);
    t.answer_kitty = c.kitty;
    t.answer_sync = c.sync;
    ASSERT_TRUE(t.Spawn({kBin + "/cv3rc"}, root.Env()));
    ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(1, " Standard Calculator"); }));
    ExitToDos(t);
    ASSERT_TRUE(t.WaitExit());
    const std::string& raw = t.raw();
    const auto probe = raw.find("\x1b[?u\x1b[?2026$p\x1b[c");
    ASSERT_NE(probe, std::string::npos);
    EXPECT_EQ(raw.find("\x1b[c", probe + 16), std::string::npos);  // asked once
    EXPECT_EQ(raw.find("\x1b[?2026h") != std::string::npos, c.sync);
    EXPECT_EQ(raw.find("\x1b[?2026l") != std::string::npos, c.sync);
    // Every update that ends was begun: the way out sends no stray end.
    const auto count = [&](std::string_view what) {
      int n = 0;
      for (auto at = raw.find(what); at != std::string::npos; at = raw.find(what, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("\x1b[?2026h"), count("\x1b[?2026l"));
    // kitty-protocol terminals report Alt themselves: no xterm Alt modes,
    // set or given back.
    EXPECT_EQ(raw.find("1036") != std::string::npos, !c.kitty);
    EXPECT_EQ(raw.find("1039") != std::string::npos, !c.kitty);
    EXPECT_EQ(raw.find("\x1b[>27u") != std::string::npos, c.kitty);
    EXPECT_FALSE(t.altscreen);
  }
}

// The first screen is drawn while the terminal's answer is still on its way;
// the keyboard modes the answer calls for follow it.
TEST(InputModes, TheFirstScreenDoesNotWaitForTheTerminalsAnswer) {
  SuiteRoot root;
  PtyTerm t(25, 80);
  t.answer_kitty = true;
  t.HoldAnswers();
  ASSERT_TRUE(t.Spawn({kBin + "/cv3rc"}, root.Env()));
  ASSERT_TRUE(t.PumpUntilFrame([&] {
    return t.RowStartsWith(1, " Standard Calculator") && t.RowStartsWith(25, "Corvane III");
  }));
  const std::size_t frame_end = t.raw().size();
  // Nothing that needs the answer has gone out yet: no frame as an update,
  // no keyboard mode of either kind.
  EXPECT_EQ(t.raw().find("\x1b[?2026h"), std::string::npos);
  EXPECT_EQ(t.raw().find("\x1b[>27u"), std::string::npos);
  EXPECT_EQ(t.raw().find("\x1b[?1036h"), std::string::npos);
  t.ReleaseAnswers();
  // Given in time the kitty flags are pushed; given too late (the program
  // waits a while, then takes the terminal for one without the protocol)
  // xterm's Alt modes are set. Either way, after the frame.
  ASSERT_TRUE(t.PumpUntil([&] {
    return t.raw().find("\x1b[>27u") != std::string::npos ||
           t.raw().find("\x1b[?1036h") != std::string::npos;
  }));
  const std::size_t modes = std::min(t.raw().find("\x1b[>27u"), t.raw().find("\x1b[?1036h"));
  EXPECT_GE(modes, frame_end);
  ExitToDos(t);
  ASSERT_TRUE(t.WaitExit());
  EXPECT_FALSE(t.altscreen);
}

TEST(InputModes, APasteLongerThanTheKeyBufferGoesWholeIntoTheCalculator) {
  SuiteRoot root;
  PtyTerm t(25, 80);
  ASSERT_TRUE(t.Spawn({kBin + "/cv3rc"}, root.Env()));
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(1, " Standard Calculator"); }));
  // A paste at the menus, where nothing reads a line, is refused whole: not
  // one of its characters reaches the menus as a key.
  t.Send("\x1b[200~\x1bs\r9+9\r\x1b[201~");
  t.Pump(400);
  EXPECT_FALSE(t.ScreenContains("What are the numbers to calculate?"));
  t.Send("\x1bs");
  ASSERT_TRUE(
      t.PumpUntilFrame([&] { return t.Row(3).find("Standard Calculator") != std::string::npos; }));
  t.Send("\r");
  ASSERT_TRUE(
      t.PumpUntilFrame([&] { return t.ScreenContains("What are the numbers to calculate?"); }));
  std::string ones = "1";
  for (int i = 1; i < 100; ++i) ones += "+1";  // 199 characters in one read
  t.Send("\x1b[200~" + ones + "\x1b[201~");
  // Echoed whole, from the entry's column on, over three rows.
  const auto echoed = [&] {
    return t.Row(7).substr(t.Row(7).find("1+1")) + t.Row(8) + t.Row(9).substr(0, 50);
  };
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.Row(9).rfind("+1+1", 0) == 0; })) << t.Row(7);
  EXPECT_EQ(echoed(), ones);
  t.Send("\r");
  // The whole line reached the calculator, which finds it too long to show.
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.ScreenContains("The equation is too long."); }))
      << t.Row(16);
  t.Send("\r");  // ends the message's pause, then an empty entry: back to the menus
  ASSERT_TRUE(t.PumpUntilFrame([&] { return t.Row(2).find(".m.") != std::string::npos; }));
  ExitToDos(t);
  const auto status = t.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST(InputModes, APressWhoseReleaseIsLostLeavesEveryMenuProgramListening) {
  struct Program {
    const char* name;
    const char* bar;
  };
  const Program programs[] = {{"cv310", " Programs"},
                              {"cv3rc", " Standard Calculator"},
                              {"cv3wc", " City Descriptions"},
                              {"cv3si", "  Drive"},
                              {"cv3cl", " Length"}};
  SuiteRoot root;
  for (const Program& p : programs) {
    if (!std::filesystem::exists(kBin + "/" + p.name)) continue;
    // On the bar, where the press opens the menus, and (for two of them,
    // the engine being one) in the work area.
    for (const int row : {1, 10}) {
      if (row != 1 && std::string(p.name) != "cv310" && std::string(p.name) != "cv3rc") continue;
      SCOPED_TRACE(std::string(p.name) + " pressed on row " + std::to_string(row));
      PtyTerm t(25, 80);
      ASSERT_TRUE(t.Spawn({kBin + "/" + p.name}, root.Env()));
      ASSERT_TRUE(t.PumpUntilFrame([&] { return t.RowStartsWith(1, p.bar); })) << t.Row(1);
      t.Send("\x1b[<0;10;" + std::to_string(row) + "M");  // and no release
      t.Pump(300);
      // Esc may leave the engine on a title without items, whose screen
      // then shows until a key: a few rounds of the way out.
      std::optional<int> status;
      for (int round = 0; round < 4 && !status; ++round) {
        t.Send("\x1b");
        t.Pump(300);
        for (const char* key : {"\x1b[21~", "\x1b[D", "\r"}) {
          t.Send(key);
          t.Pump(150);
        }
        if (t.PumpUntilFrame([&] { return t.ScreenContains("Exit To DOS"); }, 1000)) t.Send("d");
        status = t.WaitExit(1000);
      }
      ASSERT_TRUE(status) << t.Row(1) << "\n" << t.Row(2) << "\n" << t.Row(3);
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
      EXPECT_FALSE(t.altscreen);
    }
  }
}

}  // namespace
}  // namespace cv3
