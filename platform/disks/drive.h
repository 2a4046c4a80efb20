// One DOS drive of our PC behind one interface: the disk (geometry, free
// space, media byte, label) and its folders and files. Each kind (a host
// folder, a FAT image) is its own class; DosDrives turns a DOS path into
// the components the drive takes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/clock.h"

namespace cv3 {

// What a drive operation came to: done, refused, a name that is not there,
// or a disk error. One table in services turns it into the DOS code a
// program sees (DosErrorCode in services/util_dos.h).
enum class DriveResult : std::uint8_t {
  kOk,
  kRefused,       // a name the drive does not take, a root directory with no free entry
  kFileNotFound,  // the last component of a path is not there
  kPathNotFound,  // a folder on the way is not there, or is no folder
  kInvalidDrive,  // no drive has that letter
  kNoMoreFiles,   // a search found nothing
  // The disk errors, as the DOS critical errors name them.
  kWriteProtected,
  kNotReady,      // no medium: an image whose file or device is missing
  kUnknownMedia,  // no FAT boot sector
  kWriteFault,
  kReadFault,       // a short read or an I/O error
  kGeneralFailure,  // stays last: the services' table has a row up to it
};

// A volume label the FAT drivers accept: 1 to 11 characters, no leading
// blank, no control character and none of " * + , . / : ; < = > ? [ \ ] |.
// Case is kept as typed; bytes above 127 are code page characters.
inline bool LabelAcceptable(std::string_view label) {
  constexpr std::string_view kRefused = "\"*+,./:;<=>?[\\]|";
  if (label.empty() || label.size() > 11 || label.front() == ' ') return false;
  for (const char c : label) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || kRefused.find(c) != std::string_view::npos) return false;
  }
  return true;
}

// Free disk space in the units of the DOS service, true 64-bit counts.
struct DiskGeometry {
  std::uint32_t bytes_per_sector = 0;
  std::uint32_t sectors_per_cluster = 0;
  std::uint64_t total_clusters = 0;
  std::uint64_t free_clusters = 0;
};

// The DOS attribute bits of a directory entry.
inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;
inline constexpr std::uint8_t kAttrSystem = 0x04;
inline constexpr std::uint8_t kAttrVolumeLabel = 0x08;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;
// The letters of those bits, lowest first, as attribute texts show them.
inline constexpr std::string_view kAttributeLetters = "RHSVDA";

// The six-letter text of an attribute byte: a bit's letter, "_" where it is
// clear.
inline std::string AttributeText(std::uint8_t attribute) {
  std::string text;
  for (std::size_t bit = 0; bit < kAttributeLetters.size(); ++bit)
    text.push_back((attribute >> bit) & 1 ? kAttributeLetters[bit] : '_');
  return text;
}

// One entry of a folder, as the DOS find services give it out.
struct DriveEntry {
  std::string name;            // "README.TXT", "NOEXT", ".", ".."; a label: its text
  std::uint8_t attribute = 0;  // the attribute bits 0-5
  std::uint16_t time = 0;      // the DOS time and date words of the last write
  std::uint16_t date = 0;
  std::uint64_t size = 0;  // bytes; 0 for a folder
};

// The DOS date and time words of a moment (years before 1980 read as 1980,
// after 2107 as 2107; seconds in steps of two).
std::uint16_t DosDate(const DateTime& t);
std::uint16_t DosTime(const DateTime& t);

// A file of a drive open for reading, from its start.
class DriveFile {
 public:
  virtual ~DriveFile() = default;
  // Up to `size` bytes from where the last read ended: how many, 0 at the
  // end, -1 when the medium cannot be read.
  virtual std::int64_t Read(char* data, std::size_t size) = 0;
};

// Components of a path from the drive's root, "." and ".." already applied
// ("\CORV310\HELP" is {"CORV310", "HELP"}, the root none).
using DriveParts = std::span<const std::string>;

// One drive of our PC. Each kind (a host folder, a FAT image) is a class of
// its own that does every operation its way, so no caller asks a drive what
// it is; DosDrives turns DOS paths into components and keeps the current
// directories. Each call looks at the medium afresh: a diskette may have
// changed.
class DosDrive {
 public:
  DosDrive(char letter, std::string path, bool read_only)
      : letter(letter), path(std::move(path)), read_only(read_only) {}
  virtual ~DosDrive() = default;
  DosDrive(const DosDrive&) = delete;
  DosDrive& operator=(const DosDrive&) = delete;

  // ---- The disk
  virtual DriveResult Geometry(DiskGeometry& out) const = 0;
  virtual DriveResult MediaByte(std::uint8_t& media) const = 0;
  // The label without its trailing blanks; nullopt when the disk has none.
  virtual DriveResult ReadLabel(std::optional<std::string>& label) const = 0;
  // Replaces, creates or (with an empty text) removes the label. `label` is
  // at most 11 characters; a new label entry gets the time `now`. A
  // read-only drive refuses a change as write-protected; a removal with no
  // label left to remove succeeds on any drive.
  virtual DriveResult WriteLabel(std::string_view label, const DateTime& now) = 0;
  // Whether the BIOS counts it among the diskette drives (on A: and B:).
  virtual bool Diskette() const = 0;

  // ---- Folders and files
  // Whether the components lead to somewhere: kOk, kFileNotFound (only the
  // last is missing) or kPathNotFound. host takes the host path, where the
  // drive has one (a missing last component's too, a file to be made, unless
  // must_exist); a drive without host paths makes nothing, so its last
  // component must always be there.
  virtual DriveResult Resolve(DriveParts parts, bool must_exist, std::string& host) const = 0;
  // The entry the components lead to; no components: the root, a folder.
  virtual DriveResult Find(DriveParts parts, DriveEntry& entry) const = 0;
  // Whether the components lead to a folder that can become current.
  virtual bool HasFolder(DriveParts parts) const = 0;
  // The entries of a folder in the drive's order: in a root the label's
  // entry (attribute 08h) where there is one, "." and ".." where a folder
  // has them.
  virtual DriveResult ReadFolder(DriveParts parts, std::vector<DriveEntry>& entries) const = 0;
  // A folder's entry as it is now, for a search that gives out the entries
  // it read one at a time; `parts` lead to the entry. The name stays; false
  // when the entry has gone.
  virtual bool Refresh(DriveParts parts, DriveEntry& entry) const = 0;
  // Opens a file for reading: kRefused for a folder or what is no file.
  virtual DriveResult OpenFile(DriveParts parts, std::unique_ptr<DriveFile>& file) const = 0;
  // The DOS file services that write. A drive whose folders are only read
  // refuses them.
  virtual DriveResult MakeDir(DriveParts parts) = 0;
  virtual DriveResult RemoveDir(DriveParts parts) = 0;
  virtual DriveResult DeleteFile(DriveParts parts) = 0;
  // Sets the read-only, hidden, system and archive bits of a file.
  virtual DriveResult SetAttributes(DriveParts parts, std::uint8_t attributes) = 0;

  const char letter;       // 'A'-'Z'
  const std::string path;  // where the table puts it: a host folder, an image file or device
  const bool read_only;    // "ro" in the table: every write is write-protected
  // The drive's current directory in DOS form: "\" or "\CORV310\HELP".
  std::string current_dir = "\\";
};

}  // namespace cv3
