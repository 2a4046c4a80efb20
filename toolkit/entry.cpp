#include "toolkit/entry.h"

#include <pwd.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/disks/dosdrives.h"
#include "platform/disks/drivetable.h"
#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/errtext.h"
#include "platform/pc/printer.h"
#include "platform/pc/speaker.h"
#include "platform/pc/text.h"
#include "platform/terminal/restore.h"
#include "platform/terminal/terminal.h"

namespace cv3 {

namespace {

void PrintHelp(const ProgramInfo& info) {
  const int name_size = static_cast<int>(info.name.size());
  if (info.reads_switches) {
    std::printf(
        "Usage: %.*s [43] [50] [IM]\n"
        "%.*s\n\n"
        "  43, 50   a screen of 43 or 50 rows instead of 25\n"
        "  IM       the menus ignore the mouse\n\n",
        name_size, info.name.data(), static_cast<int>(info.summary.size()), info.summary.data());
  } else {
    std::printf("Usage: %.*s\n%.*s\n\n", name_size, info.name.data(),
                static_cast<int>(info.summary.size()), info.summary.data());
  }
  std::printf("Keys, mouse, settings (CV3_*), files and drives: man %.*s, man corvane3.\n",
              name_size, info.name.data());
}

std::string Reason(int error) { return std::strerror(error); }

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the folder and any missing folder above it, each readable by the
// user only (as a data folder under ~/.local/share should be); false with
// errno set when one cannot be made.
bool MakeFolders(const std::string& path) {
  if (IsFolder(path)) return true;  // every start but the first
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string part = path.substr(0, at);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) break;
  }
  if (!IsFolder(path)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

}  // namespace

std::string SettingsFault() {
  auto fault = [](const char* name, const std::string& value, std::string_view why) {
    return std::string(name) + ": " + StderrText(value) + ": " + std::string(why);
  };
  if (const std::string d = Env("CV3_ESCDELAY"); !d.empty() && !Terminal::EscDelayMs(d)) {
    return fault("CV3_ESCDELAY", d, "not a whole number of milliseconds from 0 to 1000");
  }
  if (const std::string p = Env("CV3_PRINTER"); !p.empty()) {
    if (const std::string why = PrinterSettingFault(p); !why.empty()) {
      return fault("CV3_PRINTER", p, why);
    }
  }
  // A table that is not there yet is fine: the first label change writes it.
  if (const std::string t = Env("CV3_DRIVES"); !t.empty()) {
    struct stat st {};
    if (::stat(t.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      return fault("CV3_DRIVES", t,
                   S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
    }
  }
  return {};
}

std::string UserDriveFolder() {
  std::string data = Env("XDG_DATA_HOME");
  // Relative values are to be ignored, as the base directory rules say.
  if (data.empty() || data.front() != '/') {
    std::string home = Env("HOME");
    if (home.empty()) {
      if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    data = home + "/.local/share";
  }
  return data + "/corvane3";
}

std::optional<SuitePlaces> FindSuitePlaces(std::string* why) {
  if (const std::string env_root = Env("CV3_ROOT"); !env_root.empty()) {
    struct stat st {};
    const bool found = ::stat(env_root.c_str(), &st) == 0;
    if (!found || !S_ISDIR(st.st_mode)) {
      *why = "CV3_ROOT: " + StderrText(env_root) + ": " + Reason(found ? ENOTDIR : errno);
      return std::nullopt;
    }
    return SuitePlaces{env_root, {}};
  }
  const std::string root = SuiteRoot();
  // Root may write anywhere, so an installed folder is also known by holding
  // no cv3.cfg: the install lays none, since each user's lives on their C:.
  if (::access(root.c_str(), W_OK) == 0 && ::access((root + "/cv3.cfg").c_str(), F_OK) == 0)
    return SuitePlaces{root, {}};
  return SuitePlaces{UserDriveFolder(), root};
}

bool MakeUserDrive(const SuitePlaces& places, std::string* why) {
  if (places.install.empty()) return true;
  const std::string& user = places.root;
  if (!MakeFolders(user)) {
    *why = "cannot make the folder " + StderrText(user) + ": " + Reason(errno);
    return false;
  }
  const std::string cfg = user + "/cv3.cfg";
  if (::access(cfg.c_str(), F_OK) != 0) {
    const std::optional<std::string> temp = WriteTempBeside(cfg, "S\r\n");
    if (!temp || !CommitTemp(*temp, cfg)) {
      *why = "cannot write " + StderrText(cfg) + ": " + Reason(errno);
      return false;
    }
  }
  return true;
}

std::string DriveTableFault(const DosDrives& drives) {
  const std::string file = drives.table_file();
  if (const std::size_t line = drives.first_bad_line(); line != 0) {
    return StderrText(file) + ", line " + std::to_string(line) +
           ": not a drive line (C: dir PATH, A: image PATH)";
  }
  // C: holds the suite's own files, so it must be a folder of the host.
  const DosDrive* c = drives.Drive('C');
  std::string host;
  if (!c || c->Resolve({}, true, host) != DriveResult::kOk || host.empty())
    return (file.empty() ? std::string("the default drive table") : StderrText(file)) +
           ": no drive C: on an existing folder";
  return {};
}

std::string SuiteRoot() {
  std::string root = Env("CV3_ROOT");
  if (!root.empty()) return root;
  // The path the program was started by, its links resolved: what
  // /proc/self/exe names, without a process's first look into /proc, which
  // costs more than the rest of the start's file work.
  std::string exe;
  if (const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN))) {
    if (char* real = realpath(started, nullptr)) {
      exe = real;
      std::free(real);
    }
  }
  if (exe.empty()) {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    exe.assign(buf, static_cast<std::size_t>(n));
  }
  for (int i = 0; i < 2; ++i) {
    const auto slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    exe.resize(slash == 0 ? 1 : slash);
  }
  return exe;
}

namespace {

// --help and --version, whichever comes first, are answered on standard
// output without the terminal; nullopt when neither is asked for.
std::optional<int> AnswerHelpOrVersion(const std::vector<std::string>& args,
                                       const ProgramInfo& info) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      PrintHelp(info);
      return 0;
    }
    if (a == "--version") {
      std::printf("%.*s (Corvane III) %.*s\n", static_cast<int>(info.name.size()), info.name.data(),
                  static_cast<int>(kSuiteVersion.size()), kSuiteVersion.data());
      return 0;
    }
  }
  return std::nullopt;
}

