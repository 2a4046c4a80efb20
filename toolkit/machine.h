// One machine a program runs on: our PC and the console over it. Every
// operation that needs the outside world takes it as its first argument.
#pragma once

#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/dosdrives.h"
#include "platform/pc.h"
#include "platform/text.h"
#include "toolkit/console.h"

namespace cv3 {

struct Machine {
  // The drives come from the user's settings (CV3_DRIVES, HOME).
  Machine(Pc& pc, std::vector<std::string> args, std::string root)
      : Machine(pc, std::move(args), root, DosDrives(root, Env("CV3_DRIVES"), Env("HOME"))) {}
  Machine(Pc& pc, std::vector<std::string> args, std::string root, DosDrives drives)
      : pc(pc), console(pc, std::move(args)), root(std::move(root)), drives(std::move(drives)) {}

  Pc& pc;
  Console console;
  std::string root;  // the suite root on the host (drive C: by default)
  DosDrives drives;
  // The BIOS facts (the stand-ins until the entry probes the host) and the
  // process environment in stored order; tests set their own.
  BiosFacts bios;
  std::vector<std::string> environment;
};

}  // namespace cv3
