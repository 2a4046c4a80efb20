// One DOS drive of our PC and the operations that depend on its kind: the
// disk's geometry and free space, its media byte, and reading and writing its
// volume label. Each kind (a host directory, a FAT image) is its own class;
// how a DOS path becomes a host path is decided in one place, DosDrives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

class DriveTable;

class DosDrive {
 public:
  enum class Kind { kDir, kImage };

  DosDrive(char letter, Kind kind, std::string path, bool read_only)
      : letter(letter), kind(kind), path(std::move(path)), read_only(read_only) {}
  virtual ~DosDrive() = default;
  DosDrive(const DosDrive&) = delete;
  DosDrive& operator=(const DosDrive&) = delete;

  // Each call looks at the medium afresh: a diskette may have changed.
  virtual DriveResult Geometry(DiskGeometry& out) const = 0;
  virtual DriveResult MediaByte(std::uint8_t& media) const = 0;
  // The label without its trailing blanks; nullopt when the disk has none.
  virtual DriveResult ReadLabel(std::optional<std::string>& label) const = 0;
  // Replaces, creates or (with an empty text) removes the label. `label` is
  // at most 11 characters; a new label entry gets the time `now`. The drive
  // table keeps the labels of the drive kinds that have no disk of their own.
  virtual DriveResult WriteLabel(std::string_view label, const DateTime& now,
                                 DriveTable& table) = 0;

  const char letter;  // 'A'-'Z'
  const Kind kind;
  const std::string path;  // host directory (kDir), image file or block device (kImage)
  std::string label;       // kDir: the volume label kept in the table
  const bool read_only;    // "ro" in the table: every write is write-protected
  // The drive's current directory in DOS form: "\" or "\CORV310\HELP".
  std::string current_dir = "\\";
};

}  // namespace cv3