// What a start has made sure of before the terminal opens.
struct StartPlan {
  std::optional<MachineProfile> profile;
  SuitePlaces places;
  DosDrives drives;
};

// Bad settings stop the program here, before its screen and not at the first
// file, in this order; a start that has no terminal makes nothing. nullopt,
// with the fault in *why, at the first one.
std::optional<StartPlan> PlanStart(std::string* why) {
  std::optional<MachineProfile> profile;
  if (const std::string file = Env("CV3_MACHINE"); !file.empty()) {
    profile = LoadMachineProfile(file, why);
    if (!profile) return std::nullopt;
  }
  const std::optional<SuitePlaces> places = FindSuitePlaces(why);
  if (!places) return std::nullopt;
  if (std::string fault = SettingsFault(); !fault.empty()) {
    *why = std::move(fault);
    return std::nullopt;
  }
  if (!isatty(0) || !isatty(1)) {
    *why = "standard input and output must be a terminal";
    return std::nullopt;
  }
  if (!MakeUserDrive(*places, why)) return std::nullopt;
  DosDrives drives(places->root, Env("CV3_DRIVES"), Env("HOME"), places->install);
  if (std::string fault = DriveTableFault(drives); !fault.empty()) {
    *why = std::move(fault);
    return std::nullopt;
  }
  return StartPlan{std::move(profile), *places, std::move(drives)};
}

// Runs the body and catches how it ended; a failure that escapes it becomes
// the fault report.
ProgramEnd RunBody(Machine& m, void (*body)(Machine&)) {
  try {
    try {
      body(m);
    } catch (const ProgramEnd&) {
      throw;
    } catch (const std::bad_alloc&) {
      m.console.Fault("Out of memory");
    } catch (const std::exception& e) {
      m.console.Fault("Internal error", e.what());
    }
  } catch (const ProgramEnd& e) {
    return e;
  }
  return {};
}

