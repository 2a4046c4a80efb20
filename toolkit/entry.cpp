#include "toolkit/entry.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/printer.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
#include "platform/text.h"

namespace cv3 {

namespace {

void PrintHelp(const ProgramInfo& info) {
  std::printf(
      "Usage: %.*s [43] [50] [IM]\n"
      "%.*s\n\n"
      "Switches (anywhere in the command line, any case):\n"
      "  43, 50   use a screen of 43 or 50 rows instead of 25\n"
      "  IM       the menus ignore the mouse\n\n"
      "Settings: CV3_ROOT, CV3_PRINTER (file:PATH, lp, lp:DEST, device:PATH),\n"
      "CV3_SOUND=off, CV3_ESCDELAY (ms), CV3_BLINK=bright, CV3_DRIVES,\n"
      "CV3_MACHINE (a machine profile).\n",
      static_cast<int>(info.name.size()), info.name.data(), static_cast<int>(info.summary.size()),
      info.summary.data());
}

}  // namespace

std::string SuiteRoot() {
  std::string root = Env("CV3_ROOT");
  if (!root.empty()) return root;
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string exe(buf, static_cast<std::size_t>(n));
  for (int i = 0; i < 2; ++i) {
    const auto slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    exe.resize(slash == 0 ? 1 : slash);
  }
  return exe;
}

int ProgramMain(int argc, char** argv, const ProgramInfo& info, void (*body)(Machine&)) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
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
  const std::string name(info.name);
  // A bad machine profile stops the program before its screen.
  std::optional<MachineProfile> profile;
  if (const std::string file = Env("CV3_MACHINE"); !file.empty()) {
    std::string why;
    profile = LoadMachineProfile(file, &why);
    if (!profile) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
      return 2;
    }
  }

  if (!isatty(0) || !isatty(1)) {
    std::fprintf(stderr, "%s: standard input and output must be a terminal\n", name.c_str());
    return 2;
  }

  const Terminal::Options options = Terminal::OptionsFromEnvironment();
  std::string error;
  std::unique_ptr<Terminal> terminal = Terminal::Open(options, &error);
  if (!terminal) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return 2;
  }

  const std::string root = SuiteRoot();
  HostClock clock;
  clock.offset_ms = LoadClockOffset(root + "/cv3clock.cfg");
  TerminalSpeaker speaker(*terminal, terminal->IsLinuxConsole(), Env("CV3_SOUND") != "off");
  std::unique_ptr<PrinterPort> printer = MakePrinter(Env("CV3_PRINTER"), root);
  Pc pc(*terminal, clock, speaker, *printer);
  pc.clock_file = root + "/cv3clock.cfg";
  ProgramEnd end;
  {
    Machine m(pc, args, root);
    m.bios = ProbeHost(HostRoots{}, m.drives, terminal->IsLinuxConsole());
    if (profile) ApplyMachineProfile(*profile, m.bios);
    for (char** e = environ; e && *e; ++e) m.environment.emplace_back(*e);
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
      end = e;
    }
  }
  printer->Flush();
  pc.Present();
  terminal->Restore();
  terminal.reset();
  // Told once the terminal is the shell's again, before any hand-over.
  for (const std::string& note : pc.EndNotes()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), note.c_str());
  }

  switch (end.kind) {
    case ProgramEnd::Kind::kExec: {
      char* exec_argv[] = {end.path.data(), nullptr};
      execv(end.path.c_str(), exec_argv);
      std::fprintf(stderr, "%s: cannot start %s\n", name.c_str(), end.path.c_str());
      return 1;
    }
    case ProgramEnd::Kind::kFault:
      std::fprintf(stderr, "%s: %s\n", name.c_str(), end.message.c_str());
      return end.status ? end.status : 1;
    default:
      return end.status;
  }
}

}  // namespace cv3
