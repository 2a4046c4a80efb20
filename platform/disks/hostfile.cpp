/*
 * Host files are opened, checked and then read or written through raw descriptors, with the reader
 * building on the same checked open as other callers. Whoever receives a descriptor must close it.
 */
#include "platform/disks/hostfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cv3 {

int OpenRegular(const std::string& path, int flags, std::string* why, unsigned mode) {
  // O_NONBLOCK has to be set here: opening a FIFO for reading would otherwise wait for a writer
  // before fstat could reject it.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) {
    if (why) *why = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (why) *why = "not a regular file";
    return -1;
  }
  return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A short write is normal: if 4 of 10 bytes went out, the loop retries with the remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limit,
                                           std::string* why) {
  const int fd = OpenRegular(path, O_RDONLY, why);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Taken before close, which may change errno.
      if (why) *why = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // Checked per chunk, so memory stays within limit plus one buffer; exactly limit bytes still
    // pass.
    if (text.size() > limit) {
      ::close(fd);
      if (why) *why = "file too large";
      return std::nullopt;
    }
  }
  ::close(fd);
  return text;
}

}  // namespace cv3
