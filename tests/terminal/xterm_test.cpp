// The reference terminal itself: a stock xterm on a virtual display, driven
// by synthesized key presses. With its default resources xterm sends Alt+S
// as the eighth-bit character "ó"; the suite sets its "meta sends escape"
// and "alt sends escape" modes, so Alt+S opens the first menu. Skipped where
// Xvfb, xterm or xdotool is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "suite_root.h"
#include "virtual_display.h"

namespace cv3 {
namespace {

using testing::Installed;
using testing::ProgramTerminalIsRaw;
using testing::ReadFile;
using testing::Start;
using testing::Stop;
using testing::SuiteRoot;
using testing::VirtualDisplay;
using testing::WaitFor;
using testing::Xdotool;

TEST(Xterm, AltSOpensTheMenuAndTheCalculatorPrints) {
  for (const char* tool : {"Xvfb", "xterm", "xdotool"}) {
    if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  SuiteRoot root;
  VirtualDisplay x;
  if (x.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  const std::string& display = x.name();

  std::vector<std::string> env = root.Env();
  env.erase(std::remove(env.begin(), env.end(), "CV3_DRIVES"), env.end());
  env.push_back("DISPLAY=" + display);
  // The stock resources: no user or application defaults of our own.
  const pid_t xterm =
      Start({"xterm", "-geometry", "80x25", "-e", root.path() + "/corv310/cv3rc"}, env);
  ASSERT_TRUE(x.Focus("xterm"));
  // The program is ready once its terminal is in raw mode; its first frame
  // follows within the start-up probe's wait.
  const bool raw = WaitFor(10, [&] { return ProgramTerminalIsRaw(xterm); });
  ASSERT_TRUE(raw) << "the program did not set up its terminal";
  std::this_thread::sleep_for(std::chrono::milliseconds(800));

  const auto step = [&](const std::string& args) {
    EXPECT_EQ(Xdotool(display, args), 0) << args;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  };
  step("key alt+s");  // opens Standard Calculator's menu
  step("key Return");
  step("type 2+3");
  step("key Return");
  step("type y");  // the print-out
  const std::string printer = root.path() + "/printer.txt";
  std::string printed;
  for (int i = 0; i < 50; ++i) {
    printed = ReadFile(printer);
    if (printed.find("2+3 = 5") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(printed.find("2+3 = 5"), std::string::npos) << ::testing::PrintToString(printed);
  Stop(xterm);
}

}  // namespace
}  // namespace cv3
