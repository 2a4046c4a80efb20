// The calculator's idle menu side by side with the same screen drawn by a
// plain ncurses program (bench/ncurses_menu.c), each in a pseudo-terminal
// of 80x25 whose output goes to libvterm, a real terminal emulator that
// answers the programs' queries as a terminal would. For each: bytes written
// per second and CPU over 10 idle seconds, the median time from starting it
// to its first complete frame over 15 starts, and its peak resident memory
// (VmHWM) just before it ends; then the ratio ours / ncurses.
//   versus_probe                 cv3rc against ncurses_menu
//   versus_probe OURS PEER       any two programs that draw that screen
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kIdleSeconds = 10;
constexpr int kStarts = 15;

// Reads a small /proc file whole, with plain read(2).
std::string ReadProc(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

long long CpuNs(pid_t pid) {
  return std::atoll(ReadProc("/proc/" + std::to_string(pid) + "/schedstat").c_str());
}

long VmHwmKb(pid_t pid) {
  const std::string status = ReadProc("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find("VmHWM:");
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

// One program in a pty, its output fed to the emulator.
class Session {
 public:
  Session() {
    vt_ = vterm_new(kRows, kCols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &Session::OnOutput, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Session() {
    Stop();
    if (master_ >= 0) close(master_);
    vterm_free(vt_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Start(const std::string& exe) {
    winsize ws{};
    ws.ws_row = kRows;
    ws.ws_col = kCols;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      // Both see the same terminal: 256 colours, nothing that would make one
      // of them pick a longer colour form.
      setenv("TERM", "xterm-256color", 1);
      unsetenv("COLORTERM");
      setenv("CV3_SOUND", "off", 1);
      execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return true;
  }

  // Feeds output to the emulator for ms, or until done() holds (asked after
  // each read). Returns whether done() held.
  template <typename Done>
  bool PumpUntil(int ms, Done done) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (done()) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(std::min<long long>(left, 50))) <= 0) continue;
      char buf[16384];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return done();
      bytes_ += n;
      vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
    }
  }
  void Pump(int ms) {
    PumpUntil(ms, [] { return false; });
  }

  // The whole idle menu screen: bar, clock line, blue work area, banner.
  bool FrameComplete() const {
    return Row(1).rfind(" Standard Calculator", 0) == 0 &&
           Row(1).find("Exit") != std::string::npos && Row(25).rfind("Corvane III", 0) == 0 &&
           Row(25).find("Version 3.10") != std::string::npos &&
           Row(2).find(", ") != std::string::npos && Row(2).find(".m.") != std::string::npos &&
           !DefaultBackground(12, 40) && !DefaultBackground(24, 80);
  }

  // Ends the program as a terminal's close would, and waits for it.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    if (!PumpUntil(2000, [&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

  pid_t pid() const { return pid_; }
  long long bytes() const { return bytes_; }

 private:
  std::string Row(int row) const {
    std::string s;
    for (int c = 0; c < kCols; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, c}, &cell);
      const uint32_t ch = cell.chars[0];
      s.push_back(ch >= 32 && ch < 127 ? static_cast<char>(ch) : ' ');
    }
    return s;
  }
  bool DefaultBackground(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
  }

  static void OnOutput(const char* s, size_t len, void* user) {
    auto* self = static_cast<Session*>(user);
    while (len > 0) {
      const ssize_t n = write(self->master_, s, len);
      if (n <= 0) return;
      s += n;
      len -= static_cast<std::size_t>(n);
    }
  }

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  long long bytes_ = 0;
};

struct Figures {
  bool ok = false;
  double bytes_per_s = 0;
  double cpu_pct = 0;
  double startup_ms = 0;
  long hwm_kb = 0;
};

struct StartFigures {
  double wall_ms = -1;  // negative: no complete frame within five seconds
  double cpu_ms = 0;    // the program's own CPU time up to then
};

// From the start to the first complete frame.
StartFigures StartUp(const std::string& exe) {
  StartFigures f;
  Session s;
  const auto t0 = Clock::now();
  if (!s.Start(exe)) return f;
  if (!s.PumpUntil(5000, [&] { return s.FrameComplete(); })) return f;
  f.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  f.cpu_ms = static_cast<double>(CpuNs(s.pid())) / 1e6;
  return f;
}

bool Idle(const std::string& exe, Figures& f) {
  Session s;
  if (!s.Start(exe)) return false;
  if (!s.PumpUntil(5000, [&] { return s.FrameComplete(); })) return false;
  s.Pump(1500);  // whatever start-up still does
  const long long bytes0 = s.bytes();
  const long long cpu0 = CpuNs(s.pid());
  s.Pump(kIdleSeconds * 1000);
  const long long cpu1 = CpuNs(s.pid());
  f.hwm_kb = VmHwmKb(s.pid());
  f.bytes_per_s = static_cast<double>(s.bytes() - bytes0) / kIdleSeconds;
  f.cpu_pct = static_cast<double>(cpu1 - cpu0) / 1e9 / kIdleSeconds * 100.0;
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void PrintRow(const char* what, double ours, double peer, const char* format) {
  const double ratio = peer > 0 ? ours / peer : (ours > 0 ? 99.0 : 1.0);
  char a[32], b[32];
  std::snprintf(a, sizeof a, format, ours);
  std::snprintf(b, sizeof b, format, peer);
  std::printf("%-34s %12s %12s %7.2f  %s\n", what, a, b, ratio, ratio <= 1.0 ? "PASS" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const std::string ours = argc >= 3 ? argv[1] : std::string(CV3_BIN_DIR) + "/cv3rc";
  const std::string peer = argc >= 3 ? argv[2] : std::string(CV3_PEER_DIR) + "/ncurses_menu";
  for (const std::string& exe : {ours, peer}) {
    if (access(exe.c_str(), X_OK) != 0) {
      std::printf("versus: not built (%s)\n", exe.c_str());
      return 0;
    }
  }
  // Start-up: one start each to warm the caches, then the two in turn, so a
  // change in the machine's load falls on both alike.
  StartUp(ours);
  StartUp(peer);
  std::vector<double> ours_ms, peer_ms, ours_cpu, peer_cpu;
  for (int i = 0; i < kStarts; ++i) {
    const StartFigures a = StartUp(ours);
    const StartFigures b = StartUp(peer);
    if (a.wall_ms >= 0) {
      ours_ms.push_back(a.wall_ms);
      ours_cpu.push_back(a.cpu_ms);
    }
    if (b.wall_ms >= 0) {
      peer_ms.push_back(b.wall_ms);
      peer_cpu.push_back(b.cpu_ms);
    }
  }
  Figures o, p;
  o.ok = Idle(ours, o) && !ours_ms.empty();
  p.ok = Idle(peer, p) && !peer_ms.empty();
  if (!o.ok || !p.ok) {
    std::printf("versus: %s drew no complete menu screen\n", !o.ok ? ours.c_str() : peer.c_str());
    return 0;
  }
  o.startup_ms = Median(ours_ms);
  p.startup_ms = Median(peer_ms);
  std::printf("%-34s %12s %12s %7s\n", "idle menu screen, 80x25", "cv3rc", "ncurses", "ratio");
  PrintRow("bytes/s over 10 s", o.bytes_per_s, p.bytes_per_s, "%.1f");
  PrintRow("CPU over 10 s (% of one core)", o.cpu_pct, p.cpu_pct, "%.4f");
  PrintRow("start-up median of 15 (ms)", o.startup_ms, p.startup_ms, "%.2f");
  PrintRow("  its CPU up to the frame (ms)", Median(ours_cpu), Median(peer_cpu), "%.2f");
  PrintRow("peak memory VmHWM (kB)", static_cast<double>(o.hwm_kb), static_cast<double>(p.hwm_kb),
           "%.0f");
  return 0;
}
