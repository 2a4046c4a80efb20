// Running the FAT peers (mkfs.fat, mtools, fsck.fat, blkid) from the tests:
// command lines the tests make from their own temporary paths, each path
// quoted with Q.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace cv3::peers {

struct ShellRun {
  int status = -1;
  std::string out;
};

// The command's exit status and standard output; standard error goes with
// it, or is dropped (mtools warns there about what the tests do on purpose).
inline ShellRun Sh(const std::string& command, bool with_errors = true) {
  ShellRun r;
  FILE* p = ::popen((command + (with_errors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Whether a command ran and exited with 0.
inline bool Ran(const std::string& command) { return Sh(command).status == 0; }

inline bool Have(const char* tool) { return Ran(std::string("command -v ") + tool); }

// A path as one shell word (the tests' own temporary paths hold no quote).
inline std::string Q(const std::filesystem::path& p) { return "'" + p.native() + "'"; }

}  // namespace cv3::peers
