#include "platform/disks/drive_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/disks/fat.h"
#include "platform/disks/hostfile.h"

namespace cv3 {
namespace {

// An open image; closes itself.
class FileIo final : public BlockIo {
 public:
  explicit FileIo(int fd) : fd_(fd) {}
  ~FileIo() override { ::close(fd_); }
  FileIo(const FileIo&) = delete;
  FileIo& operator=(const FileIo&) = delete;

  DriveResult Read(std::uint64_t offset, std::span<std::uint8_t> data) override {
    for (std::size_t done = 0; done < data.size();) {
      const ssize_t n =
          ::pread(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == ENOMEDIUM) return DriveResult::kNotReady;  // a card pulled
      if (n < 0) return errno == EIO ? DriveResult::kReadFault : DriveResult::kGeneralFailure;
      if (n == 0) return DriveResult::kReadFault;  // the image ends early
      done += static_cast<std::size_t>(n);
    }
    return DriveResult::kOk;
  }

  DriveResult Write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    for (std::size_t done = 0; done < data.size();) {
      const ssize_t n =
          ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return WriteError(n < 0 ? errno : ENOSPC);
      done += static_cast<std::size_t>(n);
    }
    return DriveResult::kOk;
  }

  DriveResult Flush() override { return ::fsync(fd_) == 0 ? DriveResult::kOk : WriteError(errno); }

 private:
  static DriveResult WriteError(int err) {
    if (err == EROFS || err == EACCES || err == EPERM) return DriveResult::kWriteProtected;
    if (err == EIO || err == ENOSPC) return DriveResult::kWriteFault;
    return DriveResult::kGeneralFailure;
  }
  int fd_;
};

// Whether a loop device is backed by the file: the kernel may then hold the
// volume mounted, and writing past it would corrupt it.
bool BacksLoopDevice(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec) return false;
  for (std::filesystem::directory_iterator it("/sys/block", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().filename().native().rfind("loop", 0) != 0) continue;
    const std::optional<std::string> backing =
        ReadRegularFile((it->path() / "loop" / "backing_file").native());
    if (backing && std::string_view(*backing).substr(0, backing->find('\n')) == real.native())
      return true;
  }
  return false;
}

DriveResult OpenError(int err, bool write) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
    case EISDIR:
      return DriveResult::kNotReady;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:  // a block device held by the kernel (mounted)
      return write ? DriveResult::kWriteProtected : DriveResult::kGeneralFailure;
    case EIO:
      return DriveResult::kReadFault;
    default:
      return DriveResult::kGeneralFailure;
  }
}

// Opens the image without blocking; only a regular file or a block device
// will do (a FIFO or a terminal in its place is no disk).
DriveResult Open(const std::string& path, bool write, std::optional<FileIo>& io) {
  const int fd =
      ::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return OpenError(errno, write);
  io.emplace(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return DriveResult::kGeneralFailure;
  if (S_ISREG(st.st_mode)) {
    // A read-only image is a write-protected diskette, also for root, whom
    // the permission bits do not stop.
    if (write && ((st.st_mode & 0222) == 0 || BacksLoopDevice(path) || DiskMounted(path)))
      return DriveResult::kWriteProtected;
    return DriveResult::kOk;
  }
  if (!S_ISBLK(st.st_mode)) return DriveResult::kNotReady;
  if (write) {
    if (DiskMounted(path)) return DriveResult::kWriteProtected;
    // O_EXCL on a block device fails while the kernel holds it (mounted, or
    // under a device mapper), which the mount table may not show.
    const int excl = ::open(path.c_str(), O_RDONLY | O_EXCL | O_NONBLOCK | O_CLOEXEC);
    if (excl < 0) return errno == EBUSY ? DriveResult::kWriteProtected : OpenError(errno, write);
    ::close(excl);
  }
  return DriveResult::kOk;
}

DriveResult OpenVolume(const std::string& path, std::optional<FileIo>& io, FatVolume& v) {
  if (const DriveResult e = Open(path, false, io); e != DriveResult::kOk) return e;
  return ReadFatVolume(*io, v);
}

}  // namespace