// How the program ended, and the notes told once the terminal is the
// shell's again.
struct Ended {
  ProgramEnd end;
  std::vector<std::string> notes;
  // The signal that ended the program, or came while it ended: it ends the
  // process after the notes, instead of any hand-over.
  int signal = 0;
};

// Opens the terminal, builds the machine over it, runs the body, then leaves
// the terminal as it was found: the printer's job sent and the last frame
// shown first. nullopt, with the reason in *why, when the terminal does not
// open.
std::optional<Ended> RunOnTerminal(const std::vector<std::string>& args, StartPlan plan,
                                   bool copy_environment, void (*body)(Machine&),
                                   std::string* why) {
  Terminal::Options options = Terminal::OptionsFromEnvironment();
  options.title = "Corvane III";
  std::unique_ptr<Terminal> terminal = Terminal::Open(options, why);
  if (!terminal) return std::nullopt;

  const std::string& root = plan.places.root;
  HostClock clock;
  clock.offset_ms = LoadClockOffset(root + "/cv3clock.cfg");
  TerminalSpeaker speaker(*terminal, terminal->IsLinuxConsole(), Env("CV3_SOUND") != "off");
  std::unique_ptr<PrinterPort> printer = MakePrinter(Env("CV3_PRINTER"), root);
  Pc pc(*terminal, clock, speaker, *printer);
  pc.clock_file = root + "/cv3clock.cfg";
  Ended ended;
  {
    Machine m(pc, args, root, std::move(plan.drives));
    m.bios_probe = [&m, &profile = plan.profile, linux_console = terminal->IsLinuxConsole()] {
      BiosFacts facts = ProbeHost(HostRoots{}, m.drives, linux_console);
      if (profile) ApplyMachineProfile(*profile, facts);
      return facts;
    };
    if (copy_environment && environ) m.environment_from = environ;
    ended.end = RunBody(m, body);
  }
  // The print job goes first on every way out: after a hang-up there is no
  // terminal left to show or restore.
  printer->Flush();
  if (ended.end.signal != SIGHUP) pc.Present();
  terminal->Restore();
  ended.signal = terminal->end_signal();
  terminal.reset();
  ended.notes = pc.EndNotes();
  return ended;
}

// The notes, then the end the program asked for: a hand-over, the fault's
// line and status, or its own status (and its say, such as leaving a window
// too small for the screen).
int TakeEnd(const std::string& name, Ended& ended) {
  for (const std::string& note : ended.notes) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), note.c_str());
  }
  if (ended.signal != 0) {
    std::fflush(nullptr);
    EndBySignal(ended.signal);
    return 128 + ended.signal;
  }
  ProgramEnd& end = ended.end;
  switch (end.kind) {
    case ProgramEnd::Kind::kExec: {
      char* exec_argv[] = {end.path.data(), nullptr};
      execv(end.path.c_str(), exec_argv);
      std::fprintf(stderr, "%s: cannot start %s\n", name.c_str(), StderrText(end.path).c_str());
      return 1;
    }
    case ProgramEnd::Kind::kFault:
      std::fprintf(stderr, "%s: %s\n", name.c_str(), end.message.c_str());
      return end.status ? end.status : 1;
    default:
      if (!end.message.empty()) std::fprintf(stderr, "%s: %s\n", name.c_str(), end.message.c_str());
      return end.status;
  }
}

}  // namespace

int ProgramMain(int argc, char** argv, const ProgramInfo& info, void (*body)(Machine&)) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const std::optional<int> status = AnswerHelpOrVersion(args, info)) return *status;
  const std::string name(info.name);
  std::string why;
  std::optional<StartPlan> plan = PlanStart(&why);
  if (plan && !plan->drives.install_line().empty()) {
    std::fprintf(stderr, "%s: %s: ignored, S: is the installed suite's own folder\n", name.c_str(),
                 plan->drives.install_line().c_str());
  }
  std::optional<Ended> ended;
  if (plan) ended = RunOnTerminal(args, std::move(*plan), info.lists_environment, body, &why);
  if (!ended) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
    return 2;
  }
  return TakeEnd(name, *ended);
}

}  // namespace cv3
