// The DOS file services of dir drives: directories, deletion and the
// attribute bits, mapped onto the host's file system.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/disks/dosdrives.h"
#include "platform/disks/drive_image.h"
#include "platform/pc/text.h"

namespace cv3 {
namespace {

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

std::string DosDirOf(const std::vector<std::string>& parts) {
  std::string dir;
  for (const std::string& part : parts) {
    dir += '\\';
    dir += AsciiUpper(part);
  }
  if (dir.empty()) dir.push_back('\\');
  return dir;
}

}  // namespace

std::optional<std::string> DosDrives::WritablePath(std::string_view dos_path,
                                                   bool must_exist) const {
  const std::optional<Parsed> parsed = Parse(dos_path);
  if (!parsed || parsed->drive->kind != DosDrive::Kind::kDir || parsed->drive->read_only)
    return std::nullopt;
  const DosPath r = Resolve(dos_path, must_exist);
  if (!r.ok()) return std::nullopt;
  return r.host;
}

bool DosDrives::MakeDir(std::string_view dos_path) {
  const std::optional<std::string> host = WritablePath(dos_path, false);
  return host && ::mkdir(host->c_str(), 0777) == 0;
}

bool DosDrives::RemoveDir(std::string_view dos_path) {
  const std::optional<Parsed> parsed = Parse(dos_path);
  // DOS removes neither a drive's root nor its current directory.
  if (!parsed || parsed->parts.empty() || DosDirOf(parsed->parts) == parsed->drive->current_dir)
    return false;
  const std::optional<std::string> host = WritablePath(dos_path, true);
  return host && ::rmdir(host->c_str()) == 0;
}

bool DosDrives::DeleteFile(std::string_view dos_path) {
  const std::optional<std::string> host = WritablePath(dos_path, true);
  struct stat st {};
  if (!host || ::stat(host->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // A read-only file is refused, as DOS refuses it.
  if ((st.st_mode & S_IWUSR) == 0) return false;
  return ::unlink(host->c_str()) == 0;
}

// R: the owner may not write it. H: its name starts with ".". S: never (the
// host has no system files). V: never (a dir drive's label is in the table).
// D: a directory. A: see kArchiveXattr.
std::optional<std::uint8_t> DosDrives::FileAttributes(std::string_view dos_path) const {
  const std::optional<Parsed> parsed = Parse(dos_path);
  if (parsed && parsed->drive->kind == DosDrive::Kind::kImage) {
    // An image's entries carry their own attribute byte; its root is a
    // plain folder.
    FatEntry entry;
    FatFound found = FatFound::kNoPath;
    if (static_cast<const ImageDrive&>(*parsed->drive).Find(parsed->parts, entry, found) !=
            DriveResult::kOk ||
        found != FatFound::kEntry)
      return std::nullopt;
    return static_cast<std::uint8_t>(entry.attribute & 0x3F);
  }
  const DosPath r = Resolve(dos_path, true);
  struct stat st {};
  if (!parsed || !r.ok() || ::stat(r.host.c_str(), &st) != 0) return std::nullopt;
  std::uint8_t attributes = 0;
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  const std::size_t slash = r.host.rfind('/');
  // A drive's root is a plain directory, whatever the host folder's name.
  if (!parsed->parts.empty() && r.host.compare(slash + 1, 1, ".") == 0) attributes |= kAttrHidden;
  if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
  if (Archived(r.host, st)) attributes |= kAttrArchive;
  return attributes;
}

// Hidden-ness is the name's: it is not changed by renaming, so H is left as
// the name has it; S cannot be kept and reads clear.
bool DosDrives::SetFileAttributes(std::string_view dos_path, std::uint8_t attributes) {
  const std::optional<std::string> host = WritablePath(dos_path, true);
  struct stat st {};
  if (!host || ::stat(host->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  const mode_t writable = st.st_mode | S_IWUSR;
  // The extended attribute needs write permission for its owner.
  if (writable != st.st_mode && ::chmod(host->c_str(), writable & 07777) != 0) return false;
  bool ok;
  if (attributes & kAttrArchive) {
    ok = ::removexattr(host->c_str(), kArchiveXattr) == 0 || errno == ENODATA || errno == ENOTSUP;
  } else {
    const std::string text = MtimeText(st);
    ok = ::setxattr(host->c_str(), kArchiveXattr, text.data(), text.size(), 0) == 0;
  }
  const mode_t wanted = (attributes & kAttrReadOnly) ? st.st_mode & ~S_IWUSR : writable;
  // On a failure the file keeps the mode it had.
  const mode_t final_mode = ok ? wanted : st.st_mode;
  ok = ::chmod(host->c_str(), final_mode & 07777) == 0 && ok;
  return ok;
}

}  // namespace cv3