namespace {

// A mount table field with its blanks, tabs, newlines and backslashes
// escaped as \ooo.
std::string Unescape(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() &&
        std::isdigit(static_cast<unsigned char>(field[i + 1])) &&
        std::isdigit(static_cast<unsigned char>(field[i + 2])) &&
        std::isdigit(static_cast<unsigned char>(field[i + 3]))) {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

// Whether st is the disk: the same block device, or the same file.
bool SameDisk(const struct stat& a, const struct stat& disk) {
  if (S_ISBLK(disk.st_mode)) return S_ISBLK(a.st_mode) && a.st_rdev == disk.st_rdev;
  return S_ISREG(a.st_mode) && a.st_dev == disk.st_dev && a.st_ino == disk.st_ino;
}

// Whether a FUSE server holds the disk open: a process with both /dev/fuse
// and the disk among its open files. fusefat, for one, names its mounts
// after itself, so neither the mount's source nor its device number leads to
// the disk it serves. Only the processes this user may look into are seen,
// which covers the mounts the user made.
bool FuseServerHolds(const struct stat& disk) {
  struct stat fuse {};
  if (::stat("/dev/fuse", &fuse) != 0) return false;
  std::error_code ec;
  for (std::filesystem::directory_iterator proc("/proc", ec), end; !ec && proc != end;
       proc.increment(ec)) {
    const std::string pid = proc->path().filename().native();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    bool has_fuse = false, has_disk = false;
    std::error_code fd_ec;
    for (std::filesystem::directory_iterator fd(proc->path() / "fd", fd_ec), fd_end;
         !fd_ec && fd != fd_end; fd.increment(fd_ec)) {
      struct stat st {};
      if (::stat(fd->path().c_str(), &st) != 0) continue;
      has_fuse |= S_ISCHR(st.st_mode) && st.st_rdev == fuse.st_rdev;
      has_disk |= SameDisk(st, disk);
    }
    if (has_fuse && has_disk) return true;
  }
  return false;
}

}  // namespace

bool DiskMounted(const std::string& path) {
  struct stat disk {};
  if (::stat(path.c_str(), &disk) != 0) return false;
  const std::string wanted =
      std::to_string(major(disk.st_rdev)) + ":" + std::to_string(minor(disk.st_rdev));
  const std::optional<std::string> info = ReadRegularFile("/proc/self/mountinfo");
  if (!info) {
    // Without mountinfo, the mounts' sources are compared.
    const std::optional<std::string> mounts = ReadRegularFile("/proc/mounts");
    if (!mounts) return true;  // no way to tell: never write a disk that might be mounted
    std::istringstream in(*mounts);
    std::string line, source;
    while (std::getline(in, line)) {
      struct stat st {};
      if (std::istringstream(line) >> source && source.starts_with('/') &&
          ::stat(Unescape(source).c_str(), &st) == 0 && SameDisk(st, disk))
        return true;
    }
    return false;
  }
  // "id parent major:minor root point options [optional...] - type source super"
  std::istringstream in(*info);
  std::string line;
  bool fuse = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, device;
    if (!(fields >> id >> parent >> device)) continue;
    if (S_ISBLK(disk.st_mode) && device == wanted) return true;
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::string type, source;
    std::istringstream(line.substr(dash + 3)) >> type >> source;
    fuse |= type == "fuse" || type.rfind("fuse.", 0) == 0 || type == "fuseblk";
    // The source resolved (a symlink to the disk is the disk): a FUSE mount
    // has a device number of its own. Sources that are no path ("tmpfs",
    // "host:/export") are not looked up.
    struct stat st {};
    if (source.starts_with('/') && ::stat(Unescape(source).c_str(), &st) == 0 && SameDisk(st, disk))
      return true;
  }
  return fuse && FuseServerHolds(disk);
}

DriveResult ImageDrive::Geometry(DiskGeometry& out) const {
  out = {};
  std::optional<FileIo> io;
  FatVolume v;
  if (const DriveResult e = OpenVolume(path, io, v); e != DriveResult::kOk) return e;
  std::uint64_t free_clusters = 0;
  if (const DriveResult e = CountFreeClusters(*io, v, free_clusters); e != DriveResult::kOk)
    return e;
  out.bytes_per_sector = v.bytes_per_sector;
  out.sectors_per_cluster = v.sectors_per_cluster;
  out.total_clusters = v.cluster_count;
  out.free_clusters = free_clusters;
  return DriveResult::kOk;
}

DriveResult ImageDrive::MediaByte(std::uint8_t& media) const {
  media = 0;
  std::optional<FileIo> io;
  FatVolume v;
  if (const DriveResult e = OpenVolume(path, io, v); e != DriveResult::kOk) return e;
  media = v.media;
  return DriveResult::kOk;
}

DriveResult ImageDrive::ReadLabel(std::optional<std::string>& out) const {
  out.reset();
  std::optional<FileIo> io;
  FatVolume v;
  if (const DriveResult e = OpenVolume(path, io, v); e != DriveResult::kOk) return e;
  std::optional<std::string> name;
  if (const DriveResult e = ReadFatLabel(*io, v, name); e != DriveResult::kOk) return e;
  if (name) {
    while (!name->empty() && name->back() == ' ') name->pop_back();
    out = std::move(name);
  }
  return DriveResult::kOk;
}

namespace {

// Whether no copy of a label is left on the disk to remove, read without
// writing.
bool NothingToRemove(const std::string& path) {
  std::optional<FileIo> io;
  FatVolume v;
  bool changes = true;
  return OpenVolume(path, io, v) == DriveResult::kOk &&
         FatLabelChanges(*io, v, "", changes) == DriveResult::kOk && !changes;
}

}  // namespace

