// A stand-in spooler for the pty tests, and the print-out that reaches it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pty_harness.h"
#include "suite_root.h"

namespace cv3::testing {

inline void Command(const std::string& file, const std::string& body) {
  std::ofstream(file) << "#!/bin/sh\n" << body;
  chmod(file.c_str(), 0755);
}

// The root's environment with CV3_PRINTER=lp:office and, first on PATH, an
// lpstat that reports office idle and accepting and an lp that runs lp_body.
inline std::vector<std::string> StandInSpooler(const SuiteRoot& root, const std::string& lp_body) {
  const std::string bin = root.path() + "/fake-bin";
  std::filesystem::create_directories(bin);
  Command(bin + "/lpstat",
          "case \"$1\" in\n"
          "  -p) echo \"printer $2 is idle.  enabled since Mon 01 Jan 2024\" ;;\n"
          "  -a) echo \"$2 accepting requests since Mon 01 Jan 2024\" ;;\n"
          "esac\n");
  Command(bin + "/lp", lp_body);
  std::vector<std::string> env = root.Env();
  for (std::string& e : env) {
    if (e.rfind("CV3_PRINTER=", 0) == 0) e = "CV3_PRINTER=lp:office";
  }
  const char* path = std::getenv("PATH");
  env.push_back("PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"));
  return env;
}

// From cv3rc's first screen: the standard calculator works out 2+3*4 and
// prints it, and the program waits at "Press any key".
inline ::testing::AssertionResult PrintACalculation(PtyTerm& term) {
  struct Step {
    const char* keys;
    std::function<bool()> shown;
    const char* what;
  };
  const Step steps[] = {
      {nullptr, [&] { return term.RowStartsWith(1, " Standard Calculator"); }, "the menu bar"},
      {"\x1bs", [&] { return term.Row(3).find("Standard Calculator") != std::string::npos; },
       "the menu"},
      {"\r", [&] { return term.ScreenContains("What are the numbers to calculate?"); },
       "the calculator"},
      {"2+3*4\r", [&] { return term.ScreenContains("print out"); }, "the result"},
      // The line goes into the job, which waits for more.
      {"y", [&] { return term.ScreenContains("Press any key"); }, "the print-out"},
  };
  for (const Step& s : steps) {
    if (s.keys) term.Send(s.keys);
    if (!term.PumpUntilFrame(s.shown))
      return ::testing::AssertionFailure() << "never shown: " << s.what;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace cv3::testing
