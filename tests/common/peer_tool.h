// Running the peer tools the tests check against (mkfs.fat, mtools, fsck.fat,
// fatlabel, blkid, units...): always with an argument vector, never through a
// shell, so a test's temporary paths and labels need no quoting.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace cv3::peers {

struct ToolRun {
  int status = -1;  // the exit status; -1 when the tool did not run or end
  std::string out;
};

// Standard error joins standard output, or is dropped (mtools and fatlabel
// warn there about what the tests do on purpose).
enum class Errors { kShown, kDropped };

// Where a tool is: on PATH, or in the system folders a user's PATH may lack
// (dosfstools lives in /usr/sbin). Empty when it is nowhere.
inline std::string FindTool(const std::string& name) {
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
  const char* env = std::getenv("PATH");
  std::string dirs = std::string(env ? env : "") + ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;
    const std::string path = dir + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

inline bool Have(const std::string& tool) { return !FindTool(tool).empty(); }

// Runs argv[0] with the rest as its arguments and no input.
inline ToolRun Run(const std::vector<std::string>& argv, Errors errors = Errors::kShown) {
  ToolRun r;
  if (argv.empty()) return r;
  const std::string exe = FindTool(argv[0]);
  if (exe.empty()) return r;
  int fds[2];
  if (::pipe(fds) != 0) return r;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return r;
  }
  if (pid == 0) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, 0);
    ::dup2(fds[1], 1);
    ::dup2(errors == Errors::kShown ? fds[1] : null_fd, 2);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(exe.c_str(), args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Whether the tool ran and exited with 0.
inline bool Ran(const std::vector<std::string>& argv, Errors errors = Errors::kShown) {
  return Run(argv, errors).status == 0;
}

// Appends the words of a table's option text ("-F 32 -s 1") to argv.
inline std::vector<std::string>& AddWords(std::vector<std::string>& argv,
                                          std::string_view options) {
  std::size_t i = 0;
  while (i < options.size()) {
    const std::size_t start = options.find_first_not_of(' ', i);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(options.find(' ', start), options.size());
    argv.emplace_back(options.substr(start, end - start));
    i = end;
  }
  return argv;
}

}  // namespace cv3::peers
