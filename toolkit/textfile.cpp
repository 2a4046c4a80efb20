#include "toolkit/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cv3 {

std::ifstream OpenTextFile(Machine& m, std::string_view dos_path, std::string_view fault) {
  const DosPath p = m.drives.Resolve(dos_path, true);
  if (!p.ok()) m.console.Fault(p.error, dos_path);
  // Looked at without blocking first: opening a FIFO for reading would wait
  // for a writer, and a device is no text file.
  std::ifstream in;
  const int fd = ::open(p.host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) in.open(p.host, std::ios::binary);
    ::close(fd);
  }
  if (!in.is_open()) m.console.Fault(fault, dos_path);
  return in;
}

}  // namespace cv3
