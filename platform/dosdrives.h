// The DOS drives of our PC: a table that maps drive letters to host
// directories (and, for diskettes, to disk image files), the current drive and
// a current directory per drive, and the one place where a DOS path becomes a
// host path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv3 {

struct DosDrive {
  enum class Kind { kDir, kImage };
  char letter = 'C';  // 'A'-'Z'
  Kind kind = Kind::kDir;
  std::string path;   // host directory (kDir) or disk image file (kImage)
  std::string label;  // kDir: the volume label kept in the table
  // The drive's current directory in DOS form: "\" or "\CORV310\HELP".
  std::string current_dir = "\\";
};

// A resolved DOS path: the host path, or the DOS error text.
struct DosPath {
  std::string host;
  std::string error;  // "Path not found", "File not found"; empty when ok
  bool ok() const { return error.empty(); }
};

inline constexpr std::string_view kPathNotFound = "Path not found";
inline constexpr std::string_view kFileNotFound = "File not found";

class DosDrives {
 public:
  // The table is the file drives_file names, else <root>/drives.cfg. Without
  // a table, C: is the suite root and D: the user's home (none when home is
  // empty).
  DosDrives(std::string root, std::string drives_file, std::string home);

  // The value of an environment variable, empty when it is not set.
  static std::string Env(const char* name);

  // Resolves a DOS path ("C:\corv310\help\rio.txt", "help/rio.txt",
  // "D:notes") to a host path inside its drive's root. With must_exist the
  // last component must exist; without, it may be missing (a file to be
  // created), but the directory holding it must exist.
  DosPath Resolve(std::string_view dos_path, bool must_exist) const;

  // The drive of a letter in either case, or nullptr.
  const DosDrive* Drive(char letter) const;
  const std::vector<DosDrive>& drives() const { return drives_; }
  // The table file that was read; empty when the default table is in use.
  const std::string& table_file() const { return table_file_; }

  // The current drive's letter, upper case.
  char CurrentDrive() const { return current_; }
  // Makes the drive current; false (and the current drive stays) when the
  // letter names no drive.
  bool SelectDrive(char letter);
  // The drive's current directory ("\..."), empty for a letter with no drive.
  std::string CurrentDir(char letter) const;
  // Changes the current directory of the path's drive (not the current
  // drive, as DOS does); false when the path names no directory.
  bool ChangeDir(std::string_view dos_path);

 private:
  // A path taken apart: its drive and its components from the drive root,
  // with "." and ".." already applied.
  struct Parsed {
    const DosDrive* drive = nullptr;
    std::vector<std::string> parts;
  };
  std::optional<Parsed> Parse(std::string_view dos_path) const;
  DosDrive* MutableDrive(char letter);
  void ReadTable(const std::string& file);

  std::vector<DosDrive> drives_;
  std::string table_file_;
  char current_ = 'C';
};

}  // namespace cv3
