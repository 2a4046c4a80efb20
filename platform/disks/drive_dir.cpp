#include "platform/disks/drive_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "platform/disks/dosname.h"
#include "platform/disks/drivetable.h"
#include "platform/disks/hostfile.h"
#include "platform/pc/text.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;

std::string Join(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out.push_back('/');
  out += name;
  return out;
}

bool Inside(const fs::path& real, const fs::path& root_real) {
  const std::string& r = real.native();
  const std::string& root = root_real.native();
  if (r == root || root == "/") return true;
  return r.size() > root.size() && r.compare(0, root.size(), root) == 0 && r[root.size()] == '/';
}

std::optional<fs::path> RealPath(const std::string& path) {
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  if (ec) return std::nullopt;
  return real;
}

bool IsDirectory(const std::string& host) {
  std::error_code ec;
  return fs::is_directory(host, ec);
}

// The archive bit has no host counterpart, so it is kept in a user extended
// attribute. Clearing it stores the file's modification time: a later write
// sets the bit again, as DOS sets it on every write. A file without the
// attribute (or on a file system without extended attributes) is archived,
// as every new file is on DOS; a directory is not, unless the bit was set.
constexpr const char* kArchiveXattr = "user.cv3.archive";

std::string MtimeText(const struct stat& st) {
  char text[64];
  std::snprintf(text, sizeof text, "0 %lld.%09ld", static_cast<long long>(st.st_mtim.tv_sec),
                static_cast<long>(st.st_mtim.tv_nsec));
  return text;
}

bool Archived(const std::string& host, const struct stat& st) {
  char value[64];
  const ssize_t n = ::getxattr(host.c_str(), kArchiveXattr, value, sizeof value);
  const bool dir = S_ISDIR(st.st_mode);
  if (n <= 0) return !dir;
  const std::string_view text(value, static_cast<std::size_t>(n));
  if (text == "1") return true;
  return dir ? false : text != MtimeText(st);
}

