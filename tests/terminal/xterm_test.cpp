// The reference terminal itself: a stock xterm on a virtual display, driven
// by synthesized key presses. With its default resources xterm sends Alt+S
// as the eighth-bit character "ó"; the suite sets its "meta sends escape"
// and "alt sends escape" modes, so Alt+S opens the first menu. Skipped where
// Xvfb, xterm or xdotool is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "suite_root.h"

namespace cv3 {
namespace {

using testing::kBin;
using testing::SuiteRoot;

bool Installed(const char* tool) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    if (access((std::string(dir) + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Starts argv with extra environment; the child's output goes to /dev/null
// unless out_fd is given.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int out_fd = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(out_fd >= 0 ? out_fd : null_fd, 1);
  dup2(null_fd, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Runs an xdotool command line on the display; its exit status.
int Xdotool(const std::string& display, const std::string& args) {
  return std::system(("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1").c_str());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether a child of parent has its standard input in raw mode.
bool ProgramTerminalIsRaw(pid_t parent) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string stat = ReadFile(entry.path().string() + "/stat");
    // pid (comm) state ppid ...: the name may hold blanks, so read after ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid != parent) continue;
    const int fd = open((entry.path().string() + "/fd/0").c_str(), O_RDONLY | O_NOCTTY);
    if (fd < 0) continue;
    termios t{};
    const bool got = tcgetattr(fd, &t) == 0;
    ::close(fd);
    if (got && !(t.c_lflag & ICANON)) return true;
  }
  return false;
}

TEST(Xterm, AltSOpensTheMenuAndTheCalculatorPrints) {
  for (const char* tool : {"Xvfb", "xterm", "xdotool"}) {
    if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  SuiteRoot root;
  // Xvfb picks a free display and writes its number to the pipe.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t xvfb = Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                            "1024x768x24", "-nolisten", "tcp"},
                           {});
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    Stop(xvfb);
    GTEST_SKIP() << "Xvfb did not start";
  }
  const std::string display = ":" + number;

  std::vector<std::string> env = root.Env();
  env.erase(std::remove(env.begin(), env.end(), "CV3_DRIVES"), env.end());
  env.push_back("DISPLAY=" + display);
  // The stock resources: no user or application defaults of our own.
  const pid_t xterm =
      Start({"xterm", "-geometry", "80x25", "-e", root.path() + "/corv310/cv3rc"}, env);
  // The window, then the keyboard focus on it (there is no window manager).
  // A loaded machine (a parallel build) can take seconds to map the window.
  bool focused = false;
  for (int i = 0; i < 200 && !focused; ++i) {
    focused = Xdotool(display, "search --class xterm windowfocus --sync") == 0;
    if (!focused) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(focused);
  // The program is ready once its terminal is in raw mode; its first frame
  // follows within the kitty probe's wait.
  bool raw = false;
  for (int i = 0; i < 100 && !raw; ++i) {
    raw = ProgramTerminalIsRaw(xterm);
    if (!raw) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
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
  Stop(xvfb);
}

}  // namespace
}  // namespace cv3
