#include "toolkit/textfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/disks/hostfile.h"

namespace cv3 {
namespace {

// A file of an image drive is read whole through the FAT into memory. 4 MB
// is far more than any text the suite shows (the viewer keeps its first few
// hundred lines) and bounds what a damaged size field can cost; a longer
// file reads as its first 4 MB.
constexpr std::uint64_t kImageFileLimit = 4 << 20;

// The bytes in an anonymous in-memory file, read from its start; -1 when
// one cannot be made.
int MemoryFile(const std::vector<std::uint8_t>& bytes) {
  const int fd = ::memfd_create("cv3-image-file", MFD_CLOEXEC);
  if (fd < 0) return -1;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!WriteAll(fd, text) || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int TryOpenRegularFile(Machine& m, std::string_view dos_path, std::string* error) {
  auto refuse = [error](std::string_view why) {
    if (error) *error = why;
    return -1;
  };
  const DosDrive* drive = m.drives.DriveOf(dos_path);
  if (drive != nullptr && drive->kind == DosDrive::Kind::kImage) {
    std::vector<std::uint8_t> bytes;
    const DosDrives::ImageFileRead r = m.drives.ReadImageFile(dos_path, kImageFileLimit, bytes);
    if (!r.error.empty()) return refuse(r.error);
    const int fd = r.read ? MemoryFile(bytes) : -1;
    return fd >= 0 ? fd : refuse("");
  }
  const DosPath p = m.drives.Resolve(dos_path, true);
  if (!p.ok()) return refuse(p.error);
  // Opened without blocking: opening a FIFO for reading would wait for a
  // writer, and a device is no text file.
  const int fd = OpenRegular(p.host, O_RDONLY);
  return fd >= 0 ? fd : refuse("");
}

int OpenRegularFile(Machine& m, std::string_view dos_path, std::string_view fault) {
  std::string error;
  const int fd = TryOpenRegularFile(m, dos_path, &error);
  if (fd < 0) m.console.Fault(error.empty() ? fault : std::string_view(error), dos_path);
  return fd;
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
