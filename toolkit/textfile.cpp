#include "toolkit/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace cv3 {

int OpenRegularFile(Machine& m, std::string_view dos_path, std::string_view fault) {
  const DosPath p = m.drives.Resolve(dos_path, true);
  if (!p.ok()) m.console.Fault(p.error, dos_path);
  // Opened without blocking: opening a FIFO for reading would wait for a
  // writer, and a device is no text file.
  const int fd = ::open(p.host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
  if (fd >= 0) ::close(fd);
  m.console.Fault(fault, dos_path);
}

std::ifstream OpenTextFile(Machine& m, std::string_view dos_path, std::string_view fault) {
  const int fd = OpenRegularFile(m, dos_path, fault);
  // The stream opens the file the checked descriptor holds, so a FIFO put in
  // its place meanwhile is never opened.
  std::ifstream in("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
  ::close(fd);
  if (!in.is_open()) m.console.Fault(fault, dos_path);
  return in;
}

}  // namespace cv3
