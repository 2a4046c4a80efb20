// Real terminal emulators on a virtual X display (Xvfb), driven by
// synthesized key presses (xdotool), for the tests that check what no
// stand-in can: the terminal's own key and release reports.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace cv3::testing {

inline bool Installed(const char* tool) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    if (access((std::string(dir) + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Starts argv with extra environment; the child's output goes to /dev/null
// unless out_fd is given.
inline pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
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

inline void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Whether pid has ended (and is reaped).
inline bool Ended(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

// Runs an xdotool command line on the display; its exit status.
inline int Xdotool(const std::string& display, const std::string& args) {
  return std::system(("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1").c_str());
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether a child of parent has its standard input in raw mode.
inline bool ProgramTerminalIsRaw(pid_t parent) {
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

// Waits up to seconds for done(), asking every 100 ms.
template <typename Done>
bool WaitFor(int seconds, Done done) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// Xvfb on a display it picks itself; name() is empty when it did not start.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                  "-nolisten", "tcp"},
                 {});
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() { Stop(pid_); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }

  // The keyboard focus on the first window of the class (there is no window
  // manager). A loaded machine (a parallel build) can take seconds to map
  // the window.
  bool Focus(const std::string& window_class, int seconds = 20) const {
    return WaitFor(seconds, [&] {
      return Xdotool(name_, "search --class " + window_class + " windowfocus --sync") == 0;
    });
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace cv3::testing
