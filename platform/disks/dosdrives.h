// The DOS drives of our PC: a table that maps drive letters to drives of
// their kind (host directories, FAT images), the current drive and a current
// directory per drive, and the one place where a DOS path becomes a host
// path.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disks/drive.h"
#include "platform/disks/drivetable.h"
#include "platform/disks/fat.h"
#include "platform/pc/clock.h"

namespace cv3 {

// A resolved DOS path: the host path, or the DOS error text.
struct DosPath {
  std::string host;
  std::string error;  // "Path not found", "File not found"; empty when ok
  bool ok() const { return error.empty(); }
};

inline constexpr std::string_view kPathNotFound = "Path not found";
inline constexpr std::string_view kFileNotFound = "File not found";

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

// The drives in letter order, each seen as a DosDrive.
class DriveList {
 public:
  using Items = std::vector<std::unique_ptr<DosDrive>>;
  class Iterator {
   public:
    explicit Iterator(Items::const_iterator it) : it_(it) {}
    const DosDrive& operator*() const { return **it_; }
    const DosDrive* operator->() const { return it_->get(); }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator==(const Iterator& other) const = default;

   private:
    Items::const_iterator it_;
  };
  explicit DriveList(const Items& items) : items_(items) {}
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const DosDrive& operator[](std::size_t i) const { return *items_[i]; }
  Iterator begin() const { return Iterator(items_.begin()); }
  Iterator end() const { return Iterator(items_.end()); }

 private:
  const Items& items_;
};

class DosDrives {
 public:
  // The table is the file drives_file names, else <root>/drives.cfg. Without
  // a table, C: is the suite root, D: the user's home (none when home is
  // empty) and S: the install folder of an installed suite, read-only (none
  // when install is empty).
  DosDrives(std::string root, std::string drives_file, std::string home, std::string install = {});

  // Resolves a DOS path ("C:\corv310\help\rio.txt", "help/rio.txt",
  // "D:notes") to a host path inside its drive's root. With must_exist the
  // last component must exist; without, it may be missing (a file to be
  // created), but the directory holding it must exist. On an image drive the
  // path is looked up in the disk's FAT and has no host path (host stays
  // empty); nothing is made there, so its last component must always exist,
  // and a disk that cannot be read holds no path.
  DosPath Resolve(std::string_view dos_path, bool must_exist) const;

  // The drive a DOS path is on (its letter, else the current drive), or
  // nullptr.
  const DosDrive* DriveOf(std::string_view dos_path) const;

  // The entries of a folder of an image drive in the disk's order, read
  // through its FAT, and whether it is the drive's root; false when the path
  // names no folder of an image drive or the disk cannot be read.
  bool ReadImageFolder(std::string_view dos_path, std::vector<FatEntry>& entries, bool& root) const;
  // What reading a file of an image drive came to: error is the text Resolve
  // gives for a name that is not there (empty when it is), and read says
  // that it is a file and its first `limit` bytes (or all) were read; a
  // folder, a path on another kind of drive and a disk fault read nothing.
  struct ImageFileRead {
    std::string error;
    bool read = false;
  };
  ImageFileRead ReadImageFile(std::string_view dos_path, std::uint64_t limit,
                              std::vector<std::uint8_t>& bytes) const;

  // The drive of a letter in either case, or nullptr. Its kind says whether
  // it is an image (a diskette drive on A: and B:).
  const DosDrive* Drive(char letter) const;
  DriveList drives() const { return DriveList(drives_); }
  // The table file that was read; empty when the default table is in use.
  std::string table_file() const { return table_.in_use() ? table_.file() : std::string(); }
  // The number of the table's first line that is neither a drive, a blank
  // line nor a comment; 0 when every line reads.
  std::size_t first_bad_line() const { return first_bad_line_; }

  // The current drive's letter, upper case.
  char CurrentDrive() const { return current_; }
  // Makes the drive current; false (and the current drive stays) when the
  // letter names no drive.
  bool SelectDrive(char letter);
  // The drive's current directory ("\..."), empty for a letter with no drive.
  std::string CurrentDir(char letter) const;
  // Changes the current directory of the path's drive (not the current
  // drive, as DOS does); false when the path names no directory. An image's
  // folders are looked up in its FAT; its root is there whatever the disk
  // holds, as the label services need it.
  bool ChangeDir(std::string_view dos_path);

  // Replaces, creates or (empty text) removes a drive's volume label, as its
  // kind keeps it: kOk, kRefused, kInvalidDrive or a disk error (a read-only
  // drive is write-protected).
  DriveResult SetLabel(char letter, std::string_view label, const DateTime& now);

  // The DOS file services on dir drives; on image drives and for paths that
  // do not resolve they fail. Writes on a read-only drive fail.
  bool MakeDir(std::string_view dos_path);
  bool RemoveDir(std::string_view dos_path);
  bool DeleteFile(std::string_view dos_path);
  // The attribute bits of a file or directory (see dosdrives_files.cpp for
  // what each is on the host), or nullopt when it is not found.
  std::optional<std::uint8_t> FileAttributes(std::string_view dos_path) const;
  // Sets the read-only, hidden, system and archive bits; false when the
  // name is not found, is a directory, or a bit cannot be kept.
  bool SetFileAttributes(std::string_view dos_path, std::uint8_t attributes);

 private:
  // A path taken apart: its drive and its components from the drive root,
  // with "." and ".." already applied.
  struct Parsed {
    DosDrive* drive = nullptr;
    std::vector<std::string> parts;
  };
  std::optional<Parsed> Parse(std::string_view dos_path) const;
  DosDrive* MutableDrive(char letter) const;
  void ReadTable(const std::string& file, std::string_view text);
  // The resolved host path of a DOS path on a writable dir drive.
  std::optional<std::string> WritablePath(std::string_view dos_path, bool must_exist) const;

  std::vector<std::unique_ptr<DosDrive>> drives_;
  DriveTable table_;
  char current_ = 'C';
  std::size_t first_bad_line_ = 0;
};

}  // namespace cv3
