// Runs a program of the suite in a pseudo-terminal and measures what it costs
// while the user does nothing: CPU time and bytes written per second.
//   idle_probe                       the built-in scenarios
//   idle_probe EXE SECONDS [KEYS]    one program, KEYS typed after start-up
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

long long CpuNs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = 0;
  in >> ns;
  return ns;
}

// Reads whatever the program wrote for ms, answering nothing.
long long Pump(int fd, int ms) {
  long long bytes = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  char buf[65536];
  while (std::chrono::steady_clock::now() < end) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 20000};
    if (select(fd + 1, &set, nullptr, nullptr, &tv) > 0) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      bytes += n;
    }
  }
  return bytes;
}

// Bytes per second the program wrote while idle, or a negative number when
// it could not be run.
double Measure(const std::string& label, const std::string& exe, int seconds,
               const std::string& keys) {
  if (access(exe.c_str(), X_OK) != 0) {
    std::printf("%s: not built (%s)\n", label.c_str(), exe.c_str());
    return -1;
  }
  winsize ws{25, 80, 0, 0};
  int fd = -1;
  const pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    setenv("CV3_SOUND", "off", 1);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Pump(fd, 1500);  // start-up and first frame
  for (std::size_t i = 0; i < keys.size();) {
    // An Esc goes out together with the key after it, as a terminal sends
    // Alt+key, so it is not taken for a lone Esc.
    const std::size_t n = keys[i] == '\x1b' && i + 1 < keys.size() ? 2 : 1;
    if (write(fd, keys.data() + i, n) != static_cast<ssize_t>(n)) break;
    i += n;
    Pump(fd, 150);
  }
  Pump(fd, 1000);
  const long long cpu0 = CpuNs(pid);
  const long long bytes = Pump(fd, seconds * 1000);
  const long long cpu1 = CpuNs(pid);
  kill(pid, SIGTERM);
  Pump(fd, 300);
  waitpid(pid, nullptr, 0);
  close(fd);
  const double cpu_pct = (cpu1 - cpu0) / 1e9 / seconds * 100.0;
  const double bytes_per_s = static_cast<double>(bytes) / seconds;
  std::printf("%s: idle CPU %.3f %% of one core, %.1f bytes/s over %d s\n", label.c_str(), cpu_pct,
              bytes_per_s, seconds);
  return bytes_per_s;
}

// A figure against its budget: printed, never a failed run.
void Budget(const std::string& label, const std::string& exe, int seconds, const std::string& keys,
            double max_bytes_per_s) {
  const double bytes_per_s = Measure(label, exe, seconds, keys);
  if (bytes_per_s < 0) return;
  std::printf("  budget %.0f bytes/s: %s\n", max_bytes_per_s,
              bytes_per_s <= max_bytes_per_s ? "PASS" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3) {
    return Measure(argv[1], argv[1], std::atoi(argv[2]), argc > 3 ? argv[3] : "") < 0 ? 1 : 0;
  }
  const std::string bin = CV3_BIN_DIR;
  // An idle menu loop only moves the clock line's seconds: a few bytes each.
  Budget("cv3rc menu loop", bin + "/cv3rc", 10, "", 10);
  Budget("cv3si menu loop", bin + "/cv3si", 10, "", 10);
  Budget("cv3cl menu loop", bin + "/cv3cl", 10, "", 10);
  Measure("cv310 menu loop", bin + "/cv310", 10, "");
  // Alt+S opens Select Time Zone and L picks London: the world clock screen.
  // Its sixteen clocks cost 106 bytes a second, more when the tens or the
  // minutes turn over, so a window of 10 s depends on where it falls (up to
  // 110.4 with a minute's change in it): a whole minute is the clock's period.
  Budget("cv3wc world clock screen", bin + "/cv3wc", 60, "\x1bsl", 110);
  // Alt+U opens Utilities and T picks Set Time: its clock runs each second.
  Measure("cv310 time window", bin + "/cv310", 10, "\x1but");
  return 0;
}
