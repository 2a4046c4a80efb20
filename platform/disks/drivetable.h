// The drive table file: one drive a line, read and rewritten by the same
// pair of functions.
//   C: dir PATH [ro] [label=NAME]
//   A: image PATH [ro]
// A label runs to the end of the line; the writer puts it in double quotes
// (label="WORK DISK") so blanks read back exactly, and the reader takes
// either form. "ro" makes the drive write-protected.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/disks/drive.h"
#include "platform/disks/hostfile.h"

namespace cv3 {

struct TableLine {
  char letter = 'C';              // upper case
  std::string_view kind = "dir";  // the kind's word, as the reader's kinds spell it
  std::string path;               // as written; relative paths are the reader's to place
  std::string label;              // empty: none
  bool read_only = false;
};

// One line without its line end; nullopt for a line that names no drive (a
// comment, a typo, an unknown kind, no path).
std::optional<TableLine> ParseTableLine(std::string_view line);

// The table's text without the UTF-8 byte-order mark that some editors put
// at the start of a file they save.
std::string_view WithoutByteOrderMark(std::string_view text);

class DriveTable;
// The drive of a line, of its kind, at `path` (the line's, placed by the
// reader). Its label, when the kind keeps labels in the table, is kept in
// `table`.
std::unique_ptr<DosDrive> MakeDrive(TableLine& line, std::string path,
                                    const std::shared_ptr<DriveTable>& table);

// The line with its label replaced, added or (for an empty label) removed;
// everything before the label stays as it was. A path that itself holds
// " label=" keeps an empty label="", or it would read as a shorter path.
std::string LineWithLabel(std::string_view line, std::string_view label);

// The table's text with the label stored on the drive's line (its first
// line for the letter, as the reader takes it); every other byte stays as it
// was, a byte-order mark too. nullopt when no line names the drive.
std::optional<std::string> TableWithLabel(std::string_view text, char letter,
                                          std::string_view label);

// Writes text to a new temporary file beside path and flushes it to disk;
// its name, or nullopt when it could not be written.
std::optional<std::string> WriteTempBeside(const std::string& path, std::string_view text);
// Puts the temporary file in place of path in one step (rename), and makes
// the folder's entry durable. A crash before this leaves the old file whole.
bool CommitTemp(const std::string& temp, const std::string& path);

// Where the labels of dir drives are kept.
class DriveTable {
 public:
  // file: the table that was read, or the one a first label creates;
  // in_use: whether it was read. default_text: the default table's lines,
  // written with the label when there is no table yet.
  DriveTable(std::string file, bool in_use, std::string default_text)
      : file_(std::move(file)), in_use_(in_use), default_text_(std::move(default_text)) {}

  // Stores a drive's label on its line (empty: removes it): kOk, or
  // kGeneralFailure when the table cannot be read or written or no longer
  // holds the drive.
  DriveResult StoreLabel(char letter, std::string_view label);

  const std::string& file() const { return file_; }
  bool in_use() const { return in_use_; }

 private:
  std::string file_;
  bool in_use_;
  std::string default_text_;
};

}  // namespace cv3
