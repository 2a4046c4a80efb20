// A program's entry: answers --help and --version, opens the terminal, builds
// the machine, runs the program and ends it the way it asked: to the shell,
// by handing over to another program, or with the fault report.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/machine.h"

namespace cv3 {

struct ProgramInfo {
  std::string_view name;       // cv3rc
  std::string_view summary;    // one line for --help
  bool reads_switches = true;  // the menu programs' 43, 50 and IM
  // cv3si lists the environment; the others keep no copy of it (some 4 kB
  // of heap in each).
  bool lists_environment = false;
};

inline constexpr std::string_view kSuiteVersion = "3.10";

int ProgramMain(int argc, char** argv, const ProgramInfo& info, void (*body)(Machine&));

// The first setting of the environment the program cannot use, as one line
// naming the variable, its value (escaped) and why; empty when all are fine:
// CV3_ESCDELAY that is no whole number of milliseconds from 0 to 1000, a
// CV3_PRINTER of no known form or on an existing path that is no character
// device, a CV3_DRIVES that names something other than a regular file.
std::string SettingsFault();

// The suite root: CV3_ROOT, or the folder above the one that holds the
// executable.
std::string SuiteRoot();

// Where a program's drives are. An installed suite (its folder read-only, or
// holding no cv3.cfg of its own) is drive S:, read-only, and each user has a
// drive C: of their own; otherwise the suite root is drive C:.
struct SuitePlaces {
  std::string root;     // drive C:
  std::string install;  // drive S:; empty when the root is the suite itself
};

// The places from CV3_ROOT, the executable's folder, XDG_DATA_HOME and HOME;
// nullopt, with the reason in *why, when CV3_ROOT names no folder.
std::optional<SuitePlaces> FindSuitePlaces(std::string* why);

// Makes a user's drive C: on first start: the folder (mode 0700) and a
// cv3.cfg naming S. false, with the reason in *why, when it cannot.
bool MakeUserDrive(const SuitePlaces& places, std::string* why);

// The folder of a user's drive C:: $XDG_DATA_HOME/corvane3, by default
// ~/.local/share/corvane3.
std::string UserDriveFolder();

// A drive table's fault, empty when there is none: a line that is neither a
// drive, blank nor a comment (#), named by file and line number, or no
// drive C: on a folder (C: holds cv3.cfg, so it cannot be missing or an
// image).
std::string DriveTableFault(const DosDrives& drives);

}  // namespace cv3
