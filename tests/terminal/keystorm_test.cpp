// A key storm: seconds of random input thrown at each program in a real
// terminal (keys, cut escape sequences, SGR mouse reports, kitty reports,
// pastes, focus reports and resizes). No program may crash or hang, its
// memory must stay flat, the test's own keys must still take it to "Exit To
// DOS", and the terminal must be restored. The programs take their storms
// side by side, one thread each.
//
// CV3_STORM_SEED replays a run (every failure names its seed);
// CV3_STORM_MS sets the storm's length per program (20 s by default).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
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

constexpr std::uint32_t kDefaultSeed = 20261223;
constexpr int kDefaultStormMs = 20000;

std::uint32_t EnvNumber(const char* name, std::uint32_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  return static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10));
}

// Resident memory of a process in kB, 0 when it cannot be read.
long ResidentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Random input. It stays clear of what would end the program on purpose
// (Ctrl-C, the letter D that picks "Exit To DOS", a click where the Exit
// menu drops down), so that a storm mostly runs its whole length; when it
// ends the program anyway, the program is started again.
class Storm {
 public:
  explicit Storm(std::uint32_t seed) : rng_(seed) {}

  std::string Next() {
    switch (Pick(12)) {
      case 0:
      case 1:
      case 2:
        return Printable(1 + Pick(6));
      case 3:
        return Control();
      case 4:
        return Fragment();
      case 5:
        return Mouse();
      case 6:
        return Kitty();
      case 7:
        return Paste();
      case 8:
        return Pick(2) ? "\x1b[I" : "\x1b[O";
      case 9:
        return "\x1b" + Printable(1);  // Alt by Esc prefix
      case 10:
        return Known();
      default:
        return std::string(1, static_cast<char>(0x80 + Pick(0x80)));  // stray high bytes
    }
  }
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }

 private:
  std::string Printable(int count) {
    std::string s;
    while (static_cast<int>(s.size()) < count) {
      const char c = static_cast<char>(32 + Pick(95));
      if (c != 'd' && c != 'D') s += c;
    }
    return s;
  }
  std::string Control() {
    static constexpr char kControls[] = {8, 9, 10, 13, 13, 27, 27, 0, 1, 7, 12, 21, 26, 127};
    return std::string(1, kControls[Pick(sizeof kControls)]);
  }
  std::string Known() {
    static const char* const kKeys[] = {
        "\x1b[A",   "\x1b[B",        "\x1b[C",    "\x1b[D",   "\x1b[H",    "\x1b[F",
        "\x1b[5~",  "\x1b[6~",       "\x1b[2~",   "\x1b[3~",  "\x1bOP",    "\x1b[21~",
        "\x1b[15~", "\x1b[1;5C",     "\x1b[1;3A", "\x1b[Z",   "\x1b[24~",  "\x1b[1;2P",
        "\x1bOA",   "\x1b[27;5;13~", "\x1b[3;5~", "\x1b[11^", "\x1b[M !!", "\x1b[M#!!"};
    return kKeys[Pick(sizeof kKeys / sizeof kKeys[0])];
  }
  std::string Fragment() {
    std::string s = Known();
    s.resize(1 + static_cast<std::size_t>(Pick(static_cast<int>(s.size()))));
    if (Pick(2)) {
      // Or a sequence of random parameters and a random final byte.
      s = "\x1b[";
      if (Pick(3) == 0) s += "?<>="[Pick(4)];
      for (int i = Pick(5); i > 0; --i) s += std::to_string(Pick(70000)) + (Pick(4) ? ";" : ":");
      s += static_cast<char>(0x40 + Pick(63));
    }
    return s;
  }
  std::string Mouse() {
    int col = 1 + Pick(82);
    const int row = 1 + Pick(27);
    if (col >= 55 && row >= 2 && row <= 10) col -= 30;  // not into the Exit menu
    const int button = Pick(4) == 0 ? 32 + Pick(3) : Pick(Pick(8) == 0 ? 70 : 3);
    std::ostringstream s;
    s << "\x1b[<" << button << ';' << col << ';' << row << (Pick(2) ? 'M' : 'm');
    return s.str();
  }
  std::string Kitty() {
    int code = Pick(3) == 0 ? 57441 + Pick(12) : 32 + Pick(95);
    if (code == 'd' || code == 'D') code = 'e';
    int mods = 1 + Pick(8);
    if (code == 'c' && ((mods - 1) & 4)) mods = 1;  // no Ctrl-C
    std::ostringstream s;
    s << "\x1b[" << code << ';' << mods;
    if (Pick(2)) s << ':' << 1 + Pick(3);
    s << 'u';
    return s.str();
  }
  std::string Paste() {
    std::string s = "\x1b[200~";
    const int length = Pick(8) == 0 ? 300 + Pick(2000) : Pick(40);
    for (int i = 0; i < length; ++i) s += static_cast<char>(Pick(10) == 0 ? 10 : 32 + Pick(95));
    if (Pick(10) != 0) s += "\x1b[201~";  // sometimes the end marker is lost
    return s;
  }

  std::mt19937 rng_;
};

