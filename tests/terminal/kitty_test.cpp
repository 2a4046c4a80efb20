// A real kitty on a virtual display: with the kitty keyboard protocol it
// reports every key's release, and the release of the key that chose "Exit
// To DOS" must not reach the shell that the program ends into. Twelve quick
// exits, each from a fresh start; after each the shell's input is empty.
// Skipped where Xvfb, kitty or xdotool is missing or kitty cannot start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "suite_root.h"
#include "virtual_display.h"

namespace cv3 {
namespace {

using testing::Ended;
using testing::Installed;
using testing::ProgramTerminalIsRaw;
using testing::ReadFile;
using testing::Start;
using testing::Stop;
using testing::SuiteRoot;
using testing::VirtualDisplay;
using testing::WaitFor;
using testing::Xdotool;

constexpr int kExits = 12;

// The loop's report lines that start with word.
std::vector<std::string> Lines(const std::string& report, const std::string& word) {
  std::vector<std::string> lines;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(word + " ", 0) == 0 || line == word) lines.push_back(line);
  }
  return lines;
}

TEST(Kitty, TwelveQuickExitsLeaveTheShellsInputEmpty) {
  for (const char* tool : {"Xvfb", "kitty", "xdotool"}) {
    if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  SuiteRoot root;
  VirtualDisplay x;
  if (x.name().empty()) GTEST_SKIP() << "Xvfb did not start";

  std::vector<std::string> env = root.Env();
  // kitty names itself in TERM; its own defaults, no user configuration.
  env.erase(std::remove_if(
                env.begin(), env.end(),
                [](const std::string& e) { return e == "CV3_DRIVES" || e.rfind("TERM=", 0) == 0; }),
            env.end());
  env.push_back("DISPLAY=" + x.name());
  // No GPU under Xvfb: Mesa's software renderer draws kitty's OpenGL. The
  // window, in pixels (kitty takes no size in cells from the command line
  // here), holds more than 80x25 cells with its default font.
  env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
  const std::string report_file = root.path() + "/exits.txt";
  const pid_t kitty = Start(
      {"kitty", "--config", "NONE", "-o", "remember_window_size=no", "-o",
       "initial_window_width=1000", "-o", "initial_window_height=740", "-o", "enable_audio_bell=no",
       CV3_EXITLOOP, report_file, std::to_string(kExits), root.path() + "/corv310/cv3rc"},
      env);
  if (!x.Focus("kitty")) {
    const bool gone = Ended(kitty);
    Stop(kitty);
    GTEST_SKIP() << "kitty did not start" << (gone ? " (it ended at once)" : "");
  }
  pid_t loop = 0;
  ASSERT_TRUE(WaitFor(20, [&] {
    const std::vector<std::string> pid = Lines(ReadFile(report_file), "pid");
    if (!pid.empty()) loop = std::stoi(pid[0].substr(4));
    return loop > 0;
  }));

  const auto key = [&](const std::string& name) {
    EXPECT_EQ(Xdotool(x.name(), "key " + name), 0) << name;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  for (int i = 1; i <= kExits; ++i) {
    SCOPED_TRACE("exit " + std::to_string(i));
    ASSERT_TRUE(WaitFor(20, [&] { return ProgramTerminalIsRaw(loop); }))
        << "the program did not set up its terminal";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // F10, Left wraps to Exit, Enter opens it; D chooses "Exit To DOS", and
    // kitty reports D's release a moment after its press, as the program
    // ends.
    key("F10");
    key("Left");
    key("Return");
    EXPECT_EQ(Xdotool(x.name(), "key d"), 0);
    ASSERT_TRUE(WaitFor(20, [&] {
      return static_cast<int>(Lines(ReadFile(report_file), "exit").size()) >= i;
    })) << ReadFile(report_file);
  }
  const std::vector<std::string> exits = Lines(ReadFile(report_file), "exit");
  ASSERT_EQ(static_cast<int>(exits.size()), kExits);
  for (int i = 1; i <= kExits; ++i) {
    EXPECT_EQ(exits[static_cast<std::size_t>(i - 1)],
              "exit " + std::to_string(i) + " status 0 unread 0 ");
  }
  EXPECT_TRUE(WaitFor(10, [&] { return !Lines(ReadFile(report_file), "done").empty(); }));
  Stop(kitty);
}

}  // namespace
}  // namespace cv3