DriveResult ImageDrive::WriteLabel(std::string_view label, const DateTime& now) {
  // Nothing is opened for a name that would be refused anyway.
  if (!label.empty() && !FatLabelAcceptable(label)) return DriveResult::kRefused;
  std::optional<FileIo> io;
  const DriveResult open = read_only ? DriveResult::kWriteProtected : Open(path, true, io);
  // A write-protected disk with no copy of a label left has nothing to
  // remove, and the removal succeeds as it would on a writable one.
  if (open == DriveResult::kWriteProtected && label.empty() && NothingToRemove(path))
    return DriveResult::kOk;
  if (open != DriveResult::kOk) return open;
  FatVolume v;
  if (const DriveResult e = ReadFatVolume(*io, v); e != DriveResult::kOk) return e;
  return WriteFatLabel(*io, v, label, now);
}

namespace {

// Opens the volume and walks the path on that one opening, so that what is
// read next comes from the same disk as the entry found. A disk that cannot
// be read holds no path.
DriveResult OpenAndFind(const std::string& path, DriveParts parts, std::optional<FileIo>& io,
                        FatVolume& v, FatEntry& entry) {
  FatFound found = FatFound::kNoPath;
  if (OpenVolume(path, io, v) != DriveResult::kOk ||
      FindFatEntry(*io, v, parts, entry, found) != DriveResult::kOk)
    return DriveResult::kPathNotFound;
  switch (found) {
    case FatFound::kEntry:
      return DriveResult::kOk;
    case FatFound::kLastMissing:
      return DriveResult::kFileNotFound;
    case FatFound::kNoPath:
      break;
  }
  return DriveResult::kPathNotFound;
}

DriveEntry EntryOf(FatEntry&& e) {
  return DriveEntry{std::move(e.name), e.attribute, e.time, e.date, e.size};
}

bool IsFolder(const FatEntry& e) { return (e.attribute & kAttrDirectory) != 0; }

// A file read whole.
class BytesFile final : public DriveFile {
 public:
  explicit BytesFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::int64_t Read(char* data, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size() - at_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, data);
    at_ += n;
    return static_cast<std::int64_t>(n);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace

DriveResult ImageDrive::Resolve(DriveParts parts, bool, std::string& host) const {
  host.clear();
  std::optional<FileIo> io;
  FatVolume v;
  FatEntry entry;
  return OpenAndFind(path, parts, io, v, entry);
}

DriveResult ImageDrive::Find(DriveParts parts, DriveEntry& out) const {
  out = {};
  std::optional<FileIo> io;
  FatVolume v;
  FatEntry entry;
  const DriveResult r = OpenAndFind(path, parts, io, v, entry);
  if (r == DriveResult::kOk) out = EntryOf(std::move(entry));
  return r;
}

bool ImageDrive::HasFolder(DriveParts parts) const {
  DriveEntry entry;
  return parts.empty() ||
         (Find(parts, entry) == DriveResult::kOk && (entry.attribute & kAttrDirectory) != 0);
}

DriveResult ImageDrive::ReadFolder(DriveParts parts, std::vector<DriveEntry>& entries) const {
  entries.clear();
  std::optional<FileIo> io;
  FatVolume v;
  FatEntry folder;
  if (const DriveResult r = OpenAndFind(path, parts, io, v, folder); r != DriveResult::kOk)
    return r;
  if (!IsFolder(folder)) return DriveResult::kPathNotFound;
  std::vector<FatEntry> read;
  if (const DriveResult r = ReadFatFolder(*io, v, folder.cluster, read); r != DriveResult::kOk)
    return r;
  entries.reserve(read.size());
  for (FatEntry& e : read) entries.push_back(EntryOf(std::move(e)));
  return DriveResult::kOk;
}

bool ImageDrive::Refresh(DriveParts, DriveEntry&) const { return true; }

DriveResult ImageDrive::OpenFile(DriveParts parts, std::unique_ptr<DriveFile>& file) const {
  file.reset();
  std::optional<FileIo> io;
  FatVolume v;
  FatEntry entry;
  if (const DriveResult r = OpenAndFind(path, parts, io, v, entry); r != DriveResult::kOk) return r;
  if (IsFolder(entry)) return DriveResult::kRefused;
  std::vector<std::uint8_t> bytes;
  if (const DriveResult r = ReadFatFile(*io, v, entry, kFileLimit, bytes); r != DriveResult::kOk)
    return r;
  file = std::make_unique<BytesFile>(std::move(bytes));
  return DriveResult::kOk;
}

DriveResult ImageDrive::MakeDir(DriveParts) { return DriveResult::kRefused; }
DriveResult ImageDrive::RemoveDir(DriveParts) { return DriveResult::kRefused; }
DriveResult ImageDrive::DeleteFile(DriveParts) { return DriveResult::kRefused; }
DriveResult ImageDrive::SetAttributes(DriveParts, std::uint8_t) { return DriveResult::kRefused; }

}  // namespace cv3