bool Restored(const PtyTerm& t) {
  termios now{};
  tcgetattr(t.slave(), &now);
  return !t.altscreen && t.cursor_visible && t.mouse == VTERM_PROP_MOUSE_NONE &&
         (now.c_lflag & ICANON) && (now.c_lflag & ECHO);
}

bool SanitizerSpoke(const PtyTerm& t) {
  return t.raw().find("Sanitizer") != std::string::npos ||
         t.raw().find("runtime error:") != std::string::npos;
}

// What one program's storm found: empty when all went well.
struct Outcome {
  std::vector<std::string> faults;
  int restarts = 0;
  long rss_first_kb = 0;
  long rss_last_kb = 0;
};

// The test's own way out: leave any screen (Esc, an empty entry, "n" to a
// question), then F10, Left and Enter open the Exit menu, and D picks "Exit
// To DOS". A program without a menu leaves on Esc.
bool LeaveToDos(PtyTerm& t, std::optional<int>* status) {
  for (int round = 0; round < 15; ++round) {
    for (const char* key : {"\x1b", "\r", "n", "\x1b", "\x1b[21~", "\x1b[D", "\r"}) {
      t.Send(key);
      if ((*status = t.WaitExit(150))) return true;
    }
    if (t.ScreenContains("Exit To DOS")) {
      t.Send("d");
      if ((*status = t.WaitExit(3000))) return true;
    }
    // A held message (two seconds) or a timed screen takes its time.
    if ((*status = t.WaitExit(600))) return true;
  }
  return false;
}

