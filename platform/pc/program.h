// How a program ends: to the shell, by handing over to another program, or by
// a fault. The end unwinds to the program's entry as one exception type,
// caught only there (and by the headless harness), which then restores the
// terminal and exits, execs or reports the fault.
#pragma once

#include <string>

namespace cv3 {

struct ProgramEnd {
  enum class Kind { kExit, kExec, kFault };
  Kind kind = Kind::kExit;
  int status = 0;
  std::string path;  // kExec: the host executable to start
  // kFault: the fault's message; kExit: a line for standard error, or none.
  std::string message;
  // kExit because of this signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT): once
  // the terminal is restored and the print job sent, the process ends by it.
  int signal = 0;
};

}  // namespace cv3
