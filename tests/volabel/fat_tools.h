// The peer tools that make and check FAT images: mkfs.fat, fatlabel and
// fsck.fat, started with an argument vector, never through a shell.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cv3::volabel_test {

namespace fs = std::filesystem;

// A peer tool's exit status and standard output (standard error is dropped:
// fatlabel warns about lower-case labels there). Started with an argument
// vector, never a shell.
struct ToolResult {
  int status = -1;
  std::string out;
};

inline ToolResult Tool(const std::vector<std::string>& argv) {
  ToolResult r;
  int fds[2];
  if (::pipe(fds) != 0) return r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    if (null_fd >= 0) ::dup2(null_fd, 2);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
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

// The tools live in /usr/sbin, which a user's PATH may lack.
inline std::string SbinTool(const std::string& name) {
  for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/"}) {
    if (::access((std::string(dir) + name).c_str(), X_OK) == 0) return std::string(dir) + name;
  }
  return {};
}

inline bool HaveFatTools() {
  return !SbinTool("mkfs.fat").empty() && !SbinTool("fatlabel").empty() &&
         !SbinTool("fsck.fat").empty();
}

// A FAT image of the given type; label empty: none.
inline bool MakeFatImage(const fs::path& image, int fat_bits, const std::string& label) {
  const char* kib = fat_bits == 12 ? "1440" : fat_bits == 16 ? "16384" : "66000";
  std::vector<std::string> argv = {SbinTool("mkfs.fat"), "-C", "-F", std::to_string(fat_bits)};
  if (fat_bits == 32) argv.insert(argv.end(), {"-s", "1"});
  if (!label.empty()) argv.insert(argv.end(), {"-n", label});
  argv.insert(argv.end(), {image.native(), kib});
  std::error_code ec;
  fs::remove(image, ec);
  return Tool(argv).status == 0;
}

// The label fatlabel reads, without its line end and trailing blanks.
inline std::string FatLabel(const fs::path& image) {
  std::string out = Tool({SbinTool("fatlabel"), image.native()}).out;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

inline int FsckStatus(const fs::path& image) {
  return Tool({SbinTool("fsck.fat"), "-n", image.native()}).status;
}

}  // namespace cv3::volabel_test
