// One machine a program runs on: our PC and the console over it. Every
// operation that needs the outside world takes it as its first argument.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/disks/dosdrives.h"
#include "platform/pc/bios.h"
#include "platform/pc/pc.h"
#include "platform/pc/text.h"
#include "toolkit/console.h"

namespace cv3 {

// A DOS directory search under way (find first, then find next): what it
// gives out, in order. Its find record keeps the serial and how far it got,
// as a DOS find area keeps its search.
struct DirSearch {
  std::uint32_t serial = 0;
  std::uint8_t mask = 0;
  std::string folder;  // the DOS path the names are appended to
  // The entries read when the search began, the label first in a root.
  std::vector<DriveEntry> entries;
};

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
  // The BIOS facts: found on first use by bios_probe (the entry's probe of
  // the host and the machine profile, which only the system information
  // program needs), the stand-ins without one; tests set their own.
  const BiosFacts& Bios() {
    if (!bios_) bios_ = bios_probe ? bios_probe() : BiosFacts{};
    return *bios_;
  }
  void SetBios(const BiosFacts& facts) { bios_ = facts; }
  std::function<BiosFacts()> bios_probe;
  // The process environment in stored order; tests set their own.
  std::vector<std::string> environment;
  // The latest directory searches; older ones are forgotten.
  std::vector<DirSearch> dir_searches;

 private:
  std::optional<BiosFacts> bios_;
};

}  // namespace cv3