Outcome RunStorm(const SuiteRoot& root, const std::string& program, std::uint32_t seed,
                 int storm_ms) {
  Outcome o;
  Storm storm(seed);
  auto env = root.Env();
  // A small quarantine, so the sanitizer's own keeping of freed blocks does
  // not pass for growth.
  env.push_back("ASAN_OPTIONS=quarantine_size_mb=4:detect_leaks=0");
  auto fault = [&](const std::string& what) { o.faults.push_back(program + ": " + what); };

  const auto start = std::chrono::steady_clock::now();
  auto elapsed_ms = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  };
  while (elapsed_ms() < storm_ms && o.faults.empty()) {
    auto t = std::make_unique<PtyTerm>(25, 80);
    if (!t->Spawn({kBin + "/" + program}, env)) {
      fault("cannot start");
      break;
    }
    if (!t->PumpUntil([&] { return t->altscreen; }, 5000)) {
      fault("no screen at start");
      break;
    }
    t->Pump(300);
    std::optional<int> status;
    bool resized = false;
    long rss_mid = 0;
    while (elapsed_ms() < storm_ms) {
      std::string burst;
      for (int i = 1 + storm.Pick(20); i > 0; --i) burst += storm.Next();
      t->Send(burst);
      if (storm.Pick(40) == 0) {
        // Sometimes smaller than the screen, mostly larger or just right.
        static constexpr int kSizes[][2] = {{25, 80}, {30, 100}, {50, 132}, {24, 80}, {20, 60}};
        const auto& size = kSizes[storm.Pick(5)];
        t->Resize(size[0], size[1]);
        resized = size[0] != 25 || size[1] != 80;
      }
      if ((status = t->WaitExit(storm.Pick(8) == 0 ? 60 : 5))) break;
      if (rss_mid == 0 && elapsed_ms() > storm_ms / 4) {
        rss_mid = ResidentKb(t->pid());
        if (o.rss_first_kb == 0) o.rss_first_kb = rss_mid;
      }
    }
    if (SanitizerSpoke(*t)) {
      fault("the sanitizer reported: " + t->raw().substr(t->raw().find("Sanitizer") - 10, 400));
      break;
    }
    if (status) {
      // Ended by the storm itself: a way out the programs have (a menu's
      // exit, a fault report answered), never a crash.
      if (WIFSIGNALED(*status)) fault("ended by signal " + std::to_string(WTERMSIG(*status)));
      if (!Restored(*t)) fault("ended leaving the terminal unrestored");
      ++o.restarts;
      continue;
    }
    if (resized) t->Resize(25, 80);
    t->Pump(700);  // an open paste runs out; the screen settles
    o.rss_last_kb = ResidentKb(t->pid());
    if (!LeaveToDos(*t, &status)) {
      std::string screen;
      for (int row = 1; row <= 25; ++row) screen += t->Row(row) + "\n";
      fault("the test's keys did not take it to Exit To DOS; screen:\n" + screen);
      break;
    }
    if (WIFSIGNALED(*status)) fault("ended by signal " + std::to_string(WTERMSIG(*status)));
    if (SanitizerSpoke(*t)) fault("the sanitizer reported at the end");
    if (!Restored(*t)) fault("the terminal was not restored");
    // Flat: what it holds at the end is what it held early in the storm,
    // give or take a little.
    if (rss_mid > 0 && o.rss_last_kb > rss_mid + 4096) {
      fault("memory grew from " + std::to_string(rss_mid) + " kB to " +
            std::to_string(o.rss_last_kb) + " kB");
    }
    break;
  }
  return o;
}

TEST(KeyStorm, EveryProgramSurvivesAndStillLeavesByItsMenu) {
  const std::uint32_t seed = EnvNumber("CV3_STORM_SEED", kDefaultSeed);
  const int storm_ms = static_cast<int>(EnvNumber("CV3_STORM_MS", kDefaultStormMs));
  SCOPED_TRACE("CV3_STORM_SEED=" + std::to_string(seed));
  std::vector<std::string> programs;
  for (const char* p : {"cv310", "cv3rc", "cv3wc", "cv3si", "cv3cl", "cv3rv"}) {
    if (std::filesystem::exists(kBin + "/" + p)) programs.emplace_back(p);
  }
  ASSERT_FALSE(programs.empty());
  // One suite root for all: the programs share it as the suite's do.
  const SuiteRoot root;
  std::vector<Outcome> outcomes(programs.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    threads.emplace_back([&, i] {
      outcomes[i] = RunStorm(root, programs[i], seed + static_cast<std::uint32_t>(i), storm_ms);
    });
  }
  for (std::thread& th : threads) th.join();
  for (std::size_t i = 0; i < programs.size(); ++i) {
    for (const std::string& f : outcomes[i].faults) ADD_FAILURE() << f;
    std::printf("storm %s: %d restarts, resident %ld kB early, %ld kB at the end\n",
                programs[i].c_str(), outcomes[i].restarts, outcomes[i].rss_first_kb,
                outcomes[i].rss_last_kb);
  }
}

}  // namespace
}  // namespace cv3
