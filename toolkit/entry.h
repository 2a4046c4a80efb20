// A program's entry: answers --help and --version, opens the terminal, builds
// the machine, runs the program and ends it the way it asked: to the shell,
// by handing over to another program, or with the fault report.
#pragma once

#include <string_view>

#include "toolkit/machine.h"

namespace cv3 {

struct ProgramInfo {
  std::string_view name;     // cv3rc
  std::string_view summary;  // one line for --help
};

inline constexpr std::string_view kSuiteVersion = "3.10";

int ProgramMain(int argc, char** argv, const ProgramInfo& info, void (*body)(Machine&));

// The suite root: CV3_ROOT, or the folder above the one that holds the
// executable.
std::string SuiteRoot();

}  // namespace cv3
