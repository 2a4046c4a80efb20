// One machine a program runs on: our PC and the console over it. Every
// operation that needs the outside world takes it as its first argument.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/bios.h"
#include "platform/pc/pc.h"
#include "platform/pc/text.h"
#include "toolkit/console.h"

namespace cv3 {

class DosDrives;
struct DirSearches;  // the find services' own (services/util_files.cpp)

// What the machine holds is declared, not included, so that a screen sees
// only the parts it uses.
struct Machine {
  // The drives come from the user's settings (CV3_DRIVES, HOME).
  Machine(Pc& pc, std::vector<std::string> args, std::string root);
  Machine(Pc& pc, std::vector<std::string> args, std::string root, DosDrives drives);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Pc& pc;
  Console console;
  std::string root;  // the suite root on the host (drive C: by default)

 private:
  std::unique_ptr<DosDrives> drives_;

 public:
  DosDrives& drives;
  // The BIOS facts: found on first use by bios_probe (the entry's probe of
  // the host and the machine profile, which only the system information
  // program needs), the stand-ins without one; tests set their own.
  const BiosFacts& Bios() {
    if (!bios_) bios_ = bios_probe ? bios_probe() : BiosFacts{};
    return *bios_;
  }
  void SetBios(const BiosFacts& facts) { bios_ = facts; }
  std::function<BiosFacts()> bios_probe;
  // The process environment in stored order: copied from environment_from
  // on first use, not at the start (the programs never change their own,
  // so the copy is the start's); tests set their own.
  const std::vector<std::string>& Environment() {
    if (environment_from) {
      std::size_t variables = 0;
      for (char** e = environment_from; *e; ++e) ++variables;
      environment.reserve(variables);  // not grown by doubling, leaving the halves behind
      for (char** e = environment_from; *e; ++e) environment.emplace_back(*e);
      environment_from = nullptr;
    }
    return environment;
  }
  char** environment_from = nullptr;
  std::vector<std::string> environment;
  // The directory searches under way, made by the first one.
  std::shared_ptr<DirSearches> dir_searches;

 private:
  std::optional<BiosFacts> bios_;
};

}  // namespace cv3
