// The suite's programs side by side with the calculator's idle menu screen
// drawn by a plain ncurses program (bench/ncurses_menu.c), each in a
// pseudo-terminal of 80x25 whose output goes to libvterm, a real terminal
// emulator that answers the programs' queries as a terminal would.
//
// In each of three rounds, for each program at its idle first screen: its
// private anonymous memory (Anonymous in /proc/PID/smaps_rollup: heap, stack,
// dirtied data and relocations, what no other process shares and the kernel
// cannot drop), its proportional set size (Pss: its share of every resident
// page), and the median time from starting it to its first complete frame
// over 15 starts, each start followed by one of ncurses so that a change in
// the machine's load falls on both alike. VmHWM only for information: it
// counts the shared libraries' pages and the file pages the kernel maps
// around a fault, which move with the page cache. A trivial C++ program
// (bench/cxx_floor.cpp) is measured the same way: the C++ runtime's own part,
// under which no program of the suite can go. Then the medians of the rounds
// and their ratios ours / ncurses, and last the calculator's idle cost
// against ncurses: bytes written per second and CPU over 10 idle seconds.
// Last, when valgrind is installed, the instructions of one run of each from
// exec to its first frame and its end after it, in the dynamic loader and in
// the rest, which unlike the wall clock do not move with the machine's load.
//   versus_probe                 all six programs and the floor
//   versus_probe OURS PEER       two programs that draw the calculator's screen
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kIdleSeconds = 10;
constexpr int kStarts = 15;
constexpr int kRounds = 3;

// What makes a program's first frame complete.
enum class Screen {
  kMenu,         // bar (its start is the program's), clock line, work area, banner
  kLabelPrompt,  // cv3rv: the label question and the drive list under it
  kFloor,        // the floor program's one line
};

struct Target {
  std::string name;
  std::string exe;
  Screen screen = Screen::kMenu;
  std::string bar;  // kMenu: how row 1 starts
};

// Reads a file whole, with plain read(2): /proc files, whose size stat
// does not tell, and callgrind's profiles.
std::string ReadFile(const std::string& path) {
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
  return std::atoll(ReadFile("/proc/" + std::to_string(pid) + "/schedstat").c_str());
}

// The kB figure of a "Name:   123 kB" line; -1 when there is none.
long ProcKb(const std::string& text, const char* name) {
  const std::string key = std::string("\n") + name + ":";
  const std::size_t at = ("\n" + text).find(key);
  return at == std::string::npos ? -1 : std::atol(text.c_str() + at + key.size() - 1);
}

struct Memory {
  long anonymous_kb = -1;
  long pss_kb = -1;
  long hwm_kb = -1;
};

