// The DOS drives of our PC: a table that maps drive letters to drives of
// their kind (host folders, FAT images), the current drive and a current
// directory per drive. A DOS path is taken apart here, in one place, into a
// drive and the components its operations take.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disks/drive.h"
#include "platform/pc/clock.h"

namespace cv3 {

class DriveTable;

// A resolved DOS path: the host path, or the DOS error text.
struct DosPath {
  std::string host;
  std::string error;  // "Path not found", "File not found"; empty when ok
  bool ok() const { return error.empty(); }
};

inline constexpr std::string_view kPathNotFound = "Path not found";
inline constexpr std::string_view kFileNotFound = "File not found";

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
  // when install is empty). An installed suite's S: is always the running
  // installation: a table line for S: is passed over (install_line names
  // it), and the table a first label writes holds only the user's drives.
  DosDrives(std::string root, std::string drives_file, std::string home, std::string install = {});

  // Resolves a DOS path ("C:\corv310\help\rio.txt", "help/rio.txt",
  // "D:notes") inside its drive's root: the host path where the drive has
  // one (see DosDrive::Resolve). With must_exist the last component must
  // exist; without, it may be missing (a file to be created), but the
  // folder holding it must exist.
  DosPath Resolve(std::string_view dos_path, bool must_exist) const;

  // The full form of a DOS path, as DOS's true-name service gives it: the
  // drive letter and the path from the root, "." and ".." applied and each
  // component as the drive lists it ("help/../help" on C: in \CORV310 is
  // "C:\CORV310\HELP"); nullopt for a path that names no drive or leads to
  // nothing there.
  std::optional<std::string> FullPath(std::string_view dos_path) const;

  // The drive a DOS path is on (its letter, else the current drive), or
  // nullptr.
  const DosDrive* DriveOf(std::string_view dos_path) const;

  // The drive operations on a DOS path: kPathNotFound for a path that names
  // no drive.
  DriveResult Find(std::string_view dos_path, DriveEntry& entry) const;
  // root: whether the folder is its drive's root.
  DriveResult ReadFolder(std::string_view dos_path, std::vector<DriveEntry>& entries,
                         bool& root) const;
  bool Refresh(std::string_view dos_path, DriveEntry& entry) const;
  DriveResult OpenFile(std::string_view dos_path, std::unique_ptr<DriveFile>& file) const;

  // The drive of a letter in either case, or nullptr.
  const DosDrive* Drive(char letter) const;
  DriveList drives() const { return DriveList(drives_); }
  // The table file that was read; empty when the default table is in use.
  std::string table_file() const;
  // The number of the table's first line that is neither a drive, a blank
  // line nor a comment; 0 when every line reads.
  std::size_t first_bad_line() const { return first_bad_line_; }
  // The table line for S: an installed suite passed over ("FILE, line N: S:
  // dir PATH"), escaped for standard error; empty when there was none.
  const std::string& install_line() const { return install_line_; }
  // Where a drive that comes from the table is written ("FILE, line N: C:
  // dir PATH"), escaped for standard error; empty for a drive of the
  // default table or of the installation.
  std::string TableLineOf(char letter) const;

  // The current drive's letter, upper case.
  char CurrentDrive() const { return current_; }
  // Makes the drive current; false (and the current drive stays) when the
  // letter names no drive.
  bool SelectDrive(char letter);
  // The drive's current directory ("\..."), empty for a letter with no drive.
  std::string CurrentDir(char letter) const;
  // Changes the current directory of the path's drive (not the current
  // drive, as DOS does); false when the path names no folder (see
  // DosDrive::HasFolder).
  bool ChangeDir(std::string_view dos_path);

  // Replaces, creates or (empty text) removes a drive's volume label, as its
  // kind keeps it: kOk, kRefused, kInvalidDrive or a disk error (a read-only
  // drive is write-protected).
  DriveResult SetLabel(char letter, std::string_view label, const DateTime& now);

  // The DOS file services, as the path's drive does them; false for a path
  // that does not resolve. Writes on a read-only drive fail.
  bool MakeDir(std::string_view dos_path);
  bool RemoveDir(std::string_view dos_path);
  bool DeleteFile(std::string_view dos_path);
  // The attribute bits of a file or folder (see DirDrive::Find for what
  // each is on the host), or nullopt when it is not found.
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
  // installed: a line for S: is passed over (the running installation's).
  void ReadTable(const std::string& file, std::string_view text, bool installed);

  std::vector<std::unique_ptr<DosDrive>> drives_;
  std::shared_ptr<DriveTable> table_;
  char current_ = 'C';
  std::size_t first_bad_line_ = 0;
  std::string install_line_;
  // The table lines the drives come from, by letter A to Z.
  std::vector<std::pair<char, std::string>> table_lines_;
};

}  // namespace cv3