// The time of a host entry in local time; the earliest DOS time when the
// host cannot say.
DateTime LocalTime(std::time_t t) {
  std::tm tm{};
  if (::localtime_r(&t, &tm) == nullptr) return DateTime{};
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void StampEntry(DriveEntry& entry, const struct stat& st) {
  const DateTime when = LocalTime(st.st_mtime);
  entry.time = DosTime(when);
  entry.date = DosDate(when);
}

// An open host file; closes itself.
class HostFile final : public DriveFile {
 public:
  explicit HostFile(int fd) : fd_(fd) {}
  ~HostFile() override { ::close(fd_); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  std::int64_t Read(char* data, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }

 private:
  int fd_;
};

// The attributes, time and size of the host entry at host, named host_name
// in its folder (empty for a drive's root); false when it is gone.
bool HostEntry(const std::string& host, std::string_view host_name, DriveEntry& entry) {
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return false;
  entry.attribute = 0;
  if ((st.st_mode & S_IWUSR) == 0) entry.attribute |= kAttrReadOnly;
  if (!host_name.empty() && host_name.front() == '.') entry.attribute |= kAttrHidden;
  if (S_ISDIR(st.st_mode)) entry.attribute |= kAttrDirectory;
  if (Archived(host, st)) entry.attribute |= kAttrArchive;
  StampEntry(entry, st);
  entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
  return true;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

DirDrive::DirDrive(char letter, std::string path, std::string label, bool read_only,
                   std::shared_ptr<DriveTable> table)
    : DosDrive(letter, WithoutTrailingSlashes(std::move(path)), read_only),
      label_(std::move(label)),
      table_(std::move(table)) {}

DriveResult DirDrive::Geometry(DiskGeometry& out) const {
  out = {};
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return DriveResult::kNotReady;
  const std::uint64_t fragment = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
  // A file system with fragments below 512 bytes is counted in its own unit,
  // so no figure comes out 0.
  out.bytes_per_sector = fragment >= 512 ? 512 : static_cast<std::uint32_t>(fragment);
  out.sectors_per_cluster = fragment >= 512 ? static_cast<std::uint32_t>(fragment / 512) : 1;
  out.total_clusters = st.f_blocks;
  out.free_clusters = st.f_bavail;
  return DriveResult::kOk;
}

DriveResult DirDrive::MediaByte(std::uint8_t& media) const {
  media = 0xF8;
  return DriveResult::kOk;
}

DriveResult DirDrive::ReadLabel(std::optional<std::string>& out) const {
  // A hand-written label longer than a disk's 11 characters reads as the
  // disk would hold it.
  const std::string_view text = Trim(std::string_view(label_).substr(0, 11), " ");
  if (text.empty()) {
    out.reset();
  } else {
    out = std::string(text);
  }
  return DriveResult::kOk;
}

DriveResult DirDrive::WriteLabel(std::string_view new_label, const DateTime&) {
  // An all-blank label is refused as a FAT disk refuses it (a leading
  // blank), not taken for a removal.
  if (!new_label.empty() && new_label.find_first_not_of(' ') == std::string_view::npos)
    return DriveResult::kRefused;
  std::optional<std::string> current;
  ReadLabel(current);
  if (new_label.empty() && !current) return DriveResult::kOk;  // nothing to remove
  if (read_only) return DriveResult::kWriteProtected;
  // Trailing blanks are the padding of the 11 characters, not the label.
  while (!new_label.empty() && new_label.back() == ' ') new_label.remove_suffix(1);
  // The same names as on a FAT disk, so a label reads the same on every drive.
  if (!new_label.empty() && !LabelAcceptable(new_label)) return DriveResult::kRefused;
  const DriveResult r = table_->StoreLabel(letter, new_label);
  if (r == DriveResult::kOk) label_ = std::string(new_label);
  return r;
}

const DirDrive::Listing& DirDrive::List(const std::string& dir) const {
  static const Listing kNone;
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return kNone;
  // A folder whose change time stands has the same names and permissions: it
  // moves with every entry made, removed or renamed in it, and with a chmod.
  // One changed in the last two seconds is read afresh, as a file system may
  // keep its times coarser than the changes come.
  const auto it = listings_.find(dir);
  if (it != listings_.end() && it->second.ctime_sec == st.st_ctim.tv_sec &&
      it->second.ctime_nsec == st.st_ctim.tv_nsec && std::time(nullptr) - st.st_ctim.tv_sec > 2)
    return it->second;
  if (it == listings_.end() && listings_.size() >= kListings) listings_.clear();
  Listing& l = listings_[dir];
  l = Listing{};
  l.ctime_sec = st.st_ctim.tv_sec;
  l.ctime_nsec = st.st_ctim.tv_nsec;
  std::error_code ec;
  fs::directory_iterator entry(dir, ec);
  l.readable = !ec;
  for (const fs::directory_iterator end; !ec && entry != end; entry.increment(ec))
    l.hosts.push_back(entry->path().filename().native());
  // Byte order: a host folder has no order of its own worth keeping.
  std::sort(l.hosts.begin(), l.hosts.end());
  l.dos = DosNamesOf(l.hosts);
  for (std::size_t i = 0; i < l.hosts.size(); ++i) {
    if (!l.dos[i].empty()) l.by_dos.emplace(l.dos[i], i);
  }
  return l;
}

std::optional<std::size_t> DirDrive::Match(const Listing& l, const std::string& name) const {
  // The DOS name first: "MAKEFILE" is the host's Makefile, not makefile,
  // whose DOS name is MAKEFI~1.
  if (const auto it = l.by_dos.find(AsciiUpper(name)); it != l.by_dos.end()) return it->second;
  // A host name as it stands, then in another case (the first in byte
  // order), for paths written with the long names.
  if (const auto it = std::lower_bound(l.hosts.begin(), l.hosts.end(), name);
      it != l.hosts.end() && *it == name)
    return static_cast<std::size_t>(it - l.hosts.begin());
  for (std::size_t i = 0; i < l.hosts.size(); ++i) {
    if (SameIgnoringCase(l.hosts[i], name)) return i;
  }
  return std::nullopt;
}

DriveResult DirDrive::Resolve(DriveParts parts, bool must_exist, std::string& host) const {
  std::string dos_name;
  return Walk(parts, must_exist, host, dos_name);
}

DriveResult DirDrive::Walk(DriveParts parts, bool must_exist, std::string& host,
                           std::string& dos_name) const {
  host.clear();
  dos_name.clear();
  const std::optional<fs::path> root_real = RealPath(path);
  if (!root_real || !IsDirectory(root_real->native())) return DriveResult::kPathNotFound;
  std::string at = path;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // Where the path is refused, it is as if the entry were not there.
    const DriveResult missing =
        last && must_exist ? DriveResult::kFileNotFound : DriveResult::kPathNotFound;
    const Listing& listing = List(at);
    const std::optional<std::size_t> found = Match(listing, parts[i]);
    if (!found) {
      if (!last || must_exist) return missing;
      host = Join(at, parts[i]);  // a file yet to be made
      dos_name = AsciiUpper(parts[i]);
      return DriveResult::kOk;
    }
    dos_name = listing.dos[*found];
    at = Join(at, listing.hosts[*found]);
    // A link that leads out of the drive (or nowhere) is refused; checked at
    // every step, so no directory outside the drive is ever looked into.
    const std::optional<fs::path> real = RealPath(at);
    if (!real || !Inside(*real, *root_real)) return last ? missing : DriveResult::kPathNotFound;
    if (!last && !IsDirectory(real->native())) return DriveResult::kPathNotFound;
  }
  host = std::move(at);
  return DriveResult::kOk;
}

DriveResult DirDrive::Find(DriveParts parts, DriveEntry& entry) const {
  entry = {};
  std::string host, dos_name;
  if (const DriveResult r = Walk(parts, true, host, dos_name); r != DriveResult::kOk) return r;
  // A drive's root is a plain directory, whatever the host folder's name.
  const std::string host_name = parts.empty() ? std::string() : host.substr(host.rfind('/') + 1);
  if (!HostEntry(host, host_name, entry)) return DriveResult::kFileNotFound;
  entry.name = std::move(dos_name);
  return DriveResult::kOk;
}

bool DirDrive::HasFolder(DriveParts parts) const {
  std::string host;
  return Resolve(parts, true, host) == DriveResult::kOk && IsDirectory(host);
}

DriveResult DirDrive::ReadFolder(DriveParts parts, std::vector<DriveEntry>& entries) const {
  entries.clear();
  std::string host;
  if (const DriveResult r = Resolve(parts, true, host); r != DriveResult::kOk) return r;
  if (!IsDirectory(host)) return DriveResult::kPathNotFound;
  // A folder the host will not list (no read permission) is refused, not
  // given out as empty.
  if (!List(host).readable) return DriveResult::kRefused;
  std::optional<std::string> label;
  if (parts.empty() && ReadLabel(label) == DriveResult::kOk && label) {
    DriveEntry e;
    e.name = *label;
    e.attribute = kAttrVolumeLabel;
    // The label is as old as the root folder's last change.
    struct stat st {};
    const DateTime when = LocalTime(::stat(host.c_str(), &st) == 0 ? st.st_mtime : 0);
    e.time = DosTime(when);
    e.date = DosDate(when);
    entries.push_back(std::move(e));
  }
  if (!parts.empty()) {
    for (const char* dots : {".", ".."}) {
      DriveEntry e;
      e.name = dots;
      if (Refresh(dots[1] ? parts.first(parts.size() - 1) : parts, e)) entries.push_back(e);
    }
  }
  // Each host name under its DOS name, read in one listing of the folder;
  // a name that leads out of the drive is not there.
  const std::optional<fs::path> root_real = RealPath(path);
  const Listing& listing = List(host);
  for (std::size_t i = 0; i < listing.hosts.size(); ++i) {
    if (listing.dos[i].empty()) continue;
    const std::string at = Join(host, listing.hosts[i]);
    const std::optional<fs::path> real = RealPath(at);
    if (!root_real || !real || !Inside(*real, *root_real)) continue;
    DriveEntry e;
    if (!HostEntry(at, listing.hosts[i], e)) continue;
    e.name = listing.dos[i];
    entries.push_back(std::move(e));
  }
  return DriveResult::kOk;
}

bool DirDrive::Refresh(DriveParts parts, DriveEntry& entry) const {
  DriveEntry now;
  if (Find(parts, now) != DriveResult::kOk) return false;
  now.name = std::move(entry.name);
  entry = std::move(now);
  return true;
}

DriveResult DirDrive::OpenFile(DriveParts parts, std::unique_ptr<DriveFile>& file) const {
  file.reset();
  std::string host;
  if (const DriveResult r = Resolve(parts, true, host); r != DriveResult::kOk) return r;
  const int fd = OpenRegular(host, O_RDONLY);
  if (fd < 0) return DriveResult::kRefused;
  file = std::make_unique<HostFile>(fd);
  return DriveResult::kOk;
}

DriveResult DirDrive::WritablePath(DriveParts parts, bool must_exist, std::string& host) const {
  if (read_only) return DriveResult::kWriteProtected;
  return Resolve(parts, must_exist, host);
}

DriveResult DirDrive::MakeDir(DriveParts parts) {
  std::string host;
  if (const DriveResult r = WritablePath(parts, false, host); r != DriveResult::kOk) return r;
  return ::mkdir(host.c_str(), 0777) == 0 ? DriveResult::kOk : DriveResult::kRefused;
}

DriveResult DirDrive::RemoveDir(DriveParts parts) {
  std::string host;
  if (const DriveResult r = WritablePath(parts, true, host); r != DriveResult::kOk) return r;
  return ::rmdir(host.c_str()) == 0 ? DriveResult::kOk : DriveResult::kRefused;
}

DriveResult DirDrive::DeleteFile(DriveParts parts) {
  std::string host;
  if (const DriveResult r = WritablePath(parts, true, host); r != DriveResult::kOk) return r;
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0)
    return DriveResult::kRefused;
  return ::unlink(host.c_str()) == 0 ? DriveResult::kOk : DriveResult::kRefused;
}

DriveResult DirDrive::SetAttributes(DriveParts parts, std::uint8_t attributes) {
  std::string host;
  if (const DriveResult r = WritablePath(parts, true, host); r != DriveResult::kOk) return r;
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return DriveResult::kRefused;
  // The host keeps no system bit, and hidden-ness is the name's (a leading
  // dot): a wish the file cannot keep is refused before anything changes,
  // not reported as done.
  const bool dot_name = host[host.rfind('/') + 1] == '.';
  if ((attributes & kAttrSystem) || ((attributes & kAttrHidden) != 0) != dot_name)
    return DriveResult::kRefused;
  const mode_t writable = st.st_mode | S_IWUSR;
  // The extended attribute needs write permission for its owner.
  if (writable != st.st_mode && ::chmod(host.c_str(), writable & 07777) != 0)
    return DriveResult::kRefused;
  bool ok;
  if (attributes & kAttrArchive) {
    ok = ::removexattr(host.c_str(), kArchiveXattr) == 0 || errno == ENODATA || errno == ENOTSUP;
  } else {
    const std::string text = MtimeText(st);
    ok = ::setxattr(host.c_str(), kArchiveXattr, text.data(), text.size(), 0) == 0;
  }
  const mode_t wanted = (attributes & kAttrReadOnly) ? st.st_mode & ~S_IWUSR : writable;
  // On a failure the file keeps the mode it had.
  const mode_t final_mode = ok ? wanted : st.st_mode;
  ok = ::chmod(host.c_str(), final_mode & 07777) == 0 && ok;
  return ok ? DriveResult::kOk : DriveResult::kRefused;
}

}  // namespace cv3
