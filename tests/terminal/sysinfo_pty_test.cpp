// The system information program in a real terminal: started from the main
// menu, each of its screens and back, and the hand-over to the main menu.
#include <gtest/gtest.h>

#include "pty_harness.h"
#include "suite_root.h"

namespace cv3 {
namespace {

using testing::kBin;
using testing::PtyTerm;
using testing::SuiteRoot;

constexpr std::string_view kBar = "  Drive   Hardware   System   Enviornment";

TEST(SystemInformationInATerminal, EachScreenAndBackThenTheMainMenu) {
  SuiteRoot root;
  PtyTerm term(25, 80);
  std::vector<std::string> env = root.Env();
  env.push_back("CV3_SECRET_TOKEN=hunter2");
  ASSERT_TRUE(term.Spawn({kBin + "/cv310"}, env));
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Programs"); }));
  // Programs, then its third item by its hot letter.
  term.Send("\x1bp");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("System Information"); }));
  term.Send("s");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, kBar); })) << term.Row(1);
  EXPECT_TRUE(term.RowStartsWith(25, "Corvane III"));

  // Drive: C: is the suite root, a directory of the host.
  term.Send(
      "\x1b"
      "d");
  ASSERT_TRUE(
      term.PumpUntilFrame([&] { return term.ScreenContains("Enter the default drive letter"); }));
  term.Send("c");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("C: DRIVE INFORMATION"); }));
  EXPECT_TRUE(term.ScreenContains("Drive C: is a ......................... Hard Drive"));
  EXPECT_TRUE(term.ScreenContains("Valid drives ..........................."));
  term.Send(" ");
  ASSERT_TRUE(term.PumpUntilFrame(
      [&] { return term.RowStartsWith(1, kBar) && !term.ScreenContains("DRIVE INFORMATION"); }));

  // Hardware, then System, each ended by a key.
  term.Send("\x1bh");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Parallel Ports Available"); }));
  term.Send(" ");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return !term.ScreenContains("Parallel Ports"); }));
  term.Send("\x1bs");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("DOS version being used"); }));
  EXPECT_TRUE(term.ScreenContains("Processor type"));
  term.Send(" ");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return !term.ScreenContains("DOS version being used"); }));

  // The environment, with the secret's value masked.
  term.Send(
      "\x1b"
      "e");
  ASSERT_TRUE(
      term.PumpUntilFrame([&] { return term.ScreenContains("System Enviornment Variables"); }));
  EXPECT_FALSE(term.ScreenContains("hunter2"));
  // The listing is the program's own environment: it ends with the variable
  // set last, its name shown.
  EXPECT_TRUE(term.ScreenContains("CV3_SECRET_TOKEN=")) << term.Row(24);
  term.Send(" ");
  ASSERT_TRUE(term.PumpUntilFrame([&] {
    return term.RowStartsWith(1, kBar) && !term.ScreenContains("Enviornment Variables");
  }));

  // Exit To Main Menu hands over to cv310.
  term.Send("\x1bx");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Exit To Main Menu"); }));
  term.Send("m");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.RowStartsWith(1, " Programs"); }));
  term.Send("\x1bx");
  ASSERT_TRUE(term.PumpUntilFrame([&] { return term.ScreenContains("Exit To DOS"); }));
  term.Send("d");
  const auto status = term.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_FALSE(term.altscreen);
}

}  // namespace
}  // namespace cv3