Memory MemoryOf(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  const std::string rollup = ReadFile(dir + "/smaps_rollup");
  const std::string status = ReadFile(dir + "/status");
  return {ProcKb(rollup, "Anonymous"), ProcKb(rollup, "Pss"), ProcKb(status, "VmHWM")};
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

  bool Start(const std::string& exe) { return Start(std::vector<std::string>{exe}); }
  // The program and its arguments; argv[0] is the file run.
  bool Start(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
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
      execv(args[0], args.data());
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

  bool FrameComplete(const Target& t) const {
    switch (t.screen) {
      case Screen::kMenu:
        return Row(1).rfind(t.bar, 0) == 0 && Row(1).find("Exit") != std::string::npos &&
               Row(25).rfind("Corvane III", 0) == 0 &&
               Row(25).find("Version 3.10") != std::string::npos &&
               Row(2).find(", ") != std::string::npos && Row(2).find(".m.") != std::string::npos &&
               !DefaultBackground(12, 40) && !DefaultBackground(24, 80);
      case Screen::kLabelPrompt:
        return AnyRow("What drive label do you wish to change?") &&
               AnyRow("Press The Corresponding Letter") && !DefaultBackground(24, 80);
      case Screen::kFloor:
        return Row(1).rfind("floor ", 0) == 0;
    }
    return false;
  }

  // Ends the program as a terminal's close would, and waits for it; false
  // when it had to be killed.
  bool Stop(int wait_ms = 2000) {
    if (pid_ <= 0) return true;
    kill(pid_, SIGTERM);
    int status = 0;
    const bool ended = PumpUntil(wait_ms, [&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return ended;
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
  bool AnyRow(const char* text) const {
    for (int r = 1; r <= kRows; ++r) {
      if (Row(r).find(text) != std::string::npos) return true;
    }
    return false;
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

struct StartFigures {
  double wall_ms = -1;  // negative: no complete frame within five seconds
};

// From the start to the first complete frame.
StartFigures StartUp(const Target& t) {
  StartFigures f;
  Session s;
  const auto t0 = Clock::now();
  if (!s.Start(t.exe)) return f;
  if (!s.PumpUntil(5000, [&] { return s.FrameComplete(t); })) return f;
  f.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  return f;
}

// At the idle first screen, once start-up has settled.
Memory IdleMemory(const Target& t) {
  Session s;
  if (!s.Start(t.exe)) return {};
  if (!s.PumpUntil(5000, [&] { return s.FrameComplete(t); })) return {};
  s.Pump(1000);
  return MemoryOf(s.pid());
}

struct Idle {
  bool ok = false;
  double bytes_per_s = 0;
  double cpu_pct = 0;
};

Idle IdleCost(const Target& t) {
  Idle f;
  Session s;
  if (!s.Start(t.exe)) return f;
  if (!s.PumpUntil(5000, [&] { return s.FrameComplete(t); })) return f;
  s.Pump(1500);  // whatever start-up still does
  const long long bytes0 = s.bytes();
  const long long cpu0 = CpuNs(s.pid());
  s.Pump(kIdleSeconds * 1000);
  const long long cpu1 = CpuNs(s.pid());
  f.bytes_per_s = static_cast<double>(s.bytes() - bytes0) / kIdleSeconds;
  f.cpu_pct = static_cast<double>(cpu1 - cpu0) / 1e9 / kIdleSeconds * 100.0;
  f.ok = true;
  return f;
}

// Instructions a run executed, counted by callgrind: in the dynamic loader
// (mapping and relocating the libraries, and binding calls on first use)
// and in everything else. Unlike the wall clock these do not move with the
// machine's load, so they tell where a start's time goes.
struct Instructions {
  bool ok = false;
  long long loader = 0;
  long long rest = 0;
};

// Sums a callgrind profile's own cost (not its calls' inclusive cost) by
// the object it was spent in.
Instructions SumByObject(const std::string& file) {
  Instructions f;
  const std::string text = ReadFile(file);
  std::map<std::string, std::string> names;  // "(3)" -> path
  std::string object;
  bool call_cost = false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string l = text.substr(at, end - at);
    at = end + 1;
    const bool callee = l.rfind("cob=", 0) == 0;
    if (callee || l.rfind("ob=", 0) == 0) {
      // An object's name comes with the first mention of its number, in
      // either form; only ob= says where the costs after it were spent.
      const std::size_t open = l.find('=') + 1;
      const std::size_t close = l.find(')', open);
      if (close == std::string::npos) continue;
      const std::string id = l.substr(open, close + 1 - open);
      if (close + 2 < l.size()) names[id] = l.substr(close + 2);
      if (!callee) object = names[id];
    } else if (l.rfind("calls=", 0) == 0) {
      call_cost = true;  // the next cost line is the call's inclusive cost
    } else if (!l.empty() && (std::isdigit(static_cast<unsigned char>(l[0])) || l[0] == '+' ||
                              l[0] == '-' || l[0] == '*')) {
      if (call_cost) {
        call_cost = false;
        continue;
      }
      const std::size_t space = l.find(' ');
      if (space == std::string::npos) continue;
      const long long n = std::atoll(l.c_str() + space + 1);
      (object.find("/ld-linux") != std::string::npos ? f.loader : f.rest) += n;
    }
  }
  f.ok = f.loader > 0;
  return f;
}

// One run under callgrind, from exec to the first complete frame and the
// program's own end on SIGTERM after it.
Instructions CountOnce(const Target& t) {
  char dir[] = "/tmp/cv3-versus-XXXXXX";
  if (!mkdtemp(dir)) return {};
  const std::string out = std::string(dir) + "/callgrind.out";
  Instructions f;
  {
    Session s;
    if (s.Start({"/usr/bin/valgrind", "--tool=callgrind", "--quiet", "--callgrind-out-file=" + out,
                 t.exe}) &&
        s.PumpUntil(60000, [&] { return s.FrameComplete(t); }) && s.Stop(30000)) {
      f = SumByObject(out);
    }
  }
  unlink(out.c_str());
  rmdir(dir);
  return f;
}

// The counts are the same from run to run; a run that was lost (the program
// not ended in time on a loaded machine) is run again.
Instructions CountInstructions(const Target& t) {
  Instructions f;
  for (int attempt = 0; attempt < 3 && !f.ok; ++attempt) f = CountOnce(t);
  return f;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

double Ratio(double ours, double peer) { return peer > 0 ? ours / peer : (ours > 0 ? 99.0 : 1.0); }

std::string LoadAverage() {
  std::string text = ReadFile("/proc/loadavg");
  const std::size_t third = text.find(' ', text.find(' ', text.find(' ') + 1) + 1);
  return third == std::string::npos ? text : text.substr(0, third);
}

// One program's figures in one round, and its ratios to ncurses'.
struct Figures {
  Memory memory;
  double startup_ms = -1;
  double anonymous_ratio = 0;
  double pss_ratio = 0;
  double startup_ratio = 0;
};

void PrintHeader(const char* title) {
  std::printf("%s\n", title);
  std::printf("%-10s %10s %6s %9s %6s %10s %6s %9s\n", "", "Anonymous", "", "PSS", "", "start-up",
              "", "VmHWM");
  std::printf("%-10s %10s %6s %9s %6s %10s %6s %9s\n", "program", "kB", "ratio", "kB", "ratio",
              "ms", "ratio", "kB info");
}

void PrintRow(const std::string& name, const Figures& r, bool verdict) {
  std::printf("%-10s %10ld %6.2f %9ld %6.2f %10.2f %6.2f %9ld", name.c_str(), r.memory.anonymous_kb,
              r.anonymous_ratio, r.memory.pss_kb, r.pss_ratio, r.startup_ms, r.startup_ratio,
              r.memory.hwm_kb);
  if (verdict) {
    std::printf("  %s", r.anonymous_ratio <= 1.0 && r.startup_ratio <= 1.0 ? "PASS" : "OVER");
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const std::string bin = CV3_BIN_DIR;
  const std::string peers = CV3_PEER_DIR;
  const Target peer{"ncurses", argc >= 3 ? argv[2] : peers + "/ncurses_menu", Screen::kMenu,
                    " Standard Calculator"};
  std::vector<Target> targets;
  if (argc >= 3) {
    targets.push_back({"ours", argv[1], Screen::kMenu, " Standard Calculator"});
  } else {
    targets = {
        {"floor", peers + "/cxx_floor", Screen::kFloor, ""},
        {"cv310", bin + "/cv310", Screen::kMenu, " Programs   Utilities"},
        {"cv3rc", bin + "/cv3rc", Screen::kMenu, " Standard Calculator"},
        {"cv3wc", bin + "/cv3wc", Screen::kMenu, " City Descriptions"},
        {"cv3si", bin + "/cv3si", Screen::kMenu, "  Drive   Hardware"},
        {"cv3rv", bin + "/cv3rv", Screen::kLabelPrompt, ""},
        {"cv3cl", bin + "/cv3cl", Screen::kMenu, " Length   Area"},
    };
  }
  for (const Target& t : targets) {
    if (access(t.exe.c_str(), X_OK) != 0 || access(peer.exe.c_str(), X_OK) != 0) {
      std::printf("versus: not built (%s)\n", t.exe.c_str());
      return 0;
    }
  }

  std::map<std::string, std::vector<Figures>> rounds;
  std::vector<Figures> peer_rounds;
  for (int round = 1; round <= kRounds; ++round) {
    // Memory first, each program once, ncurses before them.
    const Memory peer_memory = IdleMemory(peer);
    std::map<std::string, Memory> memory;
    for (const Target& t : targets) memory[t.name] = IdleMemory(t);
    // Start-up: one start each to warm the caches, then each start of ours
    // followed by one of ncurses.
    StartUp(peer);
    for (const Target& t : targets) StartUp(t);
    std::map<std::string, std::vector<double>> ours_ms, peer_ms;
    std::vector<double> all_peer_ms;
    for (int i = 0; i < kStarts; ++i) {
      for (const Target& t : targets) {
        const StartFigures a = StartUp(t);
        const StartFigures b = StartUp(peer);
        if (a.wall_ms >= 0) ours_ms[t.name].push_back(a.wall_ms);
        if (b.wall_ms >= 0) {
          peer_ms[t.name].push_back(b.wall_ms);
          all_peer_ms.push_back(b.wall_ms);
        }
      }
    }
    Figures p;
    p.memory = peer_memory;
    p.startup_ms = Median(all_peer_ms);
    p.anonymous_ratio = p.pss_ratio = p.startup_ratio = 1.0;
    peer_rounds.push_back(p);
    const std::string title = "round " + std::to_string(round) + " of " + std::to_string(kRounds) +
                              ", load average " + LoadAverage();
    PrintHeader(title.c_str());
    PrintRow(peer.name, p, false);
    for (const Target& t : targets) {
      Figures r;
      r.memory = memory[t.name];
      r.startup_ms = Median(ours_ms[t.name]);
      r.anonymous_ratio = Ratio(static_cast<double>(r.memory.anonymous_kb),
                                static_cast<double>(peer_memory.anonymous_kb));
      r.pss_ratio =
          Ratio(static_cast<double>(r.memory.pss_kb), static_cast<double>(peer_memory.pss_kb));
      r.startup_ratio = Ratio(r.startup_ms, Median(peer_ms[t.name]));
      if (r.memory.anonymous_kb < 0 || r.startup_ms < 0) {
        std::printf("versus: %s drew no complete first screen\n", t.name.c_str());
        return 0;
      }
      rounds[t.name].push_back(r);
      PrintRow(t.name, r, t.screen != Screen::kFloor);
    }
    std::printf("\n");
  }

  // The medians of the rounds, figure by figure.
  const auto median_row = [](const std::vector<Figures>& rs) {
    std::vector<double> anon, pss, hwm, ms, ra, rp, rs_ms;
    for (const Figures& r : rs) {
      anon.push_back(static_cast<double>(r.memory.anonymous_kb));
      pss.push_back(static_cast<double>(r.memory.pss_kb));
      hwm.push_back(static_cast<double>(r.memory.hwm_kb));
      ms.push_back(r.startup_ms);
      ra.push_back(r.anonymous_ratio);
      rp.push_back(r.pss_ratio);
      rs_ms.push_back(r.startup_ratio);
    }
    Figures m;
    m.memory = {static_cast<long>(Median(anon)), static_cast<long>(Median(pss)),
                static_cast<long>(Median(hwm))};
    m.startup_ms = Median(ms);
    m.anonymous_ratio = Median(ra);
    m.pss_ratio = Median(rp);
    m.startup_ratio = Median(rs_ms);
    return m;
  };
  const std::string title = "median of the " + std::to_string(kRounds) +
                            " rounds (start-up: median of " + std::to_string(kStarts) +
                            " starts in each), ratio ours / ncurses";
  PrintHeader(title.c_str());
  PrintRow(peer.name, median_row(peer_rounds), false);
  for (const Target& t : targets)
    PrintRow(t.name, median_row(rounds[t.name]), t.screen != Screen::kFloor);

  // Idle cost of the calculator's menu against the same screen in ncurses.
  const Target& calc = targets.size() == 1 ? targets[0] : targets[2];
  const Idle o = IdleCost(calc);
  const Idle q = IdleCost(peer);
  if (!o.ok || !q.ok) {
    std::printf("versus: %s drew no complete menu screen\n",
                !o.ok ? calc.exe.c_str() : peer.exe.c_str());
    return 0;
  }
  std::printf("\n%-34s %12s %12s %7s\n", "idle menu screen, 80x25", calc.name.c_str(), "ncurses",
              "ratio");
  const auto line = [](const char* what, double ours, double theirs, const char* format) {
    char a[32], b[32];
    std::snprintf(a, sizeof a, format, ours);
    std::snprintf(b, sizeof b, format, theirs);
    const double ratio = Ratio(ours, theirs);
    std::printf("%-34s %12s %12s %7.2f  %s\n", what, a, b, ratio, ratio <= 1.0 ? "PASS" : "OVER");
  };
  line("bytes/s over 10 s", o.bytes_per_s, q.bytes_per_s, "%.1f");
  line("CPU over 10 s (% of one core)", o.cpu_pct, q.cpu_pct, "%.4f");

  // Where a start's time goes, in instructions, which the load does not move.
  if (access("/usr/bin/valgrind", X_OK) != 0) {
    std::printf("\ninstructions: not counted, valgrind is not installed\n");
    return 0;
  }
  const Instructions pi = CountInstructions(peer);
  if (!pi.ok) {
    std::printf("\ninstructions: callgrind counted nothing for %s\n", peer.exe.c_str());
    return 0;
  }
  std::printf("\ninstructions from exec to the first frame and the end after it (callgrind)\n");
  std::printf("%-10s %12s %12s %12s %7s %7s\n", "program", "loader", "the rest", "total", "ratio",
              "loader");
  const auto row = [&](const std::string& name, const Instructions& i, bool verdict) {
    const double ratio =
        Ratio(static_cast<double>(i.loader + i.rest), static_cast<double>(pi.loader + pi.rest));
    std::printf("%-10s %12lld %12lld %12lld %7.2f %7.2f", name.c_str(), i.loader, i.rest,
                i.loader + i.rest, ratio,
                Ratio(static_cast<double>(i.loader), static_cast<double>(pi.loader)));
    if (verdict) std::printf("  %s", ratio <= 1.0 ? "PASS" : "OVER");
    std::printf("\n");
  };
  row(peer.name, pi, false);
  for (const Target& t : targets) {
    const Instructions i = CountInstructions(t);
    if (!i.ok) {
      std::printf("%-10s callgrind counted nothing\n", t.name.c_str());
      continue;
    }
    row(t.name, i, t.screen != Screen::kFloor);
  }
  return 0;
}
